#include "cli/AnswerOutput.h"

#include <string_view>

namespace {

// The engine's text is UTF-8; the document's encoding can hold every character of it, since the
// text was decoded from that encoding. Lines among ASCII text cannot be UTF-16, so a UTF-16
// document's questions are given in UTF-8.
std::string InDocumentEncoding(std::string_view utf8, TextEncoding encoding) {
  if (!ExtendsAscii(encoding)) return std::string(utf8);
  std::optional<std::string> encoded = EncodeText(utf8, encoding);
  return encoded ? *encoded : std::string(utf8);
}

// A JSON string literal. The engine's text is valid UTF-8, so bytes from 0x80 up pass as they
// are; the quote, the backslash and every control character below 0x20 (NUL included) are
// escaped, the controls as \u00XX so that none of them reaches the output raw.
void AppendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  out += '"';
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

std::string FormatAnswerLines(const std::vector<QuestionOutcome>& outcomes, TextEncoding encoding) {
  std::string lines;
  for (const QuestionOutcome& outcome : outcomes) {
    lines += InDocumentEncoding(outcome.Text, encoding);
    lines += " - ";
    lines += VerdictWord(outcome.Answer.Verdict);
    lines += '\n';
  }
  return lines;
}

std::string FormatAnswersJson(const std::vector<QuestionOutcome>& outcomes) {
  if (outcomes.empty()) return "[]\n";
  std::string json = "[\n";
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const QuestionOutcome& outcome = outcomes[i];
    json += "  {\"line\": ";
    json += std::to_string(outcome.Line);
    json += ", \"question\": ";
    AppendJsonString(json, outcome.Text);
    json += ", \"answer\": ";
    AppendJsonString(json, VerdictWord(outcome.Answer.Verdict));
    json += ", \"cut_short\": ";
    json += outcome.Answer.CutShort ? "true" : "false";
    json += i + 1 < outcomes.size() ? "},\n" : "}\n";
  }
  json += "]\n";
  return json;
}

std::string FormatCutShortNotice(const QuestionOutcome& outcome, TextEncoding encoding) {
  std::string notice = "mirvak: the search for question ";
  notice += std::to_string(outcome.Number);
  notice += " (\"";
  notice += InDocumentEncoding(outcome.Text, encoding);
  notice += "\") was cut short; answered ";
  notice += VerdictWord(outcome.Answer.Verdict);
  notice += '\n';
  return notice;
}

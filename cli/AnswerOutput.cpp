#include "cli/AnswerOutput.h"

#include <string_view>

#include "engine/Explanation.h"
#include "engine/LineBreaks.h"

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

// "(cats, animals)"
std::string RuleText(const std::vector<std::string_view>& rule) {
  std::string text = "(";
  for (std::size_t i = 0; i < rule.size(); ++i) {
    if (i > 0) text += ", ";
    text += rule[i];
  }
  text += ')';
  return text;
}

// line 2 "mammals are animals."
std::string StatementText(const ExplainedStatement& statement) {
  std::string text = "line ";
  text += std::to_string(statement.Line);
  text += " \"";
  text += statement.Sentence;
  text += '"';
  return text;
}

void AppendJsonRule(std::string& out, const std::vector<std::string_view>& rule) {
  out += '[';
  for (std::size_t i = 0; i < rule.size(); ++i) {
    if (i > 0) out += ", ";
    AppendJsonString(out, rule[i]);
  }
  out += ']';
}

void AppendJsonExplanation(std::string& out, const ExplainedRun& run,
                           const AnswerExplanation& explanation) {
  out += "{\"rule\": ";
  AppendJsonRule(out, explanation.Rule);
  out += ", \"steps\": [";
  for (std::size_t s = 0; s < explanation.Steps.size(); ++s) {
    const ExplainedStep& step = explanation.Steps[s];
    if (s > 0) out += ", ";
    out += "{\"line\": ";
    const ExplainedStatement& statement = run.Statements[step.Statement];
    out += std::to_string(statement.Line);
    out += ", \"statement\": ";
    AppendJsonString(out, statement.Sentence);
    out += ", \"position\": ";
    out += std::to_string(step.Position);
    out += ", \"word\": ";
    AppendJsonString(out, step.Word);
    out += ", \"rule\": ";
    AppendJsonRule(out, step.Rule);
    out += '}';
  }
  out += "], \"decided_by\": ";
  if (explanation.Decided) {
    out += "{\"line\": ";
    const ExplainedStatement& statement = run.Statements[explanation.DecidedBy];
    out += std::to_string(statement.Line);
    out += ", \"statement\": ";
    AppendJsonString(out, statement.Sentence);
    out += ", \"how\": ";
    AppendJsonString(out, DecisionText(explanation.How));
    out += '}';
  } else {
    out += "null";
  }
  out += ", \"cut_short_by\": ";
  if (explanation.CutShortBy == TmBound::None) {
    out += "null";
  } else {
    AppendJsonString(out, BoundText(explanation.CutShortBy));
  }
  out += '}';
}

}  // namespace

std::string FormatExplanation(const ExplainedRun& run, const AnswerExplanation& explanation,
                              std::string_view lineBreak) {
  std::string text = "    rule: ";
  text += RuleText(explanation.Rule);
  text += lineBreak;
  for (const ExplainedStep& step : explanation.Steps) {
    text += "    ";
    text += StatementText(run.Statements[step.Statement]);
    text += " rewrites ";
    text += step.Word;
    text += " at position ";
    text += std::to_string(step.Position);
    text += ": ";
    text += RuleText(step.Rule);
    text += lineBreak;
  }
  if (explanation.Decided) {
    text += "    ";
    text += StatementText(run.Statements[explanation.DecidedBy]);
    switch (explanation.How) {
      case TmDecision::States:
        text += " states it";
        text += lineBreak;
        break;
      case TmDecision::StatesBackwards:
        text += " states it backwards";
        text += lineBreak;
        break;
      default:
        text += ' ';
        text += DecisionText(explanation.How);
        text += lineBreak;
    }
    return text;
  }
  text += "    no statement decides it";
  if (explanation.CutShortBy != TmBound::None) {
    text += "; the search was cut short by its ";
    text += BoundText(explanation.CutShortBy);
    text += " bound at ";
    text += RuleText(explanation.Steps.empty() ? explanation.Rule : explanation.Steps.back().Rule);
  }
  text += lineBreak;
  return text;
}

bool WriteExplainedDocument(std::string_view text, const std::vector<QuestionOutcome>& outcomes,
                            const ExplainedRun& explanations, TextEncoding encoding,
                            std::string_view lineBreak,
                            const std::function<bool(std::string_view)>& write) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  if (!ByteOrderMark(encoding).empty() && !write(ByteOrderMark(encoding))) return false;
  std::string out;
  out.reserve(kPiece + kPiece / 4);
  const auto flush = [&]() {
    // The text is UTF-8 already; only another encoding needs a copy.
    const bool written =
        encoding == TextEncoding::Utf8 ? write(out) : write(InDocumentEncoding(out, encoding));
    out.clear();
    return written;
  };
  std::size_t next = 0;  // the next outcome, in the order of their answer lines
  int line = 0;
  for (std::size_t start = 0;; ++line) {
    const std::size_t end = text.find(kCrLf, start);
    out += text.substr(start, end == std::string_view::npos ? end : end - start);
    out += lineBreak;
    if (next < outcomes.size() && outcomes[next].AnswerLine == line) {
      if (next < explanations.Answers.size()) {
        out += FormatExplanation(explanations, explanations.Answers[next], lineBreak);
      }
      ++next;
    }
    // A piece ends at a line's end, so no character of a multi-byte encoding is cut.
    if (out.size() >= kPiece && !flush()) return false;
    if (end == std::string_view::npos) break;
    start = end + kCrLf.size();
  }
  return out.empty() || flush();
}

std::string FormatWarnings(std::string_view file, const std::vector<DocumentWarning>& warnings,
                           TextEncoding encoding) {
  std::string out;
  for (const DocumentWarning& warning : warnings) {
    out += file;
    out += ':';
    out += std::to_string(warning.Line);
    out += ':';
    out += std::to_string(warning.Column);
    out += ": warning: ";
    out += InDocumentEncoding(warning.Message, encoding);
    out += '\n';
  }
  return out;
}

std::string FormatWarningsJson(const std::vector<DocumentWarning>& warnings) {
  if (warnings.empty()) return "[]\n";
  std::string json = "[\n";
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    json += "  {\"line\": ";
    json += std::to_string(warnings[i].Line);
    json += ", \"column\": ";
    json += std::to_string(warnings[i].Column);
    json += ", \"message\": ";
    AppendJsonString(json, warnings[i].Message);
    json += i + 1 < warnings.size() ? "},\n" : "}\n";
  }
  json += "]\n";
  return json;
}

std::string FormatAnswerLines(const std::vector<QuestionOutcome>& outcomes, TextEncoding encoding,
                              const ExplainedRun* explanations) {
  std::string lines;
  // Made once at its size in UTF-8, which no encoding of a question's text passes: a document of
  // millions of questions would otherwise hold its answers up to twice over while the text grows.
  std::size_t size = 0;
  for (const QuestionOutcome& outcome : outcomes) {
    size += outcome.Text.size() + 3 + VerdictWord(outcome.Answer.Verdict).size() + 1;
  }
  lines.reserve(size);
  for (std::size_t q = 0; q < outcomes.size(); ++q) {
    const QuestionOutcome& outcome = outcomes[q];
    lines += InDocumentEncoding(outcome.Text, encoding);
    lines += " - ";
    lines += VerdictWord(outcome.Answer.Verdict);
    lines += '\n';
    if (explanations != nullptr && q < explanations->Answers.size()) {
      lines +=
          InDocumentEncoding(FormatExplanation(*explanations, explanations->Answers[q]), encoding);
    }
  }
  return lines;
}

std::string FormatAnswersJson(const std::vector<QuestionOutcome>& outcomes,
                              const ExplainedRun* explanations) {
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
    if (explanations != nullptr && i < explanations->Answers.size()) {
      json += ", \"explanation\": ";
      AppendJsonExplanation(json, *explanations, explanations->Answers[i]);
    }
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

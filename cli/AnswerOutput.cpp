#include "cli/AnswerOutput.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/LineBreaks.h"
#include "base/NumberText.h"
#include "document/ExplanationText.h"
#include "engine/Explanation.h"

namespace mirvak {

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

// A rule's words as a JSON array: ["cats", "animals"].
void AppendJsonRule(std::string& out, const ExplainedRun& run, const std::vector<WordIndex>& rule) {
  out += '[';
  for (std::size_t i = 0; i < rule.size(); ++i) {
    if (i > 0) out += ", ";
    AppendJsonString(out, run.Word(rule[i]));
  }
  out += ']';
}

// "line": 2, "statement": "mammals are animals." — the members that name a statement, in a step
// and in the deciding statement alike.
void AppendJsonStatement(std::string& out, const ExplainedStatement& statement) {
  out += "\"line\": ";
  AppendNumber(out, statement.Line);
  out += ", \"statement\": ";
  AppendJsonString(out, statement.Sentence);
}

void AppendJsonExplanation(std::string& out, const ExplainedRun& run, std::size_t q) {
  const Explanation& explanation = run.Answers[q];
  out += "{\"rule\": ";
  AppendJsonRule(out, run, explanation.Rule);
  out += ", \"steps\": [";
  StepReplay replay(run.Engine->Facts, explanation);
  const std::size_t shown = ShownSteps(explanation);
  for (std::size_t k = 0; k < shown; ++k) {
    const ExplanationStep& step = explanation.Steps[k];
    replay.Next();
    if (replay.StepsDone() > 1) out += ", ";
    out += '{';
    AppendJsonStatement(out, run.StatementOf(step.Statement));
    out += ", \"position\": ";
    AppendNumber(out, step.Position);
    out += ", \"word\": ";
    AppendJsonString(out, run.Word(step.Word));
    out += ", \"rule\": ";
    AppendJsonRule(out, run, replay.Rule());
    out += '}';
  }
  out += "], \"more_steps\": ";
  AppendNumber(out, explanation.Steps.size() - shown);
  out += ", \"decided_by\": ";
  if (explanation.DecidingStatement >= 0) {
    out += '{';
    AppendJsonStatement(out, run.StatementOf(explanation.DecidingStatement));
    out += ", \"how\": ";
    AppendJsonString(out, DecisionText(explanation.How));
    out += '}';
  } else {
    out += "null";
  }
  out += ", \"cut_short_by\": ";
  if (explanation.CutShortBy == SearchBound::None) {
    out += "null";
  } else {
    AppendJsonString(out, BoundText(explanation.CutShortBy));
  }
  out += '}';
}

// Output is handed on in pieces of about this size, which stay in the cache, so that a printout
// of any length is never held whole.
constexpr std::size_t kPiece = std::size_t{64} << 10;

// A JSON array with one object a line, "[\n  {...},\n  {...}\n]\n", or "[]\n" when empty;
// `appendMembers(json, i)` writes the members of object i. Handed to `write` a piece at a time;
// false as soon as `write` fails.
template <typename AppendMembers>
bool WriteJsonObjectLines(std::size_t count, const AppendMembers& appendMembers,
                          const std::function<bool(std::string_view)>& write) {
  if (count == 0) return write("[]\n");
  std::string json = "[\n";
  for (std::size_t i = 0; i < count; ++i) {
    json += "  {";
    appendMembers(json, i);
    json += i + 1 < count ? "},\n" : "}\n";
    if (json.size() >= kPiece) {
      if (!write(json)) return false;
      json.clear();
    }
  }
  json += "]\n";
  return write(json);
}

template <typename AppendMembers>
std::string JsonObjectLines(std::size_t count, const AppendMembers& appendMembers) {
  std::string json;
  WriteJsonObjectLines(count, appendMembers, [&json](std::string_view piece) {
    json += piece;
    return true;
  });
  return json;
}

// `utf8` in `encoding` as the document itself is written, UTF-16 included; the byte-order mark is
// the caller's.
std::string InDocumentBytes(std::string_view utf8, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8WithMark) {
    return std::string(utf8);
  }
  std::optional<std::string> encoded = EncodeText(utf8, encoding);
  return encoded ? *std::move(encoded) : std::string(utf8);
}

}  // namespace

bool WriteExplainedDocument(std::string_view text, const std::vector<QuestionOutcome>& outcomes,
                            const ExplainedRun& explanations, TextEncoding encoding,
                            std::string_view lineBreak,
                            const std::function<bool(std::string_view)>& write) {
  if (!ByteOrderMark(encoding).empty() && !write(ByteOrderMark(encoding))) return false;
  std::string out;
  out.reserve(kPiece + kPiece / 4);
  const auto flush = [&]() {
    // The text is UTF-8 already; only another encoding needs a copy. The explanations are written
    // in the document's encoding too, UTF-16 included, so the whole printout is one text.
    const bool written = encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8WithMark
                             ? write(out)
                             : write(InDocumentBytes(out, encoding));
    out.clear();
    return written;
  };
  std::size_t next = 0;  // the next outcome, in the order of their answer lines
  LineCutter lines(text);
  std::string_view lineText;
  for (int line = 0; lines.Next(lineText); ++line) {
    out += lineText;
    out += lineBreak;
    if (next < outcomes.size() && outcomes[next].AnswerLine == line) {
      if (next < explanations.Answers.size()) AppendExplanation(out, explanations, next, lineBreak);
      ++next;
    }
    // A piece ends at a line's end, so no character of a multi-byte encoding is cut.
    if (out.size() >= kPiece && !flush()) return false;
  }
  return out.empty() || flush();
}

std::string FormatWarnings(std::string_view file, const std::vector<DocumentWarning>& warnings,
                           TextEncoding encoding) {
  std::string out;
  for (const DocumentWarning& warning : warnings) {
    out += file;
    out += ':';
    AppendNumber(out, warning.Line);
    out += ':';
    AppendNumber(out, warning.Column);
    out += ": warning: ";
    out += InDocumentEncoding(warning.Message, encoding);
    out += '\n';
  }
  return out;
}

std::string FormatWarningsJson(std::string_view file,
                               const std::vector<DocumentWarning>& warnings) {
  return JsonObjectLines(warnings.size(), [&](std::string& json, std::size_t i) {
    const DocumentWarning& warning = warnings[i];
    json += "\"file\": ";
    AppendJsonString(json, file);
    json += ", \"line\": ";
    AppendNumber(json, warning.Line);
    json += ", \"column\": ";
    AppendNumber(json, warning.Column);
    json += ", \"code\": ";
    AppendJsonString(json, warning.Code);
    json += ", \"message\": ";
    AppendJsonString(json, warning.Message);
  });
}

bool WriteOutcomeLines(const std::vector<QuestionOutcome>& outcomes, TextEncoding encoding,
                       const ExplainedRun* explanations,
                       const std::function<bool(std::string_view)>& write) {
  std::string lines;
  lines.reserve(kPiece + kPiece / 4);
  std::string explanation;  // in UTF-8, before it is put in the document's encoding
  for (std::size_t q = 0; q < outcomes.size(); ++q) {
    const QuestionOutcome& outcome = outcomes[q];
    AppendAnswerText(lines, InDocumentEncoding(outcome.Text, encoding), outcome.Answer.Verdict);
    lines += '\n';
    if (explanations != nullptr && q < explanations->Answers.size()) {
      if (encoding == TextEncoding::Utf8) {
        AppendExplanation(lines, *explanations, q);
      } else {
        explanation.clear();
        AppendExplanation(explanation, *explanations, q);
        lines += InDocumentEncoding(explanation, encoding);
      }
    }
    if (lines.size() >= kPiece) {
      if (!write(lines)) return false;
      lines.clear();
    }
  }
  return lines.empty() || write(lines);
}

std::string FormatAnswerLines(const std::vector<QuestionOutcome>& outcomes, TextEncoding encoding,
                              const ExplainedRun* explanations) {
  std::string lines;
  WriteOutcomeLines(outcomes, encoding, explanations, [&lines](std::string_view piece) {
    lines += piece;
    return true;
  });
  return lines;
}

namespace {

void AppendJsonAnswer(std::string& json, const std::vector<QuestionOutcome>& outcomes,
                      const ExplainedRun* explanations, std::size_t i) {
  const QuestionOutcome& outcome = outcomes[i];
  json += "\"line\": ";
  AppendNumber(json, outcome.Line);
  json += ", \"question\": ";
  AppendJsonString(json, outcome.Text);
  json += ", \"answer\": ";
  AppendJsonString(json, VerdictWord(outcome.Answer.Verdict));
  json += ", \"cut_short\": ";
  json += outcome.Answer.CutShort ? "true" : "false";
  if (explanations != nullptr && i < explanations->Answers.size()) {
    json += ", \"explanation\": ";
    AppendJsonExplanation(json, *explanations, i);
  }
}

}  // namespace

bool WriteAnswersJson(const std::vector<QuestionOutcome>& outcomes,
                      const ExplainedRun* explanations,
                      const std::function<bool(std::string_view)>& write) {
  return WriteJsonObjectLines(
      outcomes.size(),
      [&](std::string& json, std::size_t i) { AppendJsonAnswer(json, outcomes, explanations, i); },
      write);
}

std::string FormatAnswersJson(const std::vector<QuestionOutcome>& outcomes,
                              const ExplainedRun* explanations) {
  return JsonObjectLines(outcomes.size(), [&](std::string& json, std::size_t i) {
    AppendJsonAnswer(json, outcomes, explanations, i);
  });
}

std::string CutShortNotice(const QuestionOutcome& outcome, TextEncoding encoding) {
  std::string notice = CutShortReason(outcome, ExplanationForm::PlainText);
  notice += "; answered ";
  notice += VerdictWord(outcome.Answer.Verdict);
  // All but the question is ASCII, the same in every encoding that extends it.
  return InDocumentEncoding(notice, encoding);
}

std::string FormatCutShortNotice(std::string_view file, const QuestionOutcome& outcome,
                                 TextEncoding encoding) {
  std::string notice(file);
  notice += ':';
  AppendNumber(notice, outcome.Line);
  notice += ':';
  AppendNumber(notice, outcome.Column);
  notice += ": note: ";
  notice += CutShortNotice(outcome, encoding);
  notice += '\n';
  return notice;
}

}  // namespace mirvak

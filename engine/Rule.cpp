/*
 * Turns the marker a search ends on into a verdict and writes verdicts as report words and lines.
 * AppendAnswerLine puts a break before AppendAnswerText's output, and AnswerLineLength works out
 * the same layout without writing it, so the two must change together.
 */
#include "engine/Rule.h"

namespace mirvak {

Verdict VerdictOfMarker(const Rule& marker) {
  if (dynamic_cast<const TrueMarker*>(&marker) != nullptr) return Verdict::Yes;
  if (dynamic_cast<const SometimesMarker*>(&marker) != nullptr) return Verdict::Sometimes;
  return Verdict::Maybe;
}

std::string_view VerdictWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::Yes:
      return "yes";
    case Verdict::Sometimes:
      return "sometimes";
    case Verdict::Maybe:
      break;
  }
  return "maybe";
}

void AppendAnswerLine(std::string& report, std::string_view question, Verdict verdict) {
  report.push_back('\n');
  AppendAnswerText(report, question, verdict);
}

void AppendAnswerText(std::string& out, std::string_view question, Verdict verdict) {
  out.append(question);
  out.append(" - ");
  out.append(VerdictWord(verdict));
}

std::size_t AnswerLineLength(std::string_view question, Verdict verdict) {
  // The break, the text, " - " and the word: "a b?" with Yes takes 1 + 4 + 3 + 3 = 11 bytes.
  return 1 + question.size() + 3 + VerdictWord(verdict).size();
}

}  // namespace mirvak

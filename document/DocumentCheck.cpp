#include "document/DocumentCheck.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "base/ByteScan.h"
#include "base/LineBreaks.h"
#include "document/LineList.h"
#include "document/RunCommand.h"
#include "document/TextPositions.h"
#include "engine/Reasoner.h"
#include "engine/Syntax.h"
#include "engine/Warnings.h"

namespace mirvak {

namespace {

// Hyphens, "answers" in any case, hyphens, with blanks around allowed: what a user takes for the
// marker.
bool LooksLikeMarker(std::string_view line) {
  line = TrimSentence(line);
  const std::size_t word = line.find_first_not_of('-');
  if (word == 0 || word == std::string_view::npos || line.size() < word + 7) return false;
  if (!LinesEqualIgnoringCase(line.substr(word, 7), "answers")) return false;
  const std::string_view after = line.substr(word + 7);
  return !after.empty() && after.find_first_not_of('-') == std::string_view::npos;
}

// The column just after the last character of `line` above a space.
int EndColumnOf(std::string_view line) {
  const std::string_view trimmed = TrimSentence(line);
  TextPositions positions(line);
  positions.MoveTo(trimmed.empty() ? 0 : static_cast<std::size_t>(trimmed.end() - line.begin()));
  return positions.Column();
}

bool IsAnswerLine(std::string_view line) {
  if (line.empty()) return true;
  const std::optional<AnswerLineParts> answer = ReadAnswerLine(line);
  return answer && answer->Question.ends_with('?');
}

}  // namespace

std::string_view WarningCode(WarningKind kind) {
  switch (kind) {
    case WarningKind::EmptyStatement:
      return "empty-statement";
    case WarningKind::OneWordStatement:
      return "one-word-statement";
    case WarningKind::GrowingStatement:
      return "growing-statement";
    case WarningKind::EmptyQuestion:
      break;
  }
  return "empty-question";
}

std::vector<DocumentWarning> CheckDocument(std::string_view text, const Reasoner* engine) {
  const std::size_t marker = AnswersMarkerOffset(text);
  // Only some lines are read; a line's number is counted on from the one read before it, sixteen
  // bytes at a time (TextPositions), so the lines between cost no walk of their own.
  NextByteOf<2> lineEnds(text, {'\r', '\n'});
  TextPositions lineStarts(text);

  // Line warnings first: where a line also holds a sentence warning, the line's tells more.
  std::vector<DocumentWarning> warnings;
  // Only a line that holds a hyphen can look like the marker, so above the marker the walk goes
  // from one hyphen's line to the next one's. A line that holds one starts above the marker
  // exactly when the hyphen stands before it, as the marker starts a line.
  for (std::size_t hyphen = text.find('-'); hyphen < marker;) {
    const std::size_t start = LineStart(text, hyphen);
    const std::size_t end = lineEnds.From(hyphen);
    const std::string_view line = text.substr(start, end - start);
    if (LooksLikeMarker(line)) {
      lineStarts.MoveTo(start);
      warnings.push_back(DocumentWarning{
          lineStarts.Line(), static_cast<int>(SkipBlanks(line, 0) + 1), EndColumnOf(line),
          "this line looks like the answers marker \"--------answers---------\" but is not it, so "
          "a run reads the old answers below it as sentences",
          "marker-lookalike"});
    }
    hyphen = text.find('-', end);
  }
  if (marker < text.size()) {
    lineStarts.MoveTo(marker);
    std::size_t end = lineEnds.From(marker);
    for (int line = lineStarts.Line() + 1; end < text.size(); ++line) {
      const std::size_t start = end + LineBreakLength(text, end);
      end = lineEnds.From(start);
      const std::string_view below = text.substr(start, end - start);
      if (!IsAnswerLine(below)) {
        warnings.push_back(DocumentWarning{
            line, 1, EndColumnOf(below),
            "this line below the answers marker is not an answer, so the next run deletes it",
            "not-an-answer"});
      }
    }
  }
  // The marker forms no sentence of the text a run reads. Without a marker, a run reads the lines
  // with a break and the marker after them; but every sentence of the engine holds a character
  // above a space in the text itself, and reads the same there but for that break, which a
  // trimmed sentence loses anyway. So only a check that reads the sentences itself needs the copy.
  std::string held;
  const std::string_view runText =
      engine != nullptr && marker == text.size() ? text : TextARunReads(text, marker, held);
  // Sentences do not overlap, so their starts and their ends each come in ascending order.
  TextPositions sentenceStarts(runText);
  TextPositions sentenceEnds(runText);
  // The run read the same text up to the marker, so its offsets are offsets into `runText`.
  const std::vector<Warning> sentenceWarnings =
      engine != nullptr ? FindSentenceWarnings(*engine, runText) : FindSentenceWarnings(runText);
  for (const Warning& warning : sentenceWarnings) {
    sentenceStarts.MoveTo(warning.Offset);
    const std::string_view sentence = TrimSentence(SentenceAt(runText, warning.Offset));
    sentenceEnds.MoveTo(warning.Offset + sentence.size());
    assert(sentenceEnds.Line() == sentenceStarts.Line());
    warnings.push_back(DocumentWarning{sentenceStarts.Line(), sentenceStarts.Column(),
                                       sentenceEnds.Column(), warning.Message,
                                       WarningCode(warning.Kind)});
  }

  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const DocumentWarning& a, const DocumentWarning& b) {
                     return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
                   });
  return warnings;
}

}  // namespace mirvak

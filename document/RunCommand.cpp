#include "document/RunCommand.h"

#include <algorithm>

#include "document/TextPositions.h"

namespace {

// 1-based line of each question: the line on which its first character above a space stands.
// The questions come in text order, so one sweep over the text counts the breaks for all.
void NumberLines(std::string_view text, const std::vector<std::size_t>& offsets,
                 const std::vector<TmQuestionText>& texts, std::vector<QuestionOutcome>& outcomes) {
  TextPositions positions(text);
  for (std::size_t q = 0; q < offsets.size(); ++q) {
    const std::string_view sentence = texts[q].Text;
    positions.MoveTo(offsets[q] +
                     static_cast<std::size_t>(TrimSentence(sentence).data() - sentence.data()));
    outcomes[q].Line = positions.Line();
  }
}

}  // namespace

RunSummary RunCommand(TMirvak2& engine, LineList& lines, const TmRunControl* control) {
  const auto started = std::chrono::steady_clock::now();
  const int marker = lines.FindLine(kAnswersMarker);
  if (marker >= 0) {
    for (int i = lines.Count() - 1; i >= marker; --i) lines.DeleteLine(i);
  }
  lines.AppendLine(kAnswersMarker);
  const int markerLine = lines.Count() - 1;

  // The text ends with the marker and no break, so the marker forms no sentence of its own. It is
  // taken out of the list rather than copied where the list allows, and goes back unchanged when
  // the run does not finish, so the lines then hold the user's lines and the marker.
  // The engine appends its report to the text itself, so the answers are never held twice.
  std::string text = lines.TakeText();
  const std::size_t userSize = text.size();
  std::vector<TmAnswer> answers;
  RunSummary summary;
  bool finished = false;
  try {
    finished = engine.Run(text, text, &answers, control);
  } catch (...) {
    text.resize(userSize);
    lines.ReturnText(std::move(text));
    throw;
  }
  if (!finished) {
    text.resize(userSize);
    lines.ReturnText(std::move(text));
    summary.Cancelled = true;
    summary.Elapsed = std::chrono::steady_clock::now() - started;
    return summary;
  }

  summary.Statements = engine.Facts.size();
  summary.Questions = engine.Questions.size();
  summary.Outcomes.resize(answers.size());
  // Each answer line begins with a line feed, and the question's text brings the one of its own
  // line break when it starts a line: every line feed of the report begins a line after the marker.
  int answerLine = markerLine;
  for (std::size_t q = 0; q < answers.size(); ++q) {
    QuestionOutcome& outcome = summary.Outcomes[q];
    const std::string_view questionText = engine.QuestionTexts[q].Text;
    outcome.Number = static_cast<int>(q + 1);
    outcome.Text = TrimSentence(questionText);
    outcome.Answer = answers[q];
    answerLine += 1 + static_cast<int>(std::count(questionText.begin(), questionText.end(), '\n'));
    outcome.AnswerLine = answerLine;
  }
  NumberLines(std::string_view(text).substr(0, userSize), engine.QuestionOffsets,
              engine.QuestionTexts, summary.Outcomes);
  if (control != nullptr && control->Explanations != nullptr) {
    summary.Explanations = DescribeExplanations(engine, std::string_view(text).substr(0, userSize),
                                                 std::move(*control->Explanations));
  }

  lines.GiveText(std::move(text));
  summary.Elapsed = std::chrono::steady_clock::now() - started;
  return summary;
}

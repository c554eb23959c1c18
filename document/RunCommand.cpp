#include "document/RunCommand.h"

namespace {

// 1-based line of each question: the line on which its first character above a space stands.
// The questions come in text order, so one sweep over the text counts the breaks for all.
void NumberLines(std::string_view text, const std::vector<std::size_t>& offsets,
                 const std::vector<TmQuestionText>& texts, std::vector<QuestionOutcome>& outcomes) {
  std::size_t position = 0;
  int line = 1;
  for (std::size_t q = 0; q < offsets.size(); ++q) {
    const std::string& sentence = texts[q].Text;
    const std::size_t target =
        offsets[q] + static_cast<std::size_t>(TrimSentence(sentence).data() - sentence.data());
    while (position < target) {
      const char c = text[position];
      if (c == '\r') {
        ++line;
        position += (position + 1 < text.size() && text[position + 1] == '\n') ? 2 : 1;
      } else {
        if (c == '\n') ++line;
        ++position;
      }
    }
    outcomes[q].Line = line;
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

  // The text ends with the marker and no break, so the marker forms no sentence of its own. It is
  // taken out of the list rather than copied where the list allows, and goes back unchanged when
  // the run does not finish, so the lines then hold the user's lines and the marker.
  std::string text = lines.TakeText();
  std::string report;
  std::vector<TmAnswer> answers;
  RunSummary summary;
  bool finished = false;
  try {
    finished = engine.Run(text, report, &answers, control);
  } catch (...) {
    lines.ReturnText(std::move(text));
    throw;
  }
  if (!finished) {
    lines.ReturnText(std::move(text));
    summary.Cancelled = true;
    summary.Elapsed = std::chrono::steady_clock::now() - started;
    return summary;
  }

  summary.Statements = engine.Facts.size();
  summary.Questions = engine.Questions.size();
  summary.Outcomes.resize(answers.size());
  for (std::size_t q = 0; q < answers.size(); ++q) {
    QuestionOutcome& outcome = summary.Outcomes[q];
    outcome.Number = static_cast<int>(q + 1);
    outcome.Text = std::string(TrimSentence(engine.QuestionTexts[q].Text));
    outcome.Answer = answers[q];
  }
  NumberLines(text, engine.QuestionOffsets, engine.QuestionTexts, summary.Outcomes);

  text.append(report);
  lines.GiveText(std::move(text));
  summary.Elapsed = std::chrono::steady_clock::now() - started;
  return summary;
}

/*
 * Chooses what the Why panel shows for the caret's line: the last run's explanation while there is
 * one, otherwise the live answers, otherwise a note. Follow is the entry point and remembers the
 * line it laid out, so a caret moving within that line costs nothing. A live explanation is asked
 * for in FollowLive and arrives later through ShowLiveExplanation, which matches it against the
 * remembered question.
 */
#include "app/WhyFollower.h"

#include <QStringList>
#include <iterator>

#include "app/LiveAnswers.h"
#include "app/RunExplanations.h"

namespace mirvak {

WhyFollower::WhyFollower(RunExplanations& explained, WhyPanel& why)
    : explained_(explained), why_(why) {}

// Forgetting the line matters: a new run may explain the same line differently, and Follow would
// otherwise return early.
void WhyFollower::SetNote(const QString& note) {
  note_ = note;
  runLine_ = -1;
}

void WhyFollower::Follow(int line) {
  if (!explained_.Explains()) {
    if (!FollowLive(line)) why_.ShowNote(note_);
    return;
  }
  if (line == runLine_) return;
  runLine_ = line;
  // An answer on the line takes precedence over questions that start there.
  if (const int answer = explained_.AnswerOnLine(line); answer >= 0) {
    const auto q = static_cast<std::size_t>(answer);
    why_.ShowRows(QStringLiteral("Why the answer on line %1:").arg(line + 1),
                  explained_.PlainOf(q, kPlainStatements), explained_.RowsOf(q, kPanelSteps));
    return;
  }
  const auto [first, last] = explained_.QuestionsOnLine(line);
  if (first == last) {
    why_.ShowNote(QStringLiteral("Line %1 holds no question and no answer of the last run: put "
                                 "the caret on one to see why it got its answer.")
                      .arg(line + 1));
    return;
  }
  std::vector<WhyRow> rows;
  QStringList plain;
  // The range excludes its end: 2 and 5 mean questions 2, 3 and 4. Asking for both forms of one
  // question in turn lets the second reuse the explanation just worked out.
  for (std::size_t q = first; q < last; ++q) {
    plain.append(explained_.PlainOf(q, kPlainStatements));
    std::vector<WhyRow> more = explained_.RowsOf(q, kPanelSteps);
    rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
  }
  why_.ShowRows(last - first == 1
                    ? QStringLiteral("Why the question on line %1 got its answer:").arg(line + 1)
                    : QStringLiteral("Why the %1 questions on line %2 got their answers:")
                          .arg(last - first)
                          .arg(line + 1),
                plain.join(QLatin1Char('\n')), rows);
}

bool WhyFollower::FollowLive(int line) {
  if (live_ == nullptr) return false;
  const std::vector<LiveAnswers::ShownQuestion> questions = live_->QuestionsOnLine(line);
  // Forgetting the question makes an explanation that arrives after the caret has left be ignored.
  if (questions.empty()) {
    liveLine_ = -1;
    liveQuestion_ = kNoQuestion;
    return false;
  }
  // The explanation asked for is on its way or shown.
  if (line == liveLine_ && questions.front().Question == liveQuestion_) return true;
  // Remembered before the request goes out, so that even an immediate reply is recognized. The old
  // sentence is cleared so the tooltip cannot show it for the new line.
  liveLine_ = line;
  liveQuestion_ = questions.front().Question;
  livePlain_.clear();
  why_.ShowNote(
      QStringLiteral("Line %1: %2.").arg(line + 1).arg(LiveAnswers::MarginText(questions)));
  live_->RequestExplanation(liveQuestion_, kPanelSteps, kPlainStatements);
  return true;
}

void WhyFollower::ShowLiveExplanation(std::size_t question, const QString& plain,
                                      const std::vector<WhyRow>& rows) {
  // Ignores a reply for another question, one made out of date by LiveChanged, and one that comes
  // when a run's explanation has taken over the panel.
  if (question != liveQuestion_ || liveLine_ < 0 || explained_.Explains()) return;
  livePlain_ = plain;
  why_.ShowRows(
      QStringLiteral("Why the question on line %1 gets its answer:").arg(liveLine_ + 1), plain,
      rows);
}

QString WhyFollower::LivePlainOn(long line) const {
  return liveLine_ == line ? livePlain_ : QString();
}

}  // namespace mirvak

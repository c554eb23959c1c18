#include "app/RunExplanations.h"

#include <algorithm>
#include <cassert>

#include "document/ExplanationText.h"

namespace mirvak {

void RunExplanations::SetOutcomes(std::vector<QuestionOutcome> outcomes) {
  outcomes_ = std::move(outcomes);
  explains_ = true;
}

void RunExplanations::SetExplainer(const Reasoner& engine, std::string text) {
  explainer_ = std::make_unique<QuestionExplainer>(engine, std::move(text));
}

void RunExplanations::Drop() {
  explains_ = false;
  outcomes_.clear();
  explainer_.reset();
  explained_ = ExplainedRun();
  explainedQuestion_ = kNoQuestion;
}

const ExplainedRun* RunExplanations::ExplainedOf(std::size_t q) {
  if (BeforeExplain) BeforeExplain();
  // A check that failed leaves nothing to explain.
  if (!explains_ || !explainer_) return nullptr;
  assert(q < outcomes_.size());
  // The panel and the tooltip mostly ask about the same question, one after the other.
  if (q != explainedQuestion_) {
    explained_ = explainer_->Explain(q);
    explainedQuestion_ = q;
  }
  return &explained_;
}

std::vector<WhyRow> RunExplanations::RowsOf(std::size_t q, std::size_t maxSteps) {
  const ExplainedRun* run = ExplainedOf(q);
  return run != nullptr ? WhyRows(ExplanationRows(outcomes_[q], *run, 0, maxSteps))
                        : std::vector<WhyRow>();
}

QString RunExplanations::PlainOf(std::size_t q, std::size_t maxStatements) {
  const ExplainedRun* run = ExplainedOf(q);
  return run != nullptr
             ? QString::fromStdString(PlainExplanation(outcomes_[q], *run, 0, maxStatements))
             : QString();
}

std::pair<std::size_t, std::size_t> RunExplanations::QuestionsOnLine(int line) const {
  if (!explains_) return {0, 0};
  // The outcomes come in the order of the text, so by line.
  const auto first = std::lower_bound(
      outcomes_.begin(), outcomes_.end(), line + 1,
      [](const QuestionOutcome& outcome, int wanted) { return outcome.Line < wanted; });
  auto last = first;
  while (last != outcomes_.end() && last->Line == line + 1) ++last;
  return {static_cast<std::size_t>(first - outcomes_.begin()),
          static_cast<std::size_t>(last - outcomes_.begin())};
}

int RunExplanations::AnswerOnLine(int line) const {
  if (!explains_) return -1;
  // The answers follow each other in question order, so their lines ascend.
  const auto found = std::lower_bound(
      outcomes_.begin(), outcomes_.end(), line,
      [](const QuestionOutcome& outcome, int wanted) { return outcome.AnswerLine < wanted; });
  if (found == outcomes_.end() || found->AnswerLine != line) return -1;
  return static_cast<int>(found - outcomes_.begin());
}

}  // namespace mirvak

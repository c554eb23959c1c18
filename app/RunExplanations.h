// The last run's answers as the window explains them: the outcome of each question, where its
// question and its answer stand, and its explanation, worked out from the engine's state the first
// time it is asked for, so a run pays nothing for explanations nobody reads.
//
// The outcomes' texts and the explanations' words view the engine's, which the next run changes:
// the window drops them all when a run starts or the text changes (Drop).
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/WhyPanel.h"
#include "document/AnswerExplanation.h"
#include "document/QuestionExplanation.h"
#include "document/RunCommand.h"

namespace mirvak {

class RunExplanations {
 public:
  // Called before an explanation is worked out: what it needs of the run must be finished first.
  std::function<void()> BeforeExplain;

  // The run's outcomes, in the order of the text; from now on the run is explained.
  void SetOutcomes(std::vector<QuestionOutcome> outcomes);
  // The engine's state after the run over `text`, which the explanations are worked out from.
  void SetExplainer(const Reasoner& engine, std::string text);
  // Nothing is explained any more.
  void Drop();

  bool Explains() const { return explains_; }
  const QuestionOutcome& Outcome(std::size_t q) const { return outcomes_[q]; }

  // The explanation of question `q`; null when the run explains nothing (its check failed).
  const ExplainedRun* ExplainedOf(std::size_t q);
  // The explanation of question `q` as rows, of its chain at most `maxSteps` steps.
  std::vector<WhyRow> RowsOf(std::size_t q, std::size_t maxSteps);
  // The explanation of question `q` in one plain sentence naming at most `maxStatements`.
  QString PlainOf(std::size_t q, std::size_t maxStatements);
  // The questions whose words start on editor line `line` (0-based), as a range of indices.
  std::pair<std::size_t, std::size_t> QuestionsOnLine(int line) const;
  // The question answered on editor line `line` (0-based), or -1.
  int AnswerOnLine(int line) const;

 private:
  static constexpr std::size_t kNoQuestion = static_cast<std::size_t>(-1);

  std::vector<QuestionOutcome> outcomes_;
  std::unique_ptr<QuestionExplainer> explainer_;
  std::size_t explainedQuestion_ = kNoQuestion;  // the question of explained_
  ExplainedRun explained_;
  bool explains_ = false;
};

}  // namespace mirvak

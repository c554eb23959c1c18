#include "document/QuestionExplanation.h"

#include <cassert>
#include <utility>
#include <vector>

#include "engine/Explanation.h"
#include "engine/VerdictSearch.h"

QuestionExplainer::QuestionExplainer(const TMirvak2& engine, std::string text)
    : engine_(engine), text_(std::move(text)) {}

QuestionExplainer::~QuestionExplainer() = default;

ExplainedRun QuestionExplainer::Explain(std::size_t question, TmAnswer* answer) {
  assert(question < engine_.Questions.size());
  if (!layout_) {
    layout_ = std::make_unique<TmStatementLayout>(engine_.Facts, engine_.Words.Count());
  }
  TmVerdictSearch search(*layout_);
  std::vector<TmExplanation> explanations(1);
  search.SetExplanation(&explanations.front());
  const TmAnswer found = search.Search(*engine_.Questions[question]);
  if (answer != nullptr) *answer = found;
  CompleteExplanation(engine_.Facts, explanations.front());
  return DescribeExplanations(engine_, text_, std::move(explanations));
}

#include "document/QuestionExplanation.h"

#include <cassert>
#include <span>
#include <utility>
#include <vector>

#include "engine/Explanation.h"
#include "engine/VerdictSearch.h"

namespace mirvak {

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
  const std::span<const TmWord> words = engine_.Questions.Words(question);
  TmRule rule;
  rule.Items.assign(words.begin(), words.end());
  const TmAnswer found = search.Search(rule);
  if (answer != nullptr) *answer = found;
  CompleteExplanation(engine_.Facts, explanations.front());
  return DescribeExplanations(engine_, text_, std::move(explanations));
}

}  // namespace mirvak

/*
 * Searches one question again on demand and turns what the search recorded into a described run,
 * keeping the statement layout of the first call for later ones.
 */
#include "document/QuestionExplanation.h"

#include <cassert>
#include <span>
#include <utility>
#include <vector>

#include "engine/Explanation.h"
#include "engine/VerdictSearch.h"

namespace mirvak {

QuestionExplainer::QuestionExplainer(const Reasoner& engine, std::string text)
    : engine_(engine), text_(std::move(text)) {}

// Defined here because deleting the layout needs the complete StatementLayout, which the header
// only forward-declares.
QuestionExplainer::~QuestionExplainer() = default;

ExplainedRun QuestionExplainer::Explain(std::size_t question, QuestionAnswer* answer) {
  assert(question < engine_.Questions.size());
  if (!layout_) {
    layout_ = std::make_unique<StatementLayout>(engine_.Facts, engine_.Words.Count());
  }
  VerdictSearch search(*layout_);
  std::vector<Explanation> explanations(1);
  // The search writes through this pointer, so the vector must keep its one element in place until
  // the search ends.
  search.SetExplanation(&explanations.front());
  const std::span<const WordIndex> words = engine_.Questions.Words(question);
  Rule rule;
  rule.Items.assign(words.begin(), words.end());
  const QuestionAnswer found = search.Search(rule);
  if (answer != nullptr) *answer = found;
  CompleteExplanation(engine_.Facts, explanations.front());
  return DescribeExplanations(engine_, text_, std::move(explanations));
}

}  // namespace mirvak

#include "engine/Explanation.h"

#include <algorithm>
#include <cassert>

namespace mirvak {

std::string_view DecisionText(TmDecision how) {
  switch (how) {
    case TmDecision::States:
      return "states";
    case TmDecision::StatesBackwards:
      return "states backwards";
    case TmDecision::SettlesStarting:
      return "settles every rule starting with its word";
    case TmDecision::SettlesEnding:
      return "settles every rule ending with its word";
    case TmDecision::SettlesEvery:
      break;
  }
  return "settles every rule";
}

std::string_view BoundText(TmBound bound) {
  switch (bound) {
    case TmBound::RuleLength:
      return "rule length";
    case TmBound::RecordCount:
      return "record count";
    case TmBound::RunBudget:
      return "run budget";
    case TmBound::None:
      break;
  }
  return "";
}

TmDecision DecisionOf(TmStatementRef statement, std::size_t position) {
  if (statement.Items.empty()) return TmDecision::SettlesEvery;
  // At the first position a statement puts its TmTrue, which is met before any TmSometimes.
  if (statement.Items.size() == 1) {
    return position == 0 ? TmDecision::SettlesStarting : TmDecision::SettlesEnding;
  }
  return position == 0 ? TmDecision::States : TmDecision::StatesBackwards;
}

void ApplyStep(std::vector<TmWord>& rule, std::size_t position, TmStatementRef statement) {
  assert(position < rule.size());
  const auto at = rule.begin() + static_cast<std::ptrdiff_t>(position);
  if (statement.Items.size() == 2) {  // one word for one, as a hierarchy rewrites
    *at = statement.Items[1];
    return;
  }
  rule.erase(at);
  if (statement.Items.size() > 1) {
    rule.insert(rule.begin() + static_cast<std::ptrdiff_t>(position), statement.Items.begin() + 1,
                statement.Items.end());
  }
}

bool StatementDecides(TmStatementRef statement, const std::vector<TmWord>& rule,
                      std::size_t position) {
  const std::size_t n = rule.size();
  if (position >= n) return false;
  // A statement met at a word begins with it, or is empty.
  if (!statement.Items.empty() && statement.Items[0] != rule[position]) return false;
  if (position != 0 && position != n - 1) return false;
  if (statement.Items.size() <= 1) return true;
  const auto tailBegin = statement.Items.begin() + 1;
  const std::size_t tailLength = statement.Items.size() - 1;
  if (n < 2 || tailLength != n - 1) return false;
  if (position == 0 && std::equal(tailBegin, statement.Items.end(), rule.begin() + 1)) return true;
  return position == n - 1 && std::equal(tailBegin, statement.Items.end(), rule.begin());
}

void CompleteExplanation(const TmStatementList& facts, TmExplanation& explanation) {
#ifndef NDEBUG
  TmStepReplay replay(facts, explanation);
  replay.ToEnd();  // each step asserts that it rewrites the word it names
#endif
  if (explanation.DecidingStatement >= 0) {
    const TmStatementRef statement = facts[static_cast<std::size_t>(explanation.DecidingStatement)];
    assert(StatementDecides(statement, replay.Rule(), explanation.DecidingPosition));
    explanation.How = DecisionOf(statement, explanation.DecidingPosition);
  }
}

TmStepReplay::TmStepReplay(const TmStatementList& facts, const TmExplanation& explanation)
    : facts_(facts), explanation_(explanation), rule_(explanation.Rule) {}

bool TmStepReplay::Next() {
  if (done_ == explanation_.Steps.size()) return false;
  const TmExplanationStep& step = explanation_.Steps[done_];
  assert(step.Position < rule_.size() && rule_[step.Position] == step.Word);
  ApplyStep(rule_, step.Position, *facts_[static_cast<std::size_t>(step.Statement)]);
  ++done_;
  return true;
}

void TmStepReplay::ToEnd() {
  while (Next()) {
  }
}

}  // namespace mirvak

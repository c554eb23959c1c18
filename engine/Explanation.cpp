/*
 * Replays a recorded chain of rewrites and works out how its last statement decides the rule
 * reached. StepReplay holds its own copy of the question's rule and passes it through ApplyStep
 * once per step, so each step's position refers to the rule left by the step before.
 * CompleteExplanation needs the steps and the deciding statement filled in first; it derives the
 * decision from the statement's length and position, and in builds with assertions checks both
 * chain and decision.
 */
#include "engine/Explanation.h"

#include <algorithm>
#include <cassert>

namespace mirvak {

std::string_view DecisionText(Decision how) {
  switch (how) {
    case Decision::States:
      return "states";
    case Decision::StatesBackwards:
      return "states backwards";
    case Decision::SettlesStarting:
      return "settles every rule starting with its word";
    case Decision::SettlesEnding:
      return "settles every rule ending with its word";
    case Decision::SettlesEvery:
      break;
  }
  return "settles every rule";
}

std::string_view BoundText(SearchBound bound) {
  switch (bound) {
    case SearchBound::RuleLength:
      return "rule length";
    case SearchBound::RecordCount:
      return "record count";
    case SearchBound::RunBudget:
      return "run budget";
    case SearchBound::None:
      break;
  }
  return "";
}

// In a one-word rule position 0 is both ends, so a one-word statement there counts as starting.
Decision DecisionOf(StatementRef statement, std::size_t position) {
  if (statement.Items.empty()) return Decision::SettlesEvery;
  // At the first position a statement puts its TrueMarker, which is met before any SometimesMarker.
  if (statement.Items.size() == 1) {
    return position == 0 ? Decision::SettlesStarting : Decision::SettlesEnding;
  }
  return position == 0 ? Decision::States : Decision::StatesBackwards;
}

void ApplyStep(std::vector<WordIndex>& rule, std::size_t position, StatementRef statement) {
  assert(position < rule.size());
  const auto at = rule.begin() + static_cast<std::ptrdiff_t>(position);
  if (statement.Items.size() == 2) {  // one word for one, as a hierarchy rewrites
    *at = statement.Items[1];
    return;
  }
  // Erasing invalidates `at`, so the insertion point is computed afresh. With rule 5 7 9, position
  // 0 and statement 5 2 3, the erase leaves 7 9 and the insert gives 2 3 7 9. A statement of one
  // word or none only shortens the rule.
  rule.erase(at);
  if (statement.Items.size() > 1) {
    rule.insert(rule.begin() + static_cast<std::ptrdiff_t>(position), statement.Items.begin() + 1,
                statement.Items.end());
  }
}

bool StatementDecides(StatementRef statement, const std::vector<WordIndex>& rule,
                      std::size_t position) {
  const std::size_t n = rule.size();
  if (position >= n) return false;
  // A statement met at a word begins with it, or is empty.
  if (!statement.Items.empty() && statement.Items[0] != rule[position]) return false;
  if (position != 0 && position != n - 1) return false;
  if (statement.Items.size() <= 1) return true;
  const auto tailBegin = statement.Items.begin() + 1;
  const std::size_t tailLength = statement.Items.size() - 1;
  // Equal lengths also keep the comparisons below within the rule, since std::equal takes no end
  // for its second range.
  if (n < 2 || tailLength != n - 1) return false;
  if (position == 0 && std::equal(tailBegin, statement.Items.end(), rule.begin() + 1)) return true;
  // The tail is compared in the rule's own order, not reversed: statement 6 4 8 met at position 2
  // of rule 4 8 6 decides it.
  return position == n - 1 && std::equal(tailBegin, statement.Items.end(), rule.begin());
}

void CompleteExplanation(const StatementList& facts, Explanation& explanation) {
#ifndef NDEBUG
  StepReplay replay(facts, explanation);
  replay.ToEnd();  // each step asserts that it rewrites the word it names
#endif
  if (explanation.DecidingStatement >= 0) {
    const StatementRef statement = facts[static_cast<std::size_t>(explanation.DecidingStatement)];
    // Needs the replay to have reached its end; under NDEBUG the assert vanishes together with
    // `replay`.
    assert(StatementDecides(statement, replay.Rule(), explanation.DecidingPosition));
    explanation.How = DecisionOf(statement, explanation.DecidingPosition);
  }
}

StepReplay::StepReplay(const StatementList& facts, const Explanation& explanation)
    : facts_(facts), explanation_(explanation), rule_(explanation.Rule) {}

bool StepReplay::Next() {
  if (done_ == explanation_.Steps.size()) return false;
  const ExplanationStep& step = explanation_.Steps[done_];
  assert(step.Position < rule_.size() && rule_[step.Position] == step.Word);
  ApplyStep(rule_, step.Position, *facts_[static_cast<std::size_t>(step.Statement)]);
  ++done_;
  return true;
}

void StepReplay::ToEnd() {
  while (Next()) {
  }
}

}  // namespace mirvak

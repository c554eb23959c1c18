// Why a question got its answer: the chain of rewrites that the verdict search followed.
//
// The chain is read off the very search that gave the verdict, so it ends at the same first
// marker. Each step rewrites the word at `Position` of the rule before it (the question's rule for
// the first step) through statement `Statement`: the word is replaced by the statement's words
// after its first. Replaying the steps from `Rule` therefore gives each step's `Rule` in turn, and
// when the question was decided, `DecidingStatement` decides the last rule (or the question's rule
// when there are no steps) as `How` says.
//
// Explanations cost nothing to a run that does not ask for them: the search looks at its request
// once per question, never per record. A step holds no rule of its own: the rules of a chain of
// thousands of steps over rules of a thousand words would hold millions of words. A reader that
// needs them replays the steps (StepReplay), holding one rule at a time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Rule.h"
#include "engine/RuleLists.h"

namespace mirvak {

// How a statement decides the rule it was met at.
enum class Decision {
  States,           // begins with the rule's first word and goes on exactly as the rule does
  StatesBackwards,  // begins with the rule's last word and goes on with the words before it
  SettlesStarting,  // one word, the rule's first
  SettlesEnding,    // one word, the rule's last
  SettlesEvery,     // no content words
};

struct ExplanationStep {
  std::int32_t Statement = 0;  // index into Facts
  std::uint32_t Position = 0;  // 0-based, in the rule before the step
  WordIndex Word = 0;             // the word rewritten there
};

struct Explanation {
  std::vector<WordIndex> Rule;  // the question's rule
  // For yes and sometimes, the path to the rule that was decided; for a search cut short, the
  // path to the rule it reached; otherwise empty.
  std::vector<ExplanationStep> Steps;
  std::int32_t DecidingStatement = -1;  // index into Facts; -1 when no statement decides
  std::uint32_t DecidingPosition = 0;   // where in the last rule it was met
  Decision How = Decision::States;  // meaningful only with a deciding statement
  SearchBound CutShortBy = SearchBound::None;
};

// The words the system uses for a decision and a bound: "states", "states backwards",
// "settles every rule starting with its word", "settles every rule ending with its word",
// "settles every rule"; "rule length", "record count", "run budget" (empty for SearchBound::None).
std::string_view DecisionText(Decision how);
std::string_view BoundText(SearchBound bound);

// How `statement` decides the rule it was met at, given that it does: its length and the
// position it was met at tell it (at the first position its TrueMarker comes before any SometimesMarker).
Decision DecisionOf(StatementRef statement, std::size_t position);

// `rule` with its word at `position` replaced by the words of `statement` after its first.
void ApplyStep(std::vector<WordIndex>& rule, std::size_t position, StatementRef statement);

// True when `statement` met at `position` of `rule` puts a marker there (TrueMarker or SometimesMarker),
// by the rule of the expansion. Lets a reader of an explanation check its deciding step.
bool StatementDecides(StatementRef statement, const std::vector<WordIndex>& rule,
                      std::size_t position);

// Sets How from the deciding statement, once the search has filled the rest. With assertions on,
// also replays the chain and asserts that every step rewrites the word it names and that the
// deciding statement decides the last rule.
void CompleteExplanation(const StatementList& facts, Explanation& explanation);

// The rules of an explanation's chain, one after the other: Rule() is the question's rule at first
// and, after the k-th Next(), the rule that step k - 1 produced. One rule is held and rewritten in
// place, so a walk over the whole chain costs the rewrites alone. `facts` and `explanation` must
// outlive the replay and stay as they are.
class StepReplay {
 public:
  StepReplay(const StatementList& facts, const Explanation& explanation);

  const std::vector<WordIndex>& Rule() const { return rule_; }
  // Steps applied so far.
  std::size_t StepsDone() const { return done_; }
  // Applies the next step; false (and nothing changes) when every step is applied.
  bool Next();
  // Applies every step left: Rule() is then the rule the chain reaches.
  void ToEnd();

 private:
  const StatementList& facts_;
  const Explanation& explanation_;
  std::vector<WordIndex> rule_;
  std::size_t done_ = 0;
};

}  // namespace mirvak

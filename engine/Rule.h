// A rule and what a search of one makes of it: the word indices of a sentence's content words,
// the markers an expansion puts between its rules, the verdict a question gets and the line that
// reports it.
//
// A sentence becomes a rule: the word indices of its content words. A statement (s0, s1, ..., sk)
// lets s0 be rewritten into s1 ... sk wherever it stands in a rule. A question is answered by
// rewriting its rule through the statements depth first and taking the first marker met: TrueMarker
// when a statement states the rewritten rule forwards ("yes"), SometimesMarker when one states it
// backwards ("sometimes"), and "maybe" when none does.
//
// Invariants: a word index is never negative but for kWildcard, which only a pattern holds; the
// kind of a rule (plain rule, marker) is its class alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirvak {

using WordIndex = std::int32_t;

// The wildcard entry of a pattern; no word has this index.
inline constexpr WordIndex kWildcard = -1;

// A rewritten rule longer than this is not expanded, so that a statement that rewrites a word
// into several copies of itself cannot grow rules without end. Expand records such a rule and goes
// on; the verdict search stops there and answers the question "maybe", cut short.
inline constexpr std::size_t kMaxExpandedRuleLength = 1024;

// One question's search looks at no more expansion records than this; past it the question is
// answered "maybe" and reported as cut short.
inline constexpr std::size_t kMaxRecordsPerQuestion = 2'000'000;

// A rule: word indices in the order the words stand. Also a pattern (entries may be kWildcard),
// a rewritten rule of an expansion, and, through its subclasses, a marker or a verdict.
// Kinds are told apart by class alone (dynamic_cast), never by a field.
class Rule {
 public:
  Rule() = default;
  explicit Rule(std::vector<WordIndex> items) : Items(std::move(items)) {}
  Rule(std::initializer_list<WordIndex> items) : Items(items) {}
  virtual ~Rule() = default;

  Rule(const Rule&) = default;
  Rule& operator=(const Rule&) = default;

  std::size_t Count() const { return Items.size(); }

  std::vector<WordIndex> Items;
};

// Markers hold no entries; their class is their meaning.
class TrueMarker final : public Rule {};
class MaybeMarker final : public Rule {};
class SometimesMarker final : public Rule {};
class HierarchyStepMarker final : public Rule {};

// An expansion list, or any list that owns its rules.
using RuleList = std::vector<std::unique_ptr<Rule>>;

// What a bounded expansion met on its way.
struct ExpandBounds {
  bool RuleTooLong = false;  // some rewritten rule was longer than kMaxExpandedRuleLength
  bool RecordLimit = false;  // the expansion stopped at its record limit
};

// How one question came out, for callers that want more than the report line.
enum class Verdict : std::uint8_t { Yes, Sometimes, Maybe };

// The verdict a marker stands for: TrueMarker yes, SometimesMarker sometimes, anything else maybe.
// This is how a verdict of Judge reads.
Verdict VerdictOfMarker(const Rule& marker);

// The bound that cut a search short. RecordCount stands for every bound of one question's steps:
// too many records, or too much work on them. RunBudget: the run had spent its work budget on the
// questions before this one, which was therefore not searched at all.
enum class SearchBound : std::uint8_t { None, RuleLength, RecordCount, RunBudget };

// One byte, as a run may hold an answer for each of millions of questions.
struct QuestionAnswer {
  mirvak::Verdict Verdict : 2 = mirvak::Verdict::Maybe;
  // The search met a bound (rule length, record count or work) before any marker and stopped
  // there; the verdict is then Maybe.
  bool CutShort : 1 = false;
  // Which bound: the first one met, where the search stopped.
  SearchBound CutBy : 2 = SearchBound::None;
};
static_assert(static_cast<int>(SearchBound::RunBudget) < 4, "QuestionAnswer::CutBy holds two bits");

// The answer of a question that the run's work budget left unsearched.
inline constexpr QuestionAnswer kBudgetSpentAnswer{Verdict::Maybe, true, SearchBound::RunBudget};
static_assert(sizeof(QuestionAnswer) == 1);

// The word that a verdict is written as in the report.
std::string_view VerdictWord(Verdict verdict);

// Appends a question's answer line to a report: "\n", then its text (AppendAnswerText).
void AppendAnswerLine(std::string& report, std::string_view question, Verdict verdict);
// Appends an answer line's text, without a break: the question's sentence as it was split, " - "
// and the verdict's word.
void AppendAnswerText(std::string& out, std::string_view question, Verdict verdict);
// The bytes AppendAnswerLine appends, for a caller that sizes a report before writing it.
std::size_t AnswerLineLength(std::string_view question, Verdict verdict);

}  // namespace mirvak

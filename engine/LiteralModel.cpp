// The literal model: what an answer is, stated record by record. RuleMatches and FindFacts find
// the statements that rewrite a rule, Expand writes out an expansion whole and Judge reads its
// verdict off it. The verdict search (engine/VerdictSearch.h) gives the same verdicts without the
// expansion; this model is what it is checked against.
#include <memory>
#include <set>
#include <vector>

#include "engine/Reasoner.h"

namespace mirvak {

namespace {

// The record that decides is the first one with a marker: everything after its step marker is
// ignored. The entries are only read, and must not be null.
template <typename List>
std::unique_ptr<Rule> JudgeList(const List& list) {
  enum class State { Maybe, Sometimes, Yes } state = State::Maybe;
  for (const auto& entry : list) {
    const Rule* rule = &*entry;
    if (dynamic_cast<const HierarchyStepMarker*>(rule) != nullptr) {
      // Steps without a marker are passed over. Sometimes, step, True gives Sometimes, while
      // Sometimes, True, step gives True, since within a step a TrueMarker still wins.
      if (state != State::Maybe) break;
    } else if (dynamic_cast<const TrueMarker*>(rule) != nullptr) {
      state = State::Yes;
      break;
    } else if (dynamic_cast<const SometimesMarker*>(rule) != nullptr) {
      state = State::Sometimes;
    }
  }
  switch (state) {
    case State::Yes:
      return std::make_unique<TrueMarker>();
    case State::Sometimes:
      return std::make_unique<SometimesMarker>();
    case State::Maybe:
      break;
  }
  return std::make_unique<MaybeMarker>();
}

}  // namespace

// Only wildcards in `pattern` count. One in last place leaves the length free, so {5, wildcard}
// matches {5}, {5, 7, 8} and also the empty rule, whose missing words are not compared; {5, 7}
// matches only itself. An empty pattern matches every rule.
bool Reasoner::RuleMatches(StatementRef rule, StatementRef pattern) {
  const std::size_t n = pattern.Items.size();
  for (std::size_t i = 0; i < n; ++i) {
    const WordIndex entry = pattern.Items[i];
    if (entry != kWildcard && i < rule.Items.size() && rule.Items[i] != entry) return false;
    if (i == n - 1 && entry != kWildcard && rule.Items.size() != n) return false;
  }
  return true;
}

std::vector<StatementRef> Reasoner::FindFacts(const Rule& pattern) const {
  std::vector<StatementRef> found;
  for (const StatementRef fact : Facts) {
    if (RuleMatches(fact, pattern)) found.push_back(fact);
  }
  return found;
}

// Walks depth first with its own stack: a record's child is expanded before the next match of its
// parent, and Judge depends on that order.
RuleList Reasoner::Expand(const Rule& rule, ExpandBounds* bounds, std::size_t maxRecords) const {
  struct Frame {
    std::vector<WordIndex> rule;
    std::size_t position = 0;
    std::vector<StatementRef> matches;
    // The index in `matches` of the fact to apply next.
    std::size_t next = 0;
  };
  RuleList output;
  ExpandBounds met;
  std::size_t records = 0;
  // The rules from the input down to the one being expanded. They are distinct, since a rule
  // equal to one of them is never expanded.
  std::set<std::vector<WordIndex>> path;
  std::vector<Frame> stack;

  const auto matchesAt = [this](const std::vector<WordIndex>& items, std::size_t p) {
    return FindFacts(Rule{items[p], kWildcard});
  };
  const auto push = [&](std::vector<WordIndex> items) {
    path.insert(items);
    Frame frame;
    frame.matches = matchesAt(items, 0);
    frame.rule = std::move(items);
    stack.push_back(std::move(frame));
  };
  if (!rule.Items.empty()) push(rule.Items);

  while (!stack.empty() && !met.RecordLimit) {
    Frame& frame = stack.back();
    const std::size_t n = frame.rule.size();
    // A position without matches passes through here too.
    if (frame.next == frame.matches.size()) {
      if (++frame.position < n) {
        frame.matches = matchesAt(frame.rule, frame.position);
        frame.next = 0;
      } else {
        // Only ancestors block a rule, so another branch may expand it again.
        path.erase(frame.rule);
        stack.pop_back();
      }
      continue;
    }
    // Tested when one more record is due, so an expansion of exactly `maxRecords` records does not
    // report the limit.
    if (records == maxRecords) {
      met.RecordLimit = true;
      break;
    }
    ++records;

    const std::size_t p = frame.position;
    const StatementRef fact = frame.matches[frame.next++];
    Rule tail;
    // A fact of one word or none has an empty tail, so the word is simply removed. With rule {1,
    // 2, 3}, position 1 and fact {2, 7, 8}, the rewritten rule is {1, 7, 8, 3}.
    if (fact.Items.size() > 1) tail.Items.assign(fact.Items.begin() + 1, fact.Items.end());

    auto rewritten = std::make_unique<Rule>(frame.rule);
    rewritten->Items.erase(rewritten->Items.begin() + static_cast<std::ptrdiff_t>(p));
    rewritten->Items.insert(rewritten->Items.begin() + static_cast<std::ptrdiff_t>(p),
                            tail.Items.begin(), tail.Items.end());
    std::vector<WordIndex> child = rewritten->Items;
    output.push_back(std::move(rewritten));

    // In a rule of one word both ends coincide: the remainder is empty, and a match adds both
    // markers, TrueMarker first.
    if (p == 0 || p == n - 1) {
      Rule remainder;
      if (p == 0) remainder.Items.assign(frame.rule.begin() + 1, frame.rule.end());
      if (p == n - 1)
        remainder.Items.insert(remainder.Items.end(), frame.rule.begin(), frame.rule.end() - 1);
      // The tail is the pattern here, so an empty tail matches any remainder.
      if (RuleMatches(remainder, tail)) {
        if (p == 0) output.push_back(std::make_unique<TrueMarker>());
        if (p == n - 1) output.push_back(std::make_unique<SometimesMarker>());
      }
    }
    output.push_back(std::make_unique<HierarchyStepMarker>());

    // The repeated rule stays in the output as a record; not expanding it is what ends cycles.
    if (child.empty() || path.count(child) != 0) continue;
    // Rules that keep growing never repeat, so the length has to bound them. The other branches go
    // on.
    if (child.size() > kMaxExpandedRuleLength) {
      met.RuleTooLong = true;
      continue;
    }
    push(std::move(child));  // invalidates `frame`
  }
  if (bounds != nullptr) *bounds = met;
  return output;
}

std::unique_ptr<Rule> Reasoner::Judge(const RuleList& list) const { return JudgeList(list); }

std::unique_ptr<Rule> Reasoner::Judge(const std::vector<const Rule*>& list) const {
  return JudgeList(list);
}

}  // namespace mirvak

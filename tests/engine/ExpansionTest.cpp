// The hierarchy expansion, entry for entry: rewritten rules, their markers and steps, depth first.
// A list renders as "(animals animals) T H": a rule as its words, T TrueMarker, S SometimesMarker,
// H HierarchyStepMarker.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Reasoner.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using mirvak_test::AddStatements;
using mirvak_test::MakeRule;
using mirvak_test::RenderList;

namespace {

struct ExpandCase {
  const char* name;
  std::vector<std::string> statements;  // each by its words; "" is the empty statement
  const char* rule;
  const char* expansion;
};

void CheckExpansions(const std::vector<ExpandCase>& cases) {
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reasoner engine;
    AddStatements(engine, c.statements);
    const Rule rule = MakeRule(engine, c.rule);
    ExpandBounds bounds;
    const RuleList expansion = engine.Expand(rule, &bounds);
    EXPECT_EQ(RenderList(engine, expansion), c.expansion) << "expanding (" << c.rule << ")";
    EXPECT_EQ(rule.Items, MakeRule(engine, c.rule).Items) << "the input rule changed";
    EXPECT_FALSE(bounds.RuleTooLong);
    EXPECT_FALSE(bounds.RecordLimit);
  }
}

TEST(Expand, GivesEveryRecordDepthFirst) {
  CheckExpansions({
      {"forwards", {"cats animals"}, "cats animals", "(animals animals) T H"},
      {"backwards", {"cats animals"}, "animals cats", "(animals animals) S H"},
      {"two levels",
       {"cats mammals", "mammals animals"},
       "cats animals",
       "(mammals animals) H (animals animals) T H"},
      {"one record per statement, in statement order",
       {"cats pets", "cats animals"},
       "cats animals",
       "(pets animals) H (animals animals) T H"},
      {"both positions",
       {"cats animals", "dogs animals"},
       "cats dogs",
       "(animals dogs) H (animals animals) S H (cats animals) H (animals animals) T H"},
      {"three words forwards",
       {"cats small animals"},
       "cats small animals",
       "(small animals small animals) T H"},
      {"three words backwards",
       {"cats small animals"},
       "small animals cats",
       "(small animals small animals) S H"},
      {"rewrite at a middle position has no marker",
       {"cats small pets"},
       "big cats animals",
       "(big small pets animals) H"},
      {"one-word statement, two-word rule", {"cats"}, "cats dogs", "(dogs) T H"},
      {"one-word statement, one-word rule", {"cats"}, "cats", "() T S H"},
      {"tail does not equal the empty remainder", {"cats animals"}, "cats", "(animals) H"},
      {"empty statement matches at every position",
       {""},
       "cats dogs",
       "(dogs) T H () T S H (cats) S H () T S H"},
      {"empty rule", {"cats animals", "", "cats"}, "", ""},
      {"empty rule, no statements", {}, "", ""},
      {"no statements", {}, "cats animals", ""},
      {"cycle that no position reaches", {"cats animals", "animals cats"}, "dogs birds", ""},
  });
}

TEST(Expand, FurtherOrderCases) {
  CheckExpansions({
      // A SometimesMarker deep in the first record comes before the TrueMarker of a later one.
      {"depth first before the next statement",
       {"cats pets", "animals pets", "cats animals"},
       "cats animals",
       "(pets animals) H (pets pets) S H (animals animals) T H (pets animals) H (pets pets) S H "
       "(animals pets) H (pets pets) T H (cats pets) H (pets pets) T H (animals pets) H "
       "(pets pets) T H"},
      {"one-word rule, two statements",
       {"cats pets", "cats animals"},
       "cats",
       "(pets) H (animals) H"},
      {"same word twice in the rule",
       {"cats animals"},
       "cats cats",
       "(animals cats) H (animals animals) S H (cats animals) H (animals animals) T H"},
      {"statement used at several levels",
       {"a b", "b c"},
       "a b c",
       "(b b c) H (c b c) H (c c c) H (b c c) H (c c c) H (a c c) H (b c c) H (c c c) H"},
      {"four words, rewrite at each inner position",
       {"x y"},
       "w x x z",
       "(w y x z) H (w y y z) H (w x y z) H (w y y z) H"},
  });
}

TEST(Expand, OutputOwnsNewObjectsOfExactlyTheirClass) {
  Reasoner engine;
  AddStatements(engine, {"cats animals", "dogs animals", "cats", ""});
  const Rule rule = MakeRule(engine, "cats dogs");
  const RuleList expansion = engine.Expand(rule);
  ASSERT_FALSE(expansion.empty());
  std::set<const Rule*> seen;
  for (const auto& entry : expansion) {
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(seen.insert(entry.get()).second) << "an object stands twice in the list";
    EXPECT_NE(entry.get(), &rule) << "the list holds the input rule";
    for (const StatementRef statement : engine.Facts) {
      if (statement.Items.empty()) continue;
      EXPECT_NE(entry->Items.data(), statement.Items.data()) << "the list holds a statement";
    }
    const std::type_info& type = typeid(*entry);
    EXPECT_TRUE(type == typeid(Rule) || type == typeid(TrueMarker) || type == typeid(SometimesMarker) ||
                type == typeid(HierarchyStepMarker))
        << type.name();
  }
}

// The first bound of an expansion: a rewritten rule equal to the rule being expanded or to one on
// the path down to it is recorded with its markers and step, but not expanded again.
TEST(Expand, RuleMetBeforeOnThePathIsRecordedNotExpanded) {
  CheckExpansions({
      {"statement rewrites a word into itself",
       {"cats cats", "cats animals"},
       "cats animals",
       "(cats animals) H (animals animals) T H"},
      {"one-word rule into itself", {"cats cats"}, "cats", "(cats) H"},
      {"two statements form a cycle",
       {"cats animals", "animals cats"},
       "cats dogs",
       "(animals dogs) H (cats dogs) H"},
      {"cycle through three statements", {"a b", "b c", "c a"}, "a x", "(b x) H (c x) H (a x) H"},
      {"cycle returns to a rule that is not the question",
       {"a b", "b c", "c b"},
       "a x",
       "(b x) H (c x) H (b x) H"},
      {"marker of a repeated rule is kept",
       {"cats cats"},
       "cats cats",
       "(cats cats) T H (cats cats) S H"},
      // (b c) and (c c) stand on several paths; no path holds either twice, so each is expanded.
      {"equal rules on different paths are each expanded",
       {"a b", "b c"},
       "a b",
       "(b b) T H (c b) H (c c) S H (b c) H (c c) T H (a c) H (b c) H (c c) T H"},
  });
}

TEST(Expand, CyclesEndWithTheirAnswers) {
  struct Case {
    const char* name;
    const char* text;
    const char* report;
  };
  const Case kCases[] = {
      {"cats are cats", "cats are cats. cats are animals. are cats animals?",
       "\n are cats animals? - yes"},
      {"two-statement cycle", "cats are animals. animals are cats. are cats dogs?",
       "\n are cats dogs? - maybe"},
      {"cycle with a backward answer", "cats are animals. animals are cats. are dogs cats?",
       "\n are dogs cats? - maybe"},
      {"cycle with a yes inside", "cats are animals. animals are cats. are cats cats?",
       "\n are cats cats? - yes"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reasoner engine;
    std::string report;
    std::vector<QuestionAnswer> answers;
    engine.Run(c.text, report, &answers);
    EXPECT_EQ(report, c.report);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].CutShort) << "a cycle is no bound";
  }
}

// The second: a rewritten rule longer than the length bound is recorded but not expanded.
// The statement "w x w" rewrites w into (x w), so each level grows the rule by one word.
TEST(Expand, RuleLongerThanTheBoundIsRecordedNotExpanded) {
  Reasoner engine;
  AddStatements(engine, {"w x w"});
  const WordIndex w = engine.Words.IndexOf("w");
  const WordIndex x = engine.Words.IndexOf("x");
  ExpandBounds bounds;
  const RuleList expansion = engine.Expand(MakeRule(engine, "w"), &bounds);
  EXPECT_TRUE(bounds.RuleTooLong);
  EXPECT_FALSE(bounds.RecordLimit);
  // Rules of 2 up to kMaxExpandedRuleLength + 1 words, each a record of the rule and its step.
  ASSERT_EQ(expansion.size(), 2 * kMaxExpandedRuleLength);
  for (std::size_t i = 0; i < expansion.size(); i += 2) {
    const std::size_t length = i / 2 + 2;
    SCOPED_TRACE("record of the rule of length " + std::to_string(length));
    ASSERT_EQ(typeid(*expansion[i]), typeid(Rule));
    std::vector<WordIndex> expected(length - 1, x);
    expected.push_back(w);
    EXPECT_EQ(expansion[i]->Items, expected);
    EXPECT_EQ(typeid(*expansion[i + 1]), typeid(HierarchyStepMarker));
  }
}

TEST(Expand, RuleOfExactlyTheBoundIsExpanded) {
  // From (x ... x w) of kMaxExpandedRuleLength - 1 words, the one record of length
  // kMaxExpandedRuleLength is expanded once more, and the next is not.
  Reasoner engine;
  AddStatements(engine, {"w x w"});
  Rule rule = MakeRule(engine, "w");
  const WordIndex x = engine.Words.IndexOf("x");
  rule.Items.insert(rule.Items.begin(), kMaxExpandedRuleLength - 2, x);
  ExpandBounds bounds;
  const RuleList expansion = engine.Expand(rule, &bounds);
  ASSERT_EQ(expansion.size(), 4u);
  EXPECT_EQ(expansion[0]->Count(), kMaxExpandedRuleLength);
  EXPECT_EQ(expansion[2]->Count(), kMaxExpandedRuleLength + 1);
  EXPECT_TRUE(bounds.RuleTooLong);
}

// The third, the record limit, set small: the cut expansion is the start of the full one, whole records.
TEST(Expand, RecordLimitCutsTheDepthFirstOrder) {
  struct Case {
    const char* name;
    std::size_t maxRecords;
    const char* expansion;
    bool cut;
  };
  const Case kCases[] = {
      {"one record", 1, "(animals dogs) H", true},
      {"two records", 2, "(animals dogs) H (animals animals) S H", true},
      {"three records", 3, "(animals dogs) H (animals animals) S H (cats animals) H", true},
      {"limit above the full count", 5,
       "(animals dogs) H (animals animals) S H (cats animals) H (animals animals) T H", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reasoner engine;
    AddStatements(engine, {"cats animals", "dogs animals"});
    ExpandBounds bounds;
    const RuleList expansion =
        engine.Expand(MakeRule(engine, "cats dogs"), &bounds, c.maxRecords);
    EXPECT_EQ(RenderList(engine, expansion), c.expansion);
    EXPECT_EQ(bounds.RecordLimit, c.cut);
    EXPECT_FALSE(bounds.RuleTooLong);
  }
}

}  // namespace

}  // namespace mirvak

// Fact matching: RuleMatches with its entry and length tests, and FindFacts over the statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Reasoner.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using mirvak_test::AddStatements;
using mirvak_test::MakeRule;
using mirvak_test::RenderRefs;

namespace {

// The table fixes three rules. A wildcard accepts whatever stands at its position, a position past
// the rule's end does not fail the match by itself, and lengths are compared only when the
// pattern's last entry is a word. So "cats" matches "cats small *", since nothing stands at
// position 1 to differ, yet "cats" fails "cats animals" because lengths 1 and 2 differ. A wildcard
// before the end does not lift the length test: "cats big animals x" fails "cats * animals".
TEST(RuleMatches, EntryTestAtEveryPositionLengthTestAtTheLast) {
  struct Case {
    const char* name;
    const char* rule;     // words; the empty string is the empty rule
    const char* pattern;  // words, "*" the wildcard
    bool matches;
  };
  const Case kCases[] = {
      {"empty pattern, empty rule", "", "", true},
      {"empty pattern, any rule", "cats animals", "", true},
      {"same words", "cats animals", "cats animals", true},
      {"other word", "cats pets", "cats animals", false},
      {"other order", "animals cats", "cats animals", false},
      {"longer rule fails the length test", "cats animals x", "cats animals", false},
      {"shorter rule fails the length test", "cats", "cats animals", false},
      {"empty rule, pattern of words", "", "cats", false},
      {"middle word differs", "cats small animals", "cats animals", false},
      {"word then wildcard: one word", "cats", "cats *", true},
      {"word then wildcard: longer rule", "cats small animals", "cats *", true},
      {"word then wildcard: empty rule", "", "cats *", true},
      {"word then wildcard: other first word", "dogs animals", "cats *", false},
      {"lone wildcard: empty rule", "", "*", true},
      {"lone wildcard: any rule", "dogs animals", "*", true},
      {"two words then wildcard: shorter rule", "cats", "cats small *", true},
      {"two words then wildcard: exact prefix", "cats small", "cats small *", true},
      {"two words then wildcard: longer", "cats small animals", "cats small *", true},
      {"two words then wildcard: empty", "", "cats small *", true},
      {"two words then wildcard: second differs", "cats big", "cats small *", false},
      {"wildcard in the middle", "cats big animals", "cats * animals", true},
      {"wildcard in the middle, longer rule", "cats big animals x", "cats * animals", false},
      {"wildcard in the middle, shorter rule", "cats animals", "cats * animals", false},
      {"wildcard first, word last", "big animals", "* animals", true},
      {"wildcard first, word last, other word", "big cats", "* animals", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reasoner words;  // only gives the words their indices
    // Rule and pattern are made over the same vocabulary. Matching compares indices, which mean
    // the same word only within one Reasoner.
    const Rule rule = MakeRule(words, c.rule);
    const Rule pattern = MakeRule(words, c.pattern);
    EXPECT_EQ(Reasoner::RuleMatches(rule, pattern), c.matches)
        << "rule (" << c.rule << "), pattern (" << c.pattern << ")";
    // The words already have their indices, so making the rule again gives the same entries, and a
    // difference here means that matching wrote to its arguments.
    EXPECT_EQ(rule.Items, MakeRule(words, c.rule).Items) << "rule changed";
    EXPECT_EQ(pattern.Items, MakeRule(words, c.pattern).Items) << "pattern changed";
  }
}

// Two things are checked for each case: which statements are found, by their rendered words, and
// that each result is a view of the engine's own statement, met in the order of Facts. The second
// check is what tells a copied statement from the real one.
TEST(FindFacts, SelectsMatchingStatementsInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> statements;
    const char* pattern;
    // Matches in parentheses, separated by spaces. "()" is one empty statement found, while the
    // empty string means that nothing was found.
    const char* found;
  };
  const Case kCases[] = {
      {"no statements", {}, "cats *", ""},
      {"no statements, empty pattern", {}, "", ""},
      {"empty pattern selects all",
       {"cats animals", "dogs animals", ""},
       "",
       "(cats animals) (dogs animals) ()"},
      {"word and wildcard",
       {"cats animals", "cats small animals", "dogs animals", "cats"},
       "cats *",
       "(cats animals) (cats small animals) (cats)"},
      {"pattern of words selects equal statements only",
       {"cats animals", "cats small animals", "cats animals x"},
       "cats animals",
       "(cats animals)"},
      {"shorter statement fails the length test", {"cats"}, "cats animals", ""},
      {"empty statement and wildcard patterns", {"", "dogs animals"}, "cats *", "()"},
      {"empty statement and pattern ending with a word", {""}, "cats animals", ""},
      {"two words and wildcard",
       {"cats", "cats small", "cats small animals", "", "cats big"},
       "cats small *",
       "(cats) (cats small) (cats small animals) ()"},
      {"wildcard in the middle",
       {"cats big animals", "cats big animals x", "cats animals"},
       "cats * animals",
       "(cats big animals)"},
      {"equal statements are each selected",
       {"cats animals", "cats animals"},
       "cats *",
       "(cats animals) (cats animals)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reasoner engine;
    AddStatements(engine, c.statements);
    // Made with the engine that holds the statements, so that a word in the pattern gets the index
    // it has in Facts.
    const Rule pattern = MakeRule(engine, c.pattern);
    const std::vector<StatementRef> found = engine.FindFacts(pattern);
    EXPECT_EQ(RenderRefs(engine, found), c.found);
    // The result views the statements themselves, in the order of Facts.
    const auto same = [](StatementRef a, StatementRef b) {
      // Address and length are compared, not words: two equal statements such as "cats animals"
      // twice would otherwise count as the same one, and a copy would pass for the original.
      return a.Items.data() == b.Items.data() && a.Items.size() == b.Items.size();
    };
    // Walks Facts once, forwards only. For "cats *" over four statements of which 0, 1 and 3
    // match, it stops at 0, 1 and 3 and ends at 4. A result out of order finds its statement
    // already passed and runs to the end.
    std::size_t next = 0;
    for (const StatementRef statement : found) {
      while (next < engine.Facts.size() && !same(engine.Facts[next], statement)) ++next;
      EXPECT_LT(next, engine.Facts.size()) << "result holds something that is not a statement, "
                                              "or breaks the order of Facts";
      // Stepping past the match keeps one statement from serving two results. After a miss the
      // position stays beyond the end, so the results that follow are reported as well.
      ++next;
    }
    // Only the number of statements is compared, which shows that the search neither added nor
    // removed one.
    EXPECT_EQ(engine.Facts.size(), c.statements.size()) << "Facts changed";
  }
}

}  // namespace

}  // namespace mirvak

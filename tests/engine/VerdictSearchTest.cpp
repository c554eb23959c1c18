// The verdict search must give exactly the verdict of the full expansion: Judge(Expand(q)).
// Random small documents over a handful of words reach every shape the search has to get right:
// cycles, words rewritten into several copies of themselves, empty and one-word statements,
// empty questions, and the same rule reached along many paths. Documents with a cycle or a
// statement that grows without end are compared on the questions whose expansion still ends.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <sstream>

#include "engine/Explanation.h"
#include "engine/Reasoner.h"
#include "engine/VerdictSearch.h"

namespace mirvak {

namespace {

// Small enough for the literal expansion to stay cheap; a question whose literal expansion
// meets this bound is left out of the comparison.
constexpr std::size_t kRecordBudget = 1500;

std::string Describe(const Reasoner& engine, const Rule& question) {
  std::ostringstream out;
  const auto rule = [&](StatementRef r) {
    out << '(';
    for (std::size_t i = 0; i < r.Items.size(); ++i) out << (i ? " " : "") << "w" << r.Items[i];
    out << ')';
  };
  out << "statements:";
  for (const auto& fact : engine.Facts) {
    out << ' ';
    rule(*fact);
  }
  out << " question: ";
  rule(question);
  return out.str();
}

std::unique_ptr<Rule> RandomRule(std::mt19937& random, int words, int maxLength) {
  auto rule = std::make_unique<Rule>();
  const int length = std::uniform_int_distribution<int>(0, maxLength)(random);
  for (int i = 0; i < length; ++i) {
    rule->Items.push_back(std::uniform_int_distribution<int>(0, words - 1)(random));
  }
  return rule;
}

TEST(VerdictSearchTest, AgreesWithTheFullExpansionOnRandomDocuments) {
  struct Shape {
    const char* name;
    int documents;
    int words;
    int statements;
    int statementLength;
    bool cycle;    // two statements that rewrite two words into each other
    bool growing;  // a statement whose tail holds its own first word and more
    // A growing statement makes the literal expansion go deep on long rules before it meets a
    // bound, so those shapes give it fewer records.
    std::size_t recordBudget;
  };
  const Shape kShapes[] = {
      {"few words, short statements", 2000, 3, 5, 2, false, false, kRecordBudget},
      {"more words, longer statements", 1500, 5, 8, 3, false, false, kRecordBudget},
      {"many statements, dense cycles", 800, 4, 12, 2, false, false, kRecordBudget},
      {"hierarchy-like, two words each", 2500, 8, 10, 2, false, false, kRecordBudget},
      {"hierarchy with a cycle", 1000, 6, 8, 2, true, false, kRecordBudget},
      {"hierarchy with a growing statement", 1000, 6, 8, 2, false, true, 200},
      {"cycle and growing statement", 800, 6, 8, 3, true, true, 200},
  };
  std::mt19937 random(20261215);
  int compared = 0;
  int verdicts[3] = {0, 0, 0};
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    int comparedInShape = 0;
    for (int d = 0; d < shape.documents; ++d) {
      Reasoner engine;
      const int statements = std::uniform_int_distribution<int>(0, shape.statements)(random);
      for (int s = 0; s < statements; ++s) {
        // Mostly two-word statements, as a hierarchy has; sometimes shorter or longer ones.
        engine.Facts.Add(RandomRule(random, shape.words, shape.statementLength)->Items);
      }
      const auto insertAnywhere = [&](Rule rule) {
        const auto at = std::uniform_int_distribution<std::size_t>(0, engine.Facts.size())(random);
        engine.Facts.Insert(at, rule.Items);
      };
      const auto word = [&] {
        return std::uniform_int_distribution<int>(0, shape.words - 1)(random);
      };
      if (shape.cycle) {
        const int a = word();
        const int b = word();
        insertAnywhere(Rule{a, b});
        insertAnywhere(Rule{b, a});
      }
      if (shape.growing) {
        // w rewrites into a sequence that holds w again: every rule that reaches w grows for ever.
        const int w = word();
        Rule grows{w, word(), w};
        if (std::uniform_int_distribution<int>(0, 1)(random) == 1)
          std::swap(grows.Items[1], grows.Items[2]);
        insertAnywhere(grows);
      }
      VerdictSearch search(engine.Facts, shape.words, shape.recordBudget);
      for (int q = 0; q < 4; ++q) {
        const auto question = RandomRule(random, shape.words, 3);
        ExpandBounds bounds;
        const RuleList expansion = engine.Expand(*question, &bounds, shape.recordBudget);
        if (bounds.RecordLimit || bounds.RuleTooLong) continue;
        const Verdict expected = VerdictOfMarker(*engine.Judge(expansion));
        const QuestionAnswer got = search.Search(*question);
        ASSERT_EQ(VerdictWord(got.Verdict), VerdictWord(expected)) << Describe(engine, *question);
        ASSERT_FALSE(got.CutShort) << Describe(engine, *question);
        ASSERT_LE(search.RecordsSeen(), expansion.size()) << Describe(engine, *question);
        ++compared;
        ++comparedInShape;
        ++verdicts[static_cast<int>(expected)];
      }
    }
    // Every shape, those with cycles and growing statements too, must leave many questions whose
    // expansion ends, or it compares nothing.
    EXPECT_GT(comparedInShape, shape.documents);
  }
  // The comparison means little unless the documents produce every verdict many times.
  EXPECT_GT(compared, 10000);
  EXPECT_GT(verdicts[static_cast<int>(Verdict::Yes)], 1000);
  EXPECT_GT(verdicts[static_cast<int>(Verdict::Sometimes)], 300);
  EXPECT_GT(verdicts[static_cast<int>(Verdict::Maybe)], 1000);
}

TEST(VerdictSearchTest, RuleThatGrowsWithoutEndIsCutShortAndAnsweredMaybe) {
  // "cats are cats dogs": every rewrite of cats makes the rule one word longer.
  Reasoner engine;
  std::string report;
  std::vector<QuestionAnswer> answers;
  engine.Run(std::string_view("cats are cats dogs.\r\nare cats birds?"), report, &answers);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(report, "\n\nare cats birds? - maybe");
  EXPECT_TRUE(answers[0].CutShort);
}

TEST(VerdictSearchTest, RecordBoundCutsAWideSearchShort) {
  // Every word rewrites into any of the others, one word for one: the rules never grow, but there
  // are 40^5 of them with five such words, no marker to find and more records than the bound.
  Reasoner engine;
  for (int from = 0; from < 40; ++from) {
    for (int to = 0; to < 40; ++to) {
      if (to != from) engine.Facts.Add(Rule{from, to}.Items);
    }
  }
  VerdictSearch search(engine.Facts, 42, 5000);
  const QuestionAnswer answer = search.Search(Rule{0, 0, 0, 0, 0, 40});
  EXPECT_EQ(answer.Verdict, Verdict::Maybe);
  EXPECT_TRUE(answer.CutShort);
  EXPECT_EQ(search.RecordsSeen(), 5000u);
}

// A rule met again while it is on the path is recorded and not expanded, however deep the path
// and wherever along it the rule stands: at the question, at a depth whose fingerprint is kept,
// or between two of those. A chain c0 -> c1 -> ... -> c99 that leads back to c_k makes a rule
// that is on the path once more; the search records that rewrite and unwinds. Had the repeat
// gone unseen, the search would run round the cycle until its record bound. A second chain
// d0 -> ... -> d99 beside it makes the path deep and the rules many, so that the index grows
// while rules are on the path and the fingerprints of those that were searched are kept apart
// from the path's.
TEST(VerdictSearchTest, ACycleBackToAnyDepthOfALongPathIsSeen) {
  constexpr WordIndex kLength = 100;
  constexpr WordIndex kOther = 1000;  // d0 -> d1 -> ... also leads back, into its own chain
  constexpr WordIndex kZ = 2000;
  struct Case {
    const char* name;
    WordIndex backTo;
  };
  const Case kCases[] = {
      {"back to the question", 0}, {"back to depth 1", 1},   {"back to depth 15", 15},
      {"back to depth 16", 16},    {"back to depth 17", 17}, {"back to depth 37", 37},
      {"back to the last", 99},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reasoner engine;
    for (WordIndex w = 0; w + 1 < kLength; ++w) engine.Facts.Add(Rule{w, w + 1}.Items);
    engine.Facts.Add(Rule{kLength - 1, c.backTo}.Items);
    for (WordIndex w = 0; w + 1 < kLength; ++w)
      engine.Facts.Add(Rule{kOther + w, kOther + w + 1}.Items);
    engine.Facts.Add(Rule{kOther + kLength - 1, kOther + c.backTo}.Items);
    VerdictSearch search(engine.Facts, kZ + 1);
    const QuestionAnswer answer = search.Search(Rule{0, kOther, kZ});
    EXPECT_EQ(answer.Verdict, Verdict::Maybe);
    EXPECT_FALSE(answer.CutShort);
    // The rules are (c_i d_j z) for every i and j, each met once and then searched or seen as
    // on its path: each makes one record at each of its two positions.
    EXPECT_EQ(search.RecordsSeen(), 2u * kLength * kLength);
  }
}

// Small documents with cycles whose questions the literal expansion decides only after hundreds
// of thousands of records. The record bound is the same for every document, so a small one is
// searched as far as a large one, and the work bound leaves room for every record of such short
// rules: each is answered exactly, not cut short. Past the record bound a question is cut short
// by it, whatever the size of the document.
TEST(VerdictSearchTest, SmallDocumentsAreSearchedToTheRecordBound) {
  constexpr WordIndex kP = 0, kQ = 1, kR = 2, kZ = 3;
  struct Case {
    const char* name;
    std::vector<Rule> statements;
    int ps;  // the question is (p ... p z) with this many p's
    Verdict verdict;
    bool cutShort;
    std::size_t records;
  };
  const Rule rToTheTen{kZ, kR, kR, kR, kR, kR, kR, kR, kR, kR, kR};
  const Case cases[] = {
      {"sometimes after 364,157 records",
       {Rule{kP, kQ}, Rule{kP, kR}, rToTheTen},
       10,
       Verdict::Sometimes,
       false,
       364'157},
      {"maybe after 590,490 records",
       {Rule{kP, kQ}, Rule{kP, kR}, Rule{kQ, kQ}},
       10,
       Verdict::Maybe,
       false,
       590'490},
      {"maybe after 1,948,617 records",
       {Rule{kP, kQ}, Rule{kP, kR}, Rule{kQ, kQ}},
       11,
       Verdict::Maybe,
       false,
       1'948'617},
      {"cut short at the record bound",
       {Rule{kP, kQ}, Rule{kP, kR}},
       12,
       Verdict::Maybe,
       true,
       kMaxRecordsPerQuestion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reasoner engine;
    for (const Rule& statement : c.statements) engine.Facts.Add(statement.Items);
    Rule question;
    question.Items.assign(static_cast<std::size_t>(c.ps), kP);
    question.Items.push_back(kZ);
    VerdictSearch search(engine.Facts, kZ + 1);
    const QuestionAnswer answer = search.Search(question);
    EXPECT_EQ(answer.Verdict, c.verdict);
    EXPECT_EQ(answer.CutShort, c.cutShort);
    EXPECT_EQ(answer.CutBy, c.cutShort ? SearchBound::RecordCount : SearchBound::None);
    EXPECT_EQ(search.RecordsSeen(), c.records);
    EXPECT_LE(search.WorkSpent(), kMaxWorkPerQuestion + kMaxExpandedRuleLength);
  }
}

// A search over rules of a thousand words is bounded by its work, not by its records: each record
// of such a rule costs a thousand times one of a rule of one word. The question below would
// otherwise look at two million records of rules of a thousand words.
TEST(VerdictSearchTest, LongRulesAreBoundedByTheirWork) {
  constexpr WordIndex kS = 0, kP = 1, kQ = 2, kR = 3, kZ = 4;
  Reasoner engine;
  std::vector<WordIndex> longStatement{kS};
  longStatement.insert(longStatement.end(), 1000, kP);
  engine.Facts.Add(longStatement);
  engine.Facts.Add(Rule{kP, kQ}.Items);
  engine.Facts.Add(Rule{kP, kR}.Items);
  VerdictSearch search(engine.Facts, kZ + 1);
  const QuestionAnswer answer = search.Search(Rule{kS, kZ});
  EXPECT_EQ(answer.Verdict, Verdict::Maybe);
  EXPECT_TRUE(answer.CutShort);
  EXPECT_EQ(answer.CutBy, SearchBound::RecordCount);
  EXPECT_LT(search.RecordsSeen(), kMaxRecordsPerQuestion / 10);
  EXPECT_GT(search.WorkSpent(), kMaxWorkPerQuestion);
  EXPECT_LE(search.WorkSpent(), kMaxWorkPerQuestion + 2 * kMaxExpandedRuleLength);
}

// A search looks at its cancel flag from within, not only between questions: once the flag is
// set it stops after a few thousand steps, where this question would look at millions of records
// before any bound it has here.
TEST(VerdictSearchTest, ACancelledSearchStopsFromWithin) {
  constexpr WordIndex kP = 0, kQ = 1, kR = 2, kZ = 3;
  Reasoner engine;
  engine.Facts.Add(Rule{kP, kQ}.Items);
  engine.Facts.Add(Rule{kP, kR}.Items);
  Rule question;
  question.Items.assign(20, kP);
  question.Items.push_back(kZ);
  const std::atomic<bool> cancel{true};
  VerdictSearch search(engine.Facts, kZ + 1, kMaxRecordsPerQuestion, std::size_t{1} << 40);
  search.SetCancel(&cancel);
  search.Search(question);
  EXPECT_LT(search.RecordsSeen(), 100'000u);
  EXPECT_LT(search.WorkSpent(), std::size_t{1} << 20);

  // The same search without the flag goes on to its record bound.
  VerdictSearch uncancelled(engine.Facts, kZ + 1, kMaxRecordsPerQuestion, std::size_t{1} << 40);
  uncancelled.Search(question);
  EXPECT_EQ(uncancelled.RecordsSeen(), kMaxRecordsPerQuestion);
}

// One search answers question after question with the state the last one left: a path of a
// hundred thousand rules, an index grown for them and then emptied or given back. Each answer,
// its records and the path of its explanation must be those of a search that starts afresh.
TEST(VerdictSearchTest, ASearchAfterADeepOneAnswersAsAFreshSearch) {
  constexpr WordIndex kChain = 100'000;  // c0 are c1 ... c99999 are c100000, and c100001 is alone
  Reasoner engine;
  for (WordIndex w = 0; w < kChain; ++w) engine.Facts.Add(Rule{w, w + 1}.Items);
  const StatementLayout layout(engine.Facts, kChain + 2);
  struct Case {
    const char* name;
    Rule question;
    Verdict verdict;
  };
  const Case cases[] = {
      {"down the whole chain", Rule{0, kChain}, Verdict::Yes},
      {"one step, after a deep search", Rule{kChain - 1, kChain}, Verdict::Yes},
      {"down the chain and back up", Rule{0, kChain + 1}, Verdict::Maybe},
      {"down the chain again, backwards", Rule{kChain, 0}, Verdict::Sometimes},
      {"nothing to rewrite", Rule{kChain + 1, kChain + 1}, Verdict::Maybe},
      {"down the chain after a short search", Rule{0, kChain}, Verdict::Yes},
  };
  VerdictSearch reused(layout);
  Explanation reusedPath;
  reused.SetExplanation(&reusedPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QuestionAnswer got = reused.Search(c.question);
    VerdictSearch fresh(layout);
    Explanation freshPath;
    fresh.SetExplanation(&freshPath);
    const QuestionAnswer expected = fresh.Search(c.question);
    EXPECT_EQ(VerdictWord(got.Verdict), VerdictWord(c.verdict));
    EXPECT_EQ(VerdictWord(expected.Verdict), VerdictWord(c.verdict));
    EXPECT_FALSE(got.CutShort);
    EXPECT_EQ(reused.RecordsSeen(), fresh.RecordsSeen());
    ASSERT_EQ(reusedPath.Steps.size(), freshPath.Steps.size());
    for (std::size_t k = 0; k < freshPath.Steps.size(); ++k) {
      const ExplanationStep& step = reusedPath.Steps[k];
      const ExplanationStep& expectedStep = freshPath.Steps[k];
      ASSERT_TRUE(step.Statement == expectedStep.Statement &&
                  step.Position == expectedStep.Position && step.Word == expectedStep.Word)
          << "step " << k;
    }
    EXPECT_EQ(reusedPath.DecidingStatement, freshPath.DecidingStatement);
  }
  // The path of the first answer is the chain itself: statement k rewrites word k at the front.
  reused.Search(cases[0].question);
  ASSERT_EQ(reusedPath.Steps.size(), static_cast<std::size_t>(kChain - 1));
  EXPECT_EQ(reusedPath.Steps[12345].Statement, 12345);
  EXPECT_EQ(reusedPath.Steps[12345].Position, 0u);
  EXPECT_EQ(reusedPath.Steps[12345].Word, 12345);
  EXPECT_EQ(reusedPath.DecidingStatement, kChain - 1);
}

TEST(VerdictSearchTest, SearchesAreIndependentOfEachOther) {
  // Rules remembered as searched belong to one question: a later question that reaches the
  // same rule still finds the marker below it.
  Reasoner engine;
  std::string report;
  engine.Run(std::string_view("cats are mammals.\r\nmammals are animals.\r\n"
                              "are cats birds?\r\nare cats animals?\r\nare mammals animals?\r\n"),
             report);
  EXPECT_EQ(report,
            "\n\nare cats birds? - maybe\n\nare cats animals? - yes\n\nare mammals animals? - yes");
}

}  // namespace

}  // namespace mirvak

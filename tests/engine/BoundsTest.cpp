// The bounds of a question's search, met through whole runs: a rule that grows past the length
// bound, a search past the record bound, and a hierarchy so deep that any recursion over it would
// overflow the stack.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "engine/Reasoner.h"
#include "engine/VerdictSearch.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using mirvak_test::Visible;

namespace {

struct RunResult {
  std::string report;
  std::vector<QuestionAnswer> answers;
};

RunResult RunText(const std::string& text) {
  Reasoner engine;
  RunResult result;
  engine.Run(text, result.report, &result.answers);
  return result;
}

TEST(Bounds, RuleLongerThanTheBoundCutsTheQuestionShort) {
  // "w are x w" rewrites w into (x w): every level is one word longer, and no statement ever
  // settles one of the rules.
  const RunResult result = RunText("w are x w. w?");
  EXPECT_EQ(Visible(result.report), "\\n w? - maybe");
  ASSERT_EQ(result.answers.size(), 1u);
  EXPECT_EQ(result.answers[0].Verdict, Verdict::Maybe);
  EXPECT_TRUE(result.answers[0].CutShort);
  EXPECT_EQ(result.answers[0].CutBy, SearchBound::RuleLength);
}

TEST(Bounds, OnlyTheQuestionThatMetABoundIsCutShort) {
  const RunResult result = RunText("w are x w. cats are animals. w? are cats animals?");
  EXPECT_EQ(Visible(result.report), "\\n w? - maybe\\n are cats animals? - yes");
  ASSERT_EQ(result.answers.size(), 2u);
  EXPECT_TRUE(result.answers[0].CutShort);
  EXPECT_FALSE(result.answers[1].CutShort);
  EXPECT_EQ(result.answers[1].CutBy, SearchBound::None);
  EXPECT_EQ(result.answers[1].Verdict, Verdict::Yes);
}

// "p are q. p are r." and a question of twenty p's and z: every p can become q or r on its own,
// so the search meets millions of distinct two-way choices, all twenty-one words long, and no
// statement ever settles a rule that ends with z. Neither a cycle nor the length bound stops it.
std::string ChoicesText(int words) {
  std::string text = "p are q. p are r.\r\nare";
  for (int i = 0; i < words; ++i) text += " p";
  return text + " z?";
}

TEST(Bounds, SearchPastTheRecordBoundAnswersMaybe) {
  const RunResult result = RunText(ChoicesText(20));
  EXPECT_EQ(Visible(result.report), "\\n\\nare p p p p p p p p p p p p p p p p p p p p z? - maybe");
  ASSERT_EQ(result.answers.size(), 1u);
  EXPECT_EQ(result.answers[0].Verdict, Verdict::Maybe);
  EXPECT_TRUE(result.answers[0].CutShort);
  EXPECT_EQ(result.answers[0].CutBy, SearchBound::RecordCount);
}

TEST(Bounds, ExpandStopsAtTheRecordLimit) {
  Reasoner engine;
  mirvak_test::AddStatements(engine, {"p q", "p r"});
  ExpandBounds bounds;
  const RuleList expansion = engine.Expand(
      mirvak_test::MakeRule(engine, "p p p p p p p p p p p p p p p p p p p p z"), &bounds, 100'000);
  EXPECT_TRUE(bounds.RecordLimit);
  EXPECT_FALSE(bounds.RuleTooLong);
  std::size_t steps = 0;
  for (const auto& entry : expansion) {
    if (dynamic_cast<const HierarchyStepMarker*>(entry.get()) != nullptr) ++steps;
  }
  EXPECT_EQ(steps, 100'000u) << "records made up to the limit";
  EXPECT_EQ(expansion.size(), 2 * steps) << "every record is a rule and its step";
}

// c0 are c1. c1 are c2. ... c999999 are c1000000. The question about the ends is answered yes
// after a million levels of rewriting, with no recursion that could overflow the stack.
TEST(Bounds, MillionStatementChainIsAnsweredWithoutOverflow) {
  const int kStatements = 1'000'000;
  std::string text;
  text.reserve(static_cast<std::size_t>(kStatements) * 24);
  for (int i = 0; i < kStatements; ++i) {
    text += 'c';
    text += std::to_string(i);
    text += " are c";
    text += std::to_string(i + 1);
    text += ". ";
  }
  text += "are c0 c" + std::to_string(kStatements) + "?";
  const RunResult result = RunText(text);
  EXPECT_EQ(result.report, "\n are c0 c1000000? - yes");
  ASSERT_EQ(result.answers.size(), 1u);
  EXPECT_FALSE(result.answers[0].CutShort);
}

// x0 are x1. ... x299999 are x300000. x300000 are z z ... z. The question (x0 z ... z) of 251
// words is rewritten down the chain one record at a time: 300,001 records of 251 words, well inside
// both bounds, so the search must reach the last statement and answer yes.
TEST(Bounds, LongRulesDownADeepChainStayWithinTheBounds) {
  const int kStatements = 300'000;
  std::string fillers;
  for (int i = 0; i < 250; ++i) fillers += " z";
  std::string text;
  for (int i = 0; i < kStatements; ++i) {
    text.append("x").append(std::to_string(i)).append(" are x");
    text.append(std::to_string(i + 1)).append(". ");
  }
  text.append("x").append(std::to_string(kStatements)).append(" are").append(fillers);
  text.append(".\r\nare x0").append(fillers).append("?");
  const RunResult result = RunText(text);
  ASSERT_EQ(result.answers.size(), 1u);
  EXPECT_EQ(VerdictWord(result.answers[0].Verdict), "yes");
  EXPECT_FALSE(result.answers[0].CutShort);
  EXPECT_EQ(result.report.substr(result.report.size() - 7), "? - yes") << "the report line";
}

}  // namespace

TEST(RunControl, ProgressCountsEveryQuestionAndTheEnd) {
  Reasoner engine;
  std::vector<std::pair<std::size_t, std::size_t>> calls;
  RunControl control;
  control.Progress = [&](std::size_t index, std::size_t total) {
    calls.emplace_back(index, total);
  };
  std::string report;
  EXPECT_TRUE(engine.Run(std::string_view("cats are animals. are cats animals? dogs?"), report,
                         nullptr, &control));
  const std::vector<std::pair<std::size_t, std::size_t>> expected = {{0, 2}, {1, 2}, {2, 2}};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(Visible(report), "\\n are cats animals? - yes\\n dogs? - maybe");
}

// A run stopped while its first question is searched hands on no answer and writes no line. That
// the search itself looks at the flag, and does not run on to its bounds, is checked on the
// search (VerdictSearchTest.ACancelledSearchStopsFromWithin): a run shows no difference but time.
TEST(RunControl, CancelDuringTheFirstQuestionHandsOnNoAnswer) {
  // "x are x x" lets x grow without end; the flag is set once the first question is under way.
  Reasoner engine;
  std::atomic<bool> cancel{false};
  RunControl control;
  control.Cancel = &cancel;
  control.Progress = [&](std::size_t index, std::size_t) {
    if (index == 0) cancel = true;
  };
  std::string report;
  std::vector<QuestionAnswer> answers;
  EXPECT_FALSE(
      engine.Run(std::string_view("x are x x. are x z? are x y?"), report, &answers, &control));
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(report, "");
}

// A document with every kind of answer: yes, sometimes and maybe through a hierarchy, questions
// asked twice, an empty question, and questions cut short by a growing statement.
std::string MixedDocument() {
  std::string text = "x are x x.\r\n";
  for (int i = 0; i < 60; ++i) {
    text.append("c").append(std::to_string(i)).append(" are c");
    text.append(std::to_string(i + 1)).append(".\r\n");
  }
  for (int i = 0; i < 60; i += 3) {
    const std::string c = std::string("c").append(std::to_string(i));
    text.append("are ").append(c).append(" c60? are c60 ").append(c).append("? are ");
    text.append(c).append(" d? are x z").append(std::to_string(i % 7)).append("? is a?\r\n");
  }
  return text;
}

TEST(RunControl, AnswersAreTheSameOnEveryNumberOfThreads) {
  const std::string text = MixedDocument();
  Reasoner single;
  std::string expectedReport;
  std::vector<QuestionAnswer> expected;
  RunControl one;
  one.Jobs = 1;
  ASSERT_TRUE(single.Run(text, expectedReport, &expected, &one));
  ASSERT_EQ(expected.size(), 100u);
  std::size_t cut = 0;
  std::size_t verdicts[3] = {0, 0, 0};
  for (const QuestionAnswer& answer : expected) {
    cut += answer.CutShort ? 1 : 0;
    ++verdicts[static_cast<int>(answer.Verdict)];
  }
  EXPECT_EQ(cut, 20u);
  EXPECT_GT(verdicts[static_cast<int>(Verdict::Yes)], 0u);
  EXPECT_GT(verdicts[static_cast<int>(Verdict::Sometimes)], 0u);

  for (const unsigned jobs : {2u, 3u, 8u, 0u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    Reasoner engine;
    std::string report;
    std::vector<QuestionAnswer> answers;
    std::vector<std::size_t> progress;
    RunControl control;
    control.Jobs = jobs;
    control.Progress = [&](std::size_t index, std::size_t) { progress.push_back(index); };
    ASSERT_TRUE(engine.Run(text, report, &answers, &control));
    EXPECT_EQ(report, expectedReport);
    ASSERT_EQ(answers.size(), expected.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ(answers[i].Verdict, expected[i].Verdict) << "question " << i;
      EXPECT_EQ(answers[i].CutShort, expected[i].CutShort) << "question " << i;
    }
    ASSERT_EQ(progress.size(), 101u) << "once per question and once at the end";
    for (std::size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], i);
  }
}

// The run's budget is charged the work of each distinct rule's search in the order of the rules'
// first questions: the rule that passes it keeps its answer, and every rule after it is answered
// maybe, cut short by the budget, unsearched. Where that falls depends on the work alone, so it
// is the same for every number of threads; the oracle charges searches made one at a time.
TEST(RunControl, TheBudgetFallsOnTheSameQuestionForEveryNumberOfThreads) {
  const std::string text = MixedDocument();
  Reasoner reference;
  std::vector<QuestionAnswer> unbounded;
  RunControl noBudget;
  noBudget.Jobs = 1;
  noBudget.Budget = kNoRunBudget;
  std::string report;
  ASSERT_TRUE(reference.Run(text, report, &unbounded, &noBudget));
  // Each distinct rule's work, searched alone.
  const StatementLayout layout(reference.Facts, reference.Words.Count());
  std::vector<std::uint64_t> work;
  for (std::size_t r = 0; r < reference.Questions.RuleCount(); ++r) {
    VerdictSearch search(layout);
    const std::span<const WordIndex> words = reference.Questions.RuleWords(r);
    search.Search(Rule(std::vector<WordIndex>(words.begin(), words.end())));
    work.push_back(search.WorkSpent());
  }
  std::uint64_t total = 0;
  for (const std::uint64_t w : work) total += w;

  for (const std::uint64_t budget : {std::uint64_t{1}, total / 3, total / 2, total - 1, total}) {
    // The first rule that the budget leaves unsearched.
    std::size_t firstUnsearched = work.size();
    std::uint64_t spent = 0;
    for (std::size_t r = 0; r < work.size(); ++r) {
      if (spent >= budget) {
        firstUnsearched = r;
        break;
      }
      spent += work[r];
    }
    for (const unsigned jobs : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE("budget " + std::to_string(budget) + ", jobs " + std::to_string(jobs));
      Reasoner engine;
      std::vector<QuestionAnswer> answers;
      std::string ignored;
      RunControl control;
      control.Jobs = jobs;
      control.Budget = budget;
      ASSERT_TRUE(engine.Run(text, ignored, &answers, &control));
      ASSERT_EQ(answers.size(), unbounded.size());
      for (std::size_t q = 0; q < answers.size(); ++q) {
        const bool unsearched = engine.Questions.RuleOf(q) >= firstUnsearched;
        const QuestionAnswer expected = unsearched ? kBudgetSpentAnswer : unbounded[q];
        EXPECT_EQ(answers[q].Verdict, expected.Verdict) << "question " << q;
        EXPECT_EQ(answers[q].CutShort, expected.CutShort) << "question " << q;
        EXPECT_EQ(answers[q].CutBy, expected.CutBy) << "question " << q;
      }
    }
  }
}

TEST(RunControl, CancelStopsEveryNumberOfThreads) {
  for (const unsigned jobs : {1u, 2u, 4u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    Reasoner engine;
    std::atomic<bool> cancel{false};
    RunControl control;
    control.Jobs = jobs;
    control.Cancel = &cancel;
    // The first question is answered; the stop comes before the second.
    control.Progress = [&](std::size_t index, std::size_t) {
      if (index == 1) cancel = true;
    };
    std::string report;
    std::vector<QuestionAnswer> answers;
    EXPECT_FALSE(engine.Run(std::string_view("cats are animals. are cats animals? are x y? x?"),
                            report, &answers, &control));
    EXPECT_EQ(Visible(report), "\\n are cats animals? - yes");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Verdict, Verdict::Yes);
  }
}

}  // namespace mirvak

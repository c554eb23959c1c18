// Explanations as the user reads them: each named statement described once by its line and its
// trimmed sentence, and an answer spelt out whole, with the rule of every step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/AnswerExplanation.h"
#include "document/LineList.h"
#include "document/RunCommand.h"
#include "engine/Explanation.h"
#include "engine/Reasoner.h"

namespace mirvak {

namespace {

// Puts the words in parentheses with single spaces, as in "(cats animals)"; a rule without words
// gives "()".
std::string RuleText(const std::vector<std::string_view>& rule) {
  std::string out = "(";
  for (std::size_t i = 0; i < rule.size(); ++i) {
    if (i > 0) out += ' ';
    out += rule[i];
  }
  return out + ')';
}

std::string StatementText(const ExplainedRun& run, std::size_t statement) {
  // An index outside the run's statements makes at() throw, which fails the test instead of
  // reading past the end.
  const ExplainedStatement& described = run.Statements.at(statement);
  return std::to_string(described.Line) + " \"" + described.Sentence + "\"";
}

// "(cats animals) > 1 "cats are mammals." cats@0 (mammals animals) = 2 "mammals are animals."
// states", or "= none", or "cut <bound>".
std::string Render(const ExplainedRun& run, const AnswerExplanation& answer) {
  std::string out = RuleText(answer.Rule);
  for (const ExplainedStep& step : answer.Steps) {
    out += " > " + StatementText(run, step.Statement) + " " + std::string(step.Word) + "@" +
           std::to_string(step.Position) + " " + RuleText(step.Rule);
  }
  // Decided is looked at first, so a bound shows up only in an answer that no statement decided.
  if (answer.Decided) {
    out += " = " + StatementText(run, answer.DecidedBy) + " " + std::string(DecisionText(answer.How));
  } else if (answer.CutShortBy != SearchBound::None) {
    out += " cut " + std::string(BoundText(answer.CutShortBy));
  } else {
    out += " = none";
  }
  return out;
}

// Runs the document in one job with explanations switched on. The caller owns the engine and the
// lines and keeps both alive while it renders the result, whose rules are made of string views.
ExplainedRun RunExplained(Reasoner& engine, TextLineList& lines) {
  std::vector<Explanation> explanations;
  RunControl control;
  control.Jobs = 1;
  control.Explanations = &explanations;
  return RunCommand(engine, lines, &control).Explanations;
}

TEST(AnswerExplanation, DescribesEachAnswerWithItsStatementsAndRules) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> answers;  // one per question
    std::size_t statements;            // described, each once
  };
  const Case kCases[] = {
      {"two levels, the sentence trimmed and as written",
       {"  Cats are mammals.  ", "mammals are animals.", "are cats animals?"},
       {"(cats animals) > 1 \"Cats are mammals.\" cats@0 (mammals animals) = 2 \"mammals are "
        "animals.\" states"},
       2},
      {"a statement no explanation names is left out",
       {"dogs are pets.", "cats are mammals.", "mammals are animals.", "are animals cats?"},
       {"(animals cats) > 2 \"cats are mammals.\" cats@1 (animals mammals) = 3 \"mammals are "
        "animals.\" states backwards"},
       2},
      {"statements named by two answers are described once",
       {"cats are mammals. mammals are animals.", "are cats animals? are animals cats?"},
       {"(cats animals) > 1 \"cats are mammals.\" cats@0 (mammals animals) = 1 \"mammals are "
        "animals.\" states",
        "(animals cats) > 1 \"cats are mammals.\" cats@1 (animals mammals) = 1 \"mammals are "
        "animals.\" states backwards"},
       2},
      {"one-word and empty statements",
       {"cats.", "are cats dogs?", "is a.", "are dogs fish?"},
       {"(cats dogs) = 1 \"cats.\" settles every rule starting with its word",
        "(dogs fish) = 3 \"is a.\" settles every rule"},
       2},
      {"no statement decides", {"cats are animals.", "are dogs fish?"}, {"(dogs fish) = none"}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case keeps the statements of one case out of the next.
    Reasoner engine;
    TextLineList lines(c.lines);
    const ExplainedRun run = RunExplained(engine, lines);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(run.Answers.size(), c.answers.size());
    for (std::size_t q = 0; q < c.answers.size(); ++q) {
      EXPECT_EQ(Render(run, run.Describe(q)), c.answers[q]) << "question " << q;
    }
    EXPECT_EQ(run.Statements.size(), c.statements);
  }
}

// The question starts as (x z); replacing the first x gives (x x z), then (x x x z), and so on, so
// no statement ever decides it and only the length bound ends the search.
TEST(AnswerExplanation, ChainCutShortEndsAtTheRuleItReached) {
  // "x are x x" makes every rule one word longer, until one is too long to expand.
  Reasoner engine;
  TextLineList lines({"x are x x.", "are x z?"});
  const ExplainedRun run = RunExplained(engine, lines);
  ASSERT_EQ(run.Answers.size(), 1u);
  const AnswerExplanation answer = run.Describe(0);
  EXPECT_FALSE(answer.Decided);
  EXPECT_EQ(answer.CutShortBy, SearchBound::RuleLength);
  ASSERT_FALSE(answer.Steps.empty());
  EXPECT_EQ(RuleText(answer.Steps.front().Rule), "(x x z)");
  // The bound is on rules that get expanded, so the last step shows the first rule beyond it, one
  // word longer than the limit.
  EXPECT_EQ(answer.Steps.back().Rule.size(), kMaxExpandedRuleLength + 1);
  // Every step uses the same statement, yet it is described once.
  EXPECT_EQ(run.Statements.size(), 1u);
}

}  // namespace

}  // namespace mirvak

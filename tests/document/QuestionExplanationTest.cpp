// One question's explanation after a run: the same chain, the same deciding statement and the same
// answer as the run gives when it is asked for every explanation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/LineList.h"
#include "document/QuestionExplanation.h"
#include "document/RunCommand.h"
#include "engine/Explanation.h"
#include "engine/Reasoner.h"

namespace mirvak {

namespace {

// Every fact of an explanation, statements by their line and sentence.
std::string Render(const ExplainedRun& run, const AnswerExplanation& explanation) {
  // Each word is followed by a space, so the words "a" and "b" come out as "(a b )" and an empty
  // rule as "()".
  const auto rule = [](const std::vector<std::string_view>& words) {
    std::string out = "(";
    for (std::string_view word : words) out += std::string(word) + " ";
    return out + ")";
  };
  // The index is looked up in the run it came from. Two runs may number their statements
  // differently, so the text shows line and sentence and leaves the index out.
  const auto statement = [&](std::size_t index) {
    const ExplainedStatement& s = run.Statements[index];
    return std::to_string(s.Line) + " \"" + s.Sentence + "\"";
  };
  std::string out = rule(explanation.Rule);
  for (const ExplainedStep& step : explanation.Steps) {
    out += '\n';
    out += statement(step.Statement) + " at " + std::to_string(step.Position) + " " +
           std::string(step.Word) + " -> " + rule(step.Rule);
  }
  // DecidedBy is used as an index only when Decided is set; an undecided explanation goes straight
  // to the bound that cut it short.
  if (explanation.Decided) {
    out += '\n';
    out += statement(explanation.DecidedBy) + " " + std::string(DecisionText(explanation.How));
  }
  out += "\ncut short by: ";
  out += BoundText(explanation.CutShortBy);
  return out;
}

TEST(QuestionExplanation, SameAsTheRunsExplanation) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {"a chain", {"cats are mammals.", "mammals are animals.", "are cats animals?"}},
      {"backwards and maybe",
       {"cats are animals.", "are animals cats?", "  are cats birds?", "are cats animals?"}},
      {"one word and no content words", {"tom.", "is tom a cat?", "cats are pets. is a.", "x y?"}},
      {"a cycle", {"a are b.", "b are a.", "are a c?", "are b a?"}},
      {"cut short", {"w are x w.", "cats are animals.", "w?", "are cats animals?", "w?"}},
      {"old answers below the marker",
       {"cats are animals.", "are cats animals?", std::string(kAnswersMarker), "old - yes"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reasoner engine;
    TextLineList lines;
    lines = TextLineList(c.lines);
    std::vector<Explanation> explanations;
    RunControl control;
    control.Jobs = 1;
    control.Explanations = &explanations;
    // The run rewrites the lines, so any old answers are replaced below the marker before the text
    // is read again for the explainer.
    const RunSummary summary = RunCommand(engine, lines, &control);
    ASSERT_EQ(summary.Explanations.Answers.size(), summary.Outcomes.size());

    // The explainer gets the engine as the run left it and the text with the marker and the new
    // answers in it. It must still find the same questions, in the same numbering, as the run did.
    QuestionExplainer explainer(engine, lines.ReadText());
    // Asked in another order than the run's, as a caret moves.
    for (std::size_t q = summary.Outcomes.size(); q-- > 0;) {
      // The unsigned index is tested before it is lowered, so three questions are visited as 2, 1,
      // 0 and the loop ends without wrapping around.
      SCOPED_TRACE("question " + std::to_string(q + 1));
      QuestionAnswer answer;
      const ExplainedRun one = explainer.Explain(q, &answer);
      // A single question gives a run with one answer, which is therefore described at index 0,
      // while the full run describes the same question at index q.
      ASSERT_EQ(one.Answers.size(), 1u);
      EXPECT_EQ(Render(one, one.Describe(0)),
                Render(summary.Explanations, summary.Explanations.Describe(q)));
      // The verdict and the cut-short flag come back through the second argument, apart from the
      // explanation, so they are compared on their own.
      EXPECT_EQ(answer.Verdict, summary.Outcomes[q].Answer.Verdict);
      EXPECT_EQ(answer.CutShort, summary.Outcomes[q].Answer.CutShort);
    }
  }
}

}  // namespace

}  // namespace mirvak

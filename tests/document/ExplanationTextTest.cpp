// The one wording of explanations: mirvak's indented lines, the window's rows and plain sentence,
// and the reason a question was cut short, in plain and in rich text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/ExplanationText.h"
#include "document/RunCommand.h"
#include "engine/Reasoner.h"
#include "tests/base/BaseTestSupport.h"

namespace mirvak {
namespace {

using mirvak_test::Visible;

// The rule that "are x z?" reaches: "x are x x" makes x two words at each step, until the rule is
// one word longer than the longest a search expands.
std::string ReachedRule() {
  std::string rule = "(";
  for (std::size_t i = 0; i < kMaxExpandedRuleLength; ++i) rule += "x, ";
  return rule + "z)";
}

// A run of three questions: one answered yes by two statements, one cut short by its rule length
// bound, and one that the run's small work budget leaves unsearched.
class ExplanationText : public ::testing::Test {
 protected:
  void SetUp() override {
    TextLineList lines({"cats are mammals.", "mammals are animals.", "x are x x.",
                        "are cats animals?", "are x z?", "are cats x?"});
    RunControl control;
    control.Jobs = 1;
    control.Budget = 200;
    control.Explanations = &explanations_;
    summary_ = RunCommand(engine_, lines, &control);
    ASSERT_EQ(summary_.Outcomes.size(), 3u);
  }

  const QuestionOutcome& Outcome(std::size_t q) const { return summary_.Outcomes[q]; }

  std::string Rows(std::size_t q, std::size_t maxSteps) const {
    std::string out;
    for (const ExplanationRow& row :
         ExplanationRows(Outcome(q), summary_.Explanations, q, maxSteps)) {
      out += std::to_string(row.Line) + ": " + row.Text + "\n";
    }
    return out;
  }

  Reasoner engine_;
  std::vector<Explanation> explanations_;
  RunSummary summary_;
};

TEST_F(ExplanationText, TheLinesThatMirvakPrints) {
  std::string out;
  AppendExplanation(out, summary_.Explanations, 0, "\r\n");
  EXPECT_EQ(Visible(out), Visible("    rule: (cats, animals)\r\n"
                                  "    line 1 \"cats are mammals.\" rewrites cats at position 0: "
                                  "(mammals, animals)\r\n"
                                  "    line 2 \"mammals are animals.\" states it\r\n"));
  out.clear();
  AppendExplanation(out, summary_.Explanations, 2);
  EXPECT_EQ(Visible(out), Visible("    rule: (cats, x)\n"
                                  "    no statement decides it; the run's work budget was spent "
                                  "before its search\n"));
  out.clear();
  AppendExplanation(out, summary_.Explanations, 1);
  EXPECT_TRUE(
      out.ends_with("    no statement decides it; the search was cut short by its rule "
                    "length bound at " +
                    ReachedRule() + "\n"))
      << out.substr(out.rfind("    no statement"));
}

TEST_F(ExplanationText, TheRowsAndTheSentenceThatTheWindowShows) {
  EXPECT_EQ(Rows(0, 10),
            "4: line 4 \u201Care cats animals?\u201D is answered yes\n"
            "0: its rule: (cats, animals)\n"
            "1: line 1 \u201Ccats are mammals.\u201D rewrites cats at position 0: (mammals, "
            "animals)\n"
            "2: line 2 \u201Cmammals are animals.\u201D states it\n");
  EXPECT_EQ(Rows(2, 10),
            "6: line 6 \u201Care cats x?\u201D is answered maybe\n"
            "0: its rule: (cats, x)\n"
            "0: no statement decides it: the run's work budget was spent before its search\n");
  const std::string cutShort = Rows(1, 2);
  EXPECT_TRUE(
      cutShort.ends_with("0: no statement decides it: the search was cut short by its "
                         "rule length bound at " +
                         ReachedRule() + "\n"))
      << cutShort;

  struct Case {
    std::size_t q;
    const char* sentence;
  };
  const Case kCases[] = {
      {0, "cats are mammals (line 1), and mammals are animals (line 2), so: yes"},
      {1, "x are x x (line 3), but the search was cut short, so: maybe"},
      {2, "the run's work budget was spent before its search, so: maybe"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.q);
    EXPECT_EQ(PlainExplanation(Outcome(c.q), summary_.Explanations, c.q, 8), c.sentence);
  }
}

TEST_F(ExplanationText, WhyAQuestionWasCutShort) {
  struct Case {
    std::size_t q;
    ExplanationForm form;
    const char* reason;
  };
  const Case kCases[] = {
      {1, ExplanationForm::PlainText,
       "the search for question 2 (\"are x z?\") was cut short by its rule length bound"},
      {1, ExplanationForm::RichText,
       "the search for question 2 \u201Care x z?\u201D was cut short by its rule length bound"},
      {2, ExplanationForm::PlainText,
       "question 3 (\"are cats x?\") was not searched: the run's work budget was spent"},
      {2, ExplanationForm::RichText,
       "question 3 \u201Care cats x?\u201D was not searched: the run's work budget was spent"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(CutShortReason(Outcome(c.q), c.form), c.reason);
  }
}

}  // namespace
}  // namespace mirvak

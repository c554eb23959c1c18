// The knowledge base across runs (Clear, Words outliving runs) and the run cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Reasoner.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using namespace std::string_view_literals;
using mirvak_test::kMarker;
using mirvak_test::RenderList;
using mirvak_test::RenderQuestionTexts;
using mirvak_test::RenderWords;
using mirvak_test::Visible;

namespace {

// Everything a run leaves behind, in one string, so two engines can be compared at once.
std::string RenderState(const Reasoner& engine) {
  // QuestionOffsets is not part of this string, so a test that cares about it has to compare it
  // separately, as LinesAndTheirTextGiveTheSameResult does. Words comes first, which the text
  // replacement in the repeated-run test relies on.
  return "Words: " + RenderWords(engine) + "\nFacts: " + RenderList(engine, engine.Facts) +
         "\nQuestions: " + RenderList(engine, engine.Questions) +
         "\nQuestionTexts: " + RenderQuestionTexts(engine);
}

// Each answer ends in a space, the last one too, so an expected string needs the trailing blank.
// The cut-short mark makes two answers with the same verdict but a different CutShort render
// differently.
std::string RenderAnswers(const std::vector<QuestionAnswer>& answers) {
  std::string out;
  for (const QuestionAnswer& answer : answers) {
    out += std::string(VerdictWord(answer.Verdict));
    if (answer.CutShort) out += "(cut short)";
    out += ' ';
  }
  return out;
}

TEST(KnowledgeBase, NewEngineIsEmptyAndClearChangesNothing) {
  Reasoner engine;
  EXPECT_TRUE(engine.Facts.empty());
  EXPECT_TRUE(engine.Questions.empty());
  EXPECT_TRUE(engine.QuestionTexts.empty());
  EXPECT_EQ(engine.Words.Count(), 0);
  engine.Clear();
  EXPECT_TRUE(engine.Facts.empty());
  EXPECT_TRUE(engine.Questions.empty());
  EXPECT_TRUE(engine.QuestionTexts.empty());
  EXPECT_EQ(engine.Words.Count(), 0);
}

TEST(KnowledgeBase, ClearEmptiesTheRunButKeepsWords) {
  Reasoner engine;
  std::string report;
  // "is a." and "is the?" still count as a statement and a question, which gives two of each.
  // Asserting the sizes before Clear keeps the emptiness checks below from passing on a run that
  // stored nothing.
  engine.Run("cats are animals. is a. are cats animals? is the?"sv, report);
  ASSERT_EQ(engine.Facts.size(), 2u);
  ASSERT_EQ(engine.Questions.size(), 2u);
  const std::string wordsBefore = RenderWords(engine);

  engine.Clear();
  EXPECT_TRUE(engine.Facts.empty());
  EXPECT_TRUE(engine.Questions.empty());
  EXPECT_TRUE(engine.QuestionTexts.empty());
  EXPECT_TRUE(engine.QuestionOffsets.empty());
  EXPECT_EQ(RenderWords(engine), wordsBefore);
}

TEST(KnowledgeBase, AWordReadAgainInALaterRunGetsItsOldIndex) {
  Reasoner engine;
  std::string report;
  engine.Run("cats are animals."sv, report);
  const WordIndex cats = engine.Words.IndexOf("cats");
  // Index 0 is already taken by "?", so the first word read gets 1.
  ASSERT_EQ(cats, 1);
  engine.Run("dogs are CATS."sv, report);
  // The second run adds its own "?" at index 4 before dogs gets 5, while "CATS" matches the
  // existing cats regardless of case.
  EXPECT_EQ(RenderWords(engine), "?|cats|are|animals|?|dogs");
  ASSERT_EQ(engine.Facts.size(), 1u);
  const std::span<const WordIndex> statement = engine.Facts[0].Items;
  // "are" has index 2 in Words but does not appear among the statement's items.
  EXPECT_EQ(std::vector<WordIndex>(statement.begin(), statement.end()),
            (std::vector<WordIndex>{5, cats}));
}

TEST(RunCycle, SameLinesTwiceGiveTheSameRunAndOneMoreQuestionMark) {
  const std::vector<std::string> lines{"Cats are animals.", "are cats animals?",
                                       std::string(kMarker)};
  Reasoner engine;
  std::string report;
  engine.Run(lines, report);
  const std::string firstState = RenderState(engine);
  const std::string firstReport = report;
  EXPECT_EQ(RenderWords(engine), "?|cats|are|animals");
  // One line feed starts the answer; the other is the line break between the two lines, which
  // belongs to the question's text. The carriage return of that break does not reach the report.
  EXPECT_EQ(firstReport, "\n\nare cats animals? - yes");

  engine.Run(lines, report);
  EXPECT_EQ(report, firstReport + firstReport) << "the second run appends the same lines";
  EXPECT_EQ(RenderWords(engine), "?|cats|are|animals|?");
  // "?" now stands at 0 and at 4, and the lookup gives the lower index.
  EXPECT_EQ(engine.Words.IndexOf("?"), 0);
  // Apart from the new "?", the state is the same as after the first run.
  EXPECT_EQ(RenderState(engine), [&] {
    std::string state = firstState;
    // 18 is the length of "?|cats|are|animals". Only this first occurrence, the Words part, is
    // changed, so the facts and questions must match the first run exactly.
    state.replace(state.find("?|cats|are|animals"), 18, "?|cats|are|animals|?");
    return state;
  }());
  ASSERT_EQ(engine.Questions.size(), 1u);
  EXPECT_TRUE(std::ranges::equal(engine.QuestionTexts[0].Rule, engine.Questions[0].Items));
}

TEST(RunCycle, ReportIsOnlyAppendedTo) {
  struct Case {
    const char* name;
    std::string_view text;
    const char* reportBefore;
    const char* reportAfter;
  };
  // In the second case the blank after "cats." belongs to the question, so a line feed and then "
  // cats? - yes" are appended to "earlier\n".
  const Case kCases[] = {
      {"no question leaves the report", "cats are animals.\r\n--------answers---------"sv,
       "earlier", "earlier"},
      {"text before the answers stays in front", "cats. cats?"sv, "earlier\n",
       "earlier\n\n cats? - yes"},
      {"text without any delimiter gives no sentence", "cats are animals"sv, "x", "x"},
      {"empty text", ""sv, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reasoner engine;
    std::string report = c.reportBefore;
    engine.Run(c.text, report);
    EXPECT_EQ(Visible(report), Visible(c.reportAfter));
  }
}

TEST(RunCycle, TextWithoutDelimiterLeavesTheKnowledgeBaseEmpty) {
  Reasoner engine;
  std::string report;
  engine.Run("cats are animals. are cats animals?"sv, report);
  // Run only appends, so without this the answer from the first run would still be there at the
  // final report check.
  report.clear();
  engine.Run(std::vector<std::string>{"dogs are animals"}, report);
  EXPECT_TRUE(engine.Facts.empty());
  EXPECT_TRUE(engine.Questions.empty());
  EXPECT_TRUE(engine.QuestionTexts.empty());
  EXPECT_EQ(report, "");
  EXPECT_EQ(engine.Words.IndexOf("dogs"), -1) << "words after the last delimiter are not read";
}

// Run over lines joins them by CR LF with no break after the last line, exactly as Run over that
// text; the two must leave the same state, report and answers.
TEST(RunCycle, LinesAndTheirTextGiveTheSameResult) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  // No lines and one empty line both join to an empty text. The strings with a NUL pass their
  // length of 6 explicitly, since construction from the bare literal would stop at "ca".
  const Case kCases[] = {
      {"no lines", {}},
      {"one empty line", {""}},
      {"question without a line break after it", {"cats.", "cats?"}},
      {"statement and question with marker",
       {"cats are animals.", "are cats animals?", std::string(kMarker)}},
      {"last line without delimiter", {"cats are animals.", "are cats animals"}},
      {"empty last line", {"cats are animals.", "are animals cats?", ""}},
      {"several answers",
       {"cats are pets.", "animals are pets.", "cats are animals.",
        "are cats animals? are dogs animals?", std::string(kMarker)}},
      {"line with a NUL", {std::string("ca\0ts.", 6), std::string("ca\0ts?", 6)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Words survive a run, so a shared engine would hold a second "?" after the other run and the
    // states would differ.
    Reasoner overLines;
    Reasoner overText;
    // If just one of the overloads overwrote the report instead of appending, its "R" would be
    // lost and the comparison would fail.
    std::string reportLines = "R";
    std::string reportText = "R";
    std::vector<QuestionAnswer> answersLines;
    std::vector<QuestionAnswer> answersText;
    overLines.Run(c.lines, reportLines, &answersLines);
    overText.Run(JoinLinesCrLf(c.lines), reportText, &answersText);
    EXPECT_EQ(Visible(reportLines), Visible(reportText));
    EXPECT_EQ(RenderState(overLines), RenderState(overText));
    EXPECT_EQ(RenderAnswers(answersLines), RenderAnswers(answersText));
    EXPECT_EQ(overLines.QuestionOffsets, overText.QuestionOffsets);
  }
}

TEST(RunCycle, AnswersListOneEntryPerQuestion) {
  Reasoner engine;
  std::string report;
  std::vector<QuestionAnswer> answers;
  // The statement gives cats before animals: the same order is yes, the reverse is sometimes, and
  // dogs, found in no statement, gives maybe.
  engine.Run("cats are animals. are cats animals? are animals cats? are dogs animals?"sv, report,
             &answers);
  EXPECT_EQ(RenderAnswers(answers), "yes sometimes maybe ");
}

TEST(RunCycle, VerdictWords) {
  // RenderAnswers compares verdicts through these words, so they must stay distinct or a wrong
  // verdict could go unnoticed.
  EXPECT_EQ(VerdictWord(Verdict::Yes), "yes");
  EXPECT_EQ(VerdictWord(Verdict::Sometimes), "sometimes");
  EXPECT_EQ(VerdictWord(Verdict::Maybe), "maybe");
}

}  // namespace

}  // namespace mirvak

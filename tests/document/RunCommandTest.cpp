// The run command over a list of lines: the old answers go, one marker line and the new answers
// come below the user's lines, and the vocabulary grows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/LineList.h"
#include "document/RunCommand.h"
#include "engine/Mirvak2.h"
#include "tests/document/DocumentTestSupport.h"

using mirvak_test::RenderLines;

namespace {

const std::string kMarkerLine(kAnswersMarker);

TEST(RunCommand, DocumentAfterARun) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
  };
  const Case kCases[] = {
      {"two lines, no marker",
       {"tom is a cat.", "is tom a cat?"},
       {"tom is a cat.", "is tom a cat?", kMarkerLine, "", "is tom a cat? - yes"}},
      {"one line: the answer keeps the space before the question",
       {"tom is a cat. is tom a cat?"},
       {"tom is a cat. is tom a cat?", kMarkerLine, " is tom a cat? - yes"}},
      {"empty last line stays above the marker",
       {"cats are animals.", "are cats animals?", ""},
       {"cats are animals.", "are cats animals?", "", kMarkerLine, "", "are cats animals? - yes"}},
      {"lines below the marker are removed unread",
       {"are cats animals?", kMarkerLine, "old answer", "cats are animals."},
       {"are cats animals?", kMarkerLine, "are cats animals? - maybe"}},
      {"marker typed in capitals is found and written in lower case",
       {"cats.", "cats?", "--------ANSWERS---------", "old"},
       {"cats.", "cats?", kMarkerLine, "", "cats? - yes"}},
      {"marker with a leading space is user text",
       {"cats.", " --------answers---------", "x - yes"},
       {"cats.", " --------answers---------", "x - yes", kMarkerLine}},
      {"marker with another count of hyphens is user text",
       {"are cats animals?", "-------answers---------", "are cats animals? - maybe"},
       {"are cats animals?", "-------answers---------", "are cats animals? - maybe", kMarkerLine,
        "are cats animals? - maybe", "", "are cats animals? - maybe"}},
      {"the first of two markers counts",
       {"cats.", "cats?", kMarkerLine, "a", kMarkerLine, "b"},
       {"cats.", "cats?", kMarkerLine, "", "cats? - yes"}},
      {"empty document", {}, {kMarkerLine}},
      {"document of one empty line", {""}, {"", kMarkerLine}},
      {"marker only", {kMarkerLine}, {kMarkerLine}},
      {"no questions", {"cats are animals."}, {"cats are animals.", kMarkerLine}},
      {"three answers",
       {"cats are animals.", "are cats animals? are animals cats? are dogs animals?"},
       {"cats are animals.", "are cats animals? are animals cats? are dogs animals?", kMarkerLine,
        "", "are cats animals? - yes", " are animals cats? - sometimes",
        " are dogs animals? - maybe"}},
      {"bytes after a NUL survive the run",
       {std::string("ca\0ts.", 6), std::string("ca\0ts? x", 8)},
       {std::string("ca\0ts.", 6), std::string("ca\0ts? x", 8), kMarkerLine, "",
        std::string("ca\0ts? - yes", 12)}},
      {"indented question",
       {"cats are animals.", "\t are cats animals?"},
       {"cats are animals.", "\t are cats animals?", kMarkerLine, "",
        "\t are cats animals? - yes"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TMirvak2 engine;
    VectorLineList lines(c.before);
    RunCommand(engine, lines);
    EXPECT_EQ(RenderLines(lines.Lines), RenderLines(c.after)) << "first run";
    RunCommand(engine, lines);
    EXPECT_EQ(RenderLines(lines.Lines), RenderLines(c.after)) << "second run without edits";
  }
}

TEST(RunCommand, EachRunAddsOneQuestionMarkToTheVocabulary) {
  TMirvak2 engine;
  VectorLineList lines;
  RunCommand(engine, lines);
  EXPECT_EQ(engine.Words.Strings(), std::vector<std::string>{"?"}) << "empty document";

  lines.Lines = {"tom is a cat.", "is tom a cat?"};
  RunCommand(engine, lines);
  EXPECT_EQ(engine.Words.Strings(), (std::vector<std::string>{"?", "?", "tom", "is", "a", "cat"}));
  RunCommand(engine, lines);
  EXPECT_EQ(engine.Words.Count(), 7);
  EXPECT_EQ(engine.Words[6], "?");
}

TEST(RunCommand, SummaryNamesEachQuestionAndItsLine) {
  TMirvak2 engine;
  VectorLineList lines({"cats are animals. dogs are animals.", "",
                        "  are cats animals? are dogs cats?", "are animals cats?", "old",
                        kMarkerLine, "are cats animals? - yes"});
  const RunSummary summary = RunCommand(engine, lines);
  EXPECT_EQ(summary.Statements, 3u) << "two statements and the line \"old\"";
  EXPECT_EQ(summary.Questions, 3u);
  struct Expected {
    int number;
    int line;
    const char* text;
    TmVerdict verdict;
  };
  const Expected kExpected[] = {
      {1, 3, "are cats animals?", TmVerdict::Yes},
      {2, 3, "are dogs cats?", TmVerdict::Sometimes},
      {3, 4, "are animals cats?", TmVerdict::Sometimes},
  };
  ASSERT_EQ(summary.Outcomes.size(), std::size(kExpected));
  for (std::size_t i = 0; i < summary.Outcomes.size(); ++i) {
    SCOPED_TRACE("question " + std::to_string(i + 1));
    const QuestionOutcome& outcome = summary.Outcomes[i];
    EXPECT_EQ(outcome.Number, kExpected[i].number);
    EXPECT_EQ(outcome.Line, kExpected[i].line);
    EXPECT_EQ(outcome.Text, kExpected[i].text);
    EXPECT_EQ(VerdictWord(outcome.Answer.Verdict), VerdictWord(kExpected[i].verdict));
    EXPECT_FALSE(outcome.Answer.CutShort);
  }
}

TEST(RunCommand, QuestionOnTheFirstLineIsLineOne) {
  TMirvak2 engine;
  VectorLineList lines({"cats? dogs."});
  const RunSummary summary = RunCommand(engine, lines);
  ASSERT_EQ(summary.Outcomes.size(), 1u);
  EXPECT_EQ(summary.Outcomes[0].Line, 1);
  EXPECT_EQ(summary.Outcomes[0].Text, "cats?");
}

TEST(RunCommand, CutShortQuestionIsReportedInTheSummary) {
  TMirvak2 engine;
  VectorLineList lines({"w are x w.", "w?"});
  const RunSummary summary = RunCommand(engine, lines);
  EXPECT_EQ(RenderLines(lines.Lines),
            RenderLines({"w are x w.", "w?", kMarkerLine, "", "w? - maybe"}));
  ASSERT_EQ(summary.Outcomes.size(), 1u);
  EXPECT_TRUE(summary.Outcomes[0].Answer.CutShort);
  EXPECT_EQ(summary.Outcomes[0].Line, 2);
}

TEST(TrimSentence, RemovesCharactersOfCode32AndBelowFromBothEnds) {
  EXPECT_EQ(TrimSentence("\n\t are cats animals? \r"), "are cats animals?");
  EXPECT_EQ(TrimSentence(" \x01\x1F "), "");
  EXPECT_EQ(TrimSentence("\xA0x\xA0"), "\xA0x\xA0") << "bytes above 127 stay";
}

}  // namespace

// The run command over a list of lines: the old answers go, one marker line and the new answers
// come below the user's lines, and the vocabulary grows.
#include <gtest/gtest.h>

#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "base/LineBreaks.h"
#include "document/Document.h"
#include "document/LineList.h"
#include "document/RunCommand.h"
#include "engine/Reasoner.h"
#include "tests/document/DocumentTestSupport.h"

namespace mirvak {

using mirvak_test::RenderLines;
using mirvak_test::Visible;

namespace {

const std::string kMarkerLine(kAnswersMarker);

// Copies the words in index order and keeps repeats, so a second "?" shows up as an entry of its
// own.
std::vector<std::string> VocabularyWords(const Reasoner& engine) {
  std::vector<std::string> words;
  for (std::int32_t w = 0; w < engine.Words.Count(); ++w) words.emplace_back(engine.Words[w]);
  return words;
}

// The expected answer lines keep the white space that stood before the question: the second
// question on a line is answered as " are animals cats? - sometimes". The first answer after a
// line break has an empty line before it, because that break belongs to the question's sentence.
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
    Reasoner engine;
    TextLineList lines(c.before);
    RunCommand(engine, lines);
    EXPECT_EQ(RenderLines(lines.AllLines()), RenderLines(c.after)) << "first run";
    // Running again without edits must give the same document. If the first run's answers were
    // read as user text, "is tom a cat? - yes" would be asked as one more question and the report
    // would grow.
    RunCommand(engine, lines);
    EXPECT_EQ(RenderLines(lines.AllLines()), RenderLines(c.after)) << "second run without edits";
  }
}

TEST(RunCommand, EachRunAddsOneQuestionMarkToTheVocabulary) {
  Reasoner engine;
  TextLineList lines;
  RunCommand(engine, lines);
  // Even a run without any sentence adds its question mark.
  EXPECT_EQ(VocabularyWords(engine), std::vector<std::string>{"?"}) << "empty document";

  lines = TextLineList({"tom is a cat.", "is tom a cat?"});
  RunCommand(engine, lines);
  // The engine is kept while the lines are replaced, so the first "?" stays at index 0. This run
  // adds its own "?" at index 1 and then the four new words in the order they first appear.
  EXPECT_EQ(VocabularyWords(engine),
            (std::vector<std::string>{"?", "?", "tom", "is", "a", "cat"}));
  RunCommand(engine, lines);
  // The same text brings no new word, so the count goes from 6 to 7 and the addition is the "?" at
  // index 6.
  EXPECT_EQ(engine.Words.Count(), 7);
  EXPECT_EQ(engine.Words[6], "?");
}

TEST(RunCommand, SummaryNamesEachQuestionAndItsLine) {
  Reasoner engine;
  TextLineList lines({"cats are animals. dogs are animals.", "",
                        "  are cats animals? are dogs cats?", "are animals cats?", "old",
                        kMarkerLine, "are cats animals? - yes"});
  const RunSummary summary = RunCommand(engine, lines);
  EXPECT_EQ(summary.Statements, 3u) << "two statements and the line \"old\"";
  EXPECT_EQ(summary.Questions, 3u);
  struct Expected {
    int number;
    int line;
    const char* text;
    Verdict verdict;
  };
  // The outcome's text is trimmed: the first question is indented by two spaces in the document,
  // and none of them are expected here. The answer lines in the document do keep such spaces.
  const Expected kExpected[] = {
      {1, 3, "are cats animals?", Verdict::Yes},
      {2, 3, "are dogs cats?", Verdict::Sometimes},
      {3, 4, "are animals cats?", Verdict::Sometimes},
  };
  // The loop below uses one index for both arrays, so a wrong number of outcomes has to end the
  // test here.
  ASSERT_EQ(summary.Outcomes.size(), std::size(kExpected));
  for (std::size_t i = 0; i < summary.Outcomes.size(); ++i) {
    SCOPED_TRACE("question " + std::to_string(i + 1));
    const QuestionOutcome& outcome = summary.Outcomes[i];
    EXPECT_EQ(outcome.Number, kExpected[i].number);
    EXPECT_EQ(outcome.Line, kExpected[i].line);
    EXPECT_EQ(outcome.Text, kExpected[i].text);
    // Comparing the words instead of the enum values makes a failure print a readable verdict.
    EXPECT_EQ(VerdictWord(outcome.Answer.Verdict), VerdictWord(kExpected[i].verdict));
    EXPECT_FALSE(outcome.Answer.CutShort);
  }
}

TEST(RunCommand, QuestionOnTheFirstLineIsLineOne) {
  Reasoner engine;
  TextLineList lines({"cats? dogs."});
  const RunSummary summary = RunCommand(engine, lines);
  ASSERT_EQ(summary.Outcomes.size(), 1u);
  EXPECT_EQ(summary.Outcomes[0].Line, 1);
  EXPECT_EQ(summary.Outcomes[0].Text, "cats?");
}

TEST(RunCommand, CutShortQuestionIsReportedInTheSummary) {
  Reasoner engine;
  TextLineList lines({"w are x w.", "w?"});
  // The statement's rule has its own left side "w" on the right as well, so applying it to "w"
  // gives a "w" to apply it to again, and a bound has to end the search.
  const RunSummary summary = RunCommand(engine, lines);
  EXPECT_EQ(RenderLines(lines.AllLines()),
            RenderLines({"w are x w.", "w?", kMarkerLine, "", "w? - maybe"}));
  ASSERT_EQ(summary.Outcomes.size(), 1u);
  // The document says just "maybe", as it does for a question that was searched to the end. The
  // flag in the summary is what tells the two apart.
  EXPECT_TRUE(summary.Outcomes[0].Answer.CutShort);
  EXPECT_EQ(summary.Outcomes[0].Line, 2);
}

// The bytes a run's document is written as, held or streamed.
struct WrittenRun {
  std::string bytes;
  std::vector<QuestionOutcome> outcomes;
  std::vector<std::string> outcomeTexts;  // the outcomes' texts, copied while the engine lives
};

// Gives the reference for StreamedRun: the answers are put into the line list by the run itself,
// and the list is then written as a whole.
WrittenRun HeldRun(const std::string& file) {
  std::optional<Document> document = ParseDocument(file);
  EXPECT_TRUE(document.has_value());
  Reasoner engine;
  WrittenRun written;
  written.outcomes = RunCommand(engine, document->Lines).Outcomes;
  // The engine is local and goes away on return, so the texts are copied here, before that.
  for (const QuestionOutcome& outcome : written.outcomes) {
    written.outcomeTexts.emplace_back(outcome.Text);
  }
  std::string error;
  EXPECT_TRUE(document->Lines.WriteLines(
      [&](std::string_view bytes) {
        written.bytes.append(bytes);
        return true;
      },
      document->LineBreak, document->Encoding, error));
  return written;
}

// Takes the answers in chunks instead of having them put into the lines. It then writes the
// document's lines and the answer lines one after the other, which together must equal the bytes
// of HeldRun.
WrittenRun StreamedRun(const std::string& file) {
  std::optional<Document> document = ParseDocument(file);
  EXPECT_TRUE(document.has_value());
  Reasoner engine;
  std::vector<QuestionAnswer> answers;
  const RunSummary summary = RunCommand(engine, document->Lines,
                                        [&](std::span<const QuestionAnswer> chunk) {
                                          // The span is copied out during the call, and the chunks
                                          // are joined in the order they arrive. WriteAnswerLines
                                          // and OutcomeReader later take the joined list.
                                          answers.insert(answers.end(), chunk.begin(), chunk.end());
                                        });
  EXPECT_FALSE(summary.Cancelled);
  EXPECT_TRUE(summary.Outcomes.empty()) << "a streamed run describes no question itself";
  WrittenRun written;
  // One writer serves both calls below, so the answers land right behind the document's lines in
  // the same buffer.
  const ByteWriter write = [&](std::string_view bytes) {
    written.bytes.append(bytes);
    return true;
  };
  std::string error;
  // The lines come first, along with the byte-order mark if the encoding has one. The answers
  // follow in the same break and encoding; a second mark between the two parts would make the
  // bytes differ from the held run.
  EXPECT_TRUE(document->Lines.WriteLines(write, document->LineBreak, document->Encoding, error));
  EXPECT_TRUE(WriteAnswerLines(engine, answers, document->LineBreak, document->Encoding, write));
  // Read a few at a time, as a printout would.
  OutcomeReader reader(engine, document->Lines.Text(), answers);
  std::vector<QuestionOutcome> some;
  // The same vector is passed in each round and taken over whole, so Next has to leave just the
  // new piece in it. Outcomes left from the round before would be counted twice and fail the size
  // check in the test.
  while (reader.Next(3, some)) {
    for (const QuestionOutcome& outcome : some) {
      written.outcomes.push_back(outcome);
      written.outcomeTexts.emplace_back(outcome.Text);
    }
  }
  return written;
}

// Widens ASCII by a zero byte and puts the byte-order mark in front: "a" becomes FF FE 61 00 in
// little-endian order and FE FF 00 61 in big-endian order. Characters beyond ASCII would need a
// real conversion.
std::string Utf16(std::string_view ascii, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : ascii) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

// Many questions, over more than one piece of the streamed answers, some of them on lines of
// their own and some after another sentence.
std::string ManyQuestions() {
  std::string text = "cats are mammals.\nmammals are animals.\n";
  for (int i = 0; i < 10000; ++i) {
    // Three rounds make two lines. Round 0 writes a question without a break, round 1 a second one
    // behind it, and round 2 one on a line of its own.
    text += i % 3 == 0 ? "are cats animals? " : "are animals cats?\n";
  }
  return text + "--------answers---------\nold answer\n";
}

TEST(RunCommand, StreamedRunWritesWhatTheHeldRunWrites) {
  struct Case {
    const char* name;
    std::string file;
  };
  const std::string kText =
      "cats are mammals.\nmammals are animals.\nare cats animals?\n"
      "are animals cats? are cats fish?\n\n";
  const Case kCases[] = {
      {"line feeds", kText},
      {"CR LF", "cats are mammals.\r\nare cats mammals?\r\nis w?\r\n"},
      {"lone CR, no final break", "cats are mammals.\rare cats mammals? are mammals cats?"},
      {"old answers replaced", "are cats cats?\n--------answers---------\nold\n\nold\n"},
      {"no questions", "cats are mammals.\n"},
      {"empty file", ""},
      {"only question marks", "???\n??"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kText},
      {"UTF-16 LE", Utf16("cats are mammals.\r\nare cats mammals?\r\n", false)},
      {"UTF-16 BE", Utf16("cats are mammals.\nare cats mammals? is x?", true)},
      {"Windows-1252", "caf\xE9 is good.\nis caf\xE9 good?\n"},
      {"a question cut short", "w are x w.\nw? are w w?\n"},
      {"more questions than one piece holds", ManyQuestions()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each of the two runs parses the file anew and has its own engine, so neither sees vocabulary
    // left by the other.
    const WrittenRun held = HeldRun(c.file);
    const WrittenRun streamed = StreamedRun(c.file);
    EXPECT_EQ(Visible(streamed.bytes), Visible(held.bytes));
    // The outcomes are compared pairwise below, so both lists must have the same length before
    // they are indexed.
    ASSERT_EQ(streamed.outcomes.size(), held.outcomes.size());
    for (std::size_t q = 0; q < held.outcomes.size(); ++q) {
      SCOPED_TRACE("question " + std::to_string(q + 1));
      const QuestionOutcome& a = streamed.outcomes[q];
      const QuestionOutcome& b = held.outcomes[q];
      EXPECT_EQ(a.Number, b.Number);
      EXPECT_EQ(a.Line, b.Line);
      // The copied texts are compared, not the outcomes' own Text, because both engines are gone
      // by now.
      EXPECT_EQ(streamed.outcomeTexts[q], held.outcomeTexts[q]);
      EXPECT_EQ(a.Answer.Verdict, b.Answer.Verdict);
      EXPECT_EQ(a.Answer.CutShort, b.Answer.CutShort);
      // The held run has its answers in the line list and the streamed run does not, yet both must
      // name the same line for each answer.
      EXPECT_EQ(a.AnswerLine, b.AnswerLine);
    }
  }
}

// There are three questions, numbered from 0, and the stop comes at index 1. The caller must get
// the answer of question 0 and no more, whether one job or two do the work.
TEST(RunCommand, StoppedStreamedRunHandsOnOnlyTheAnswersBeforeTheStop) {
  for (const unsigned jobs : {1u, 2u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    std::optional<Document> document =
        ParseDocument("cats are animals.\nare cats animals? are x y?\nx?\n");
    ASSERT_TRUE(document.has_value());
    // The flag is atomic because with two jobs it may be set on one thread and read on another.
    std::atomic<bool> cancel{false};
    RunControl control;
    control.Jobs = jobs;
    control.Cancel = &cancel;
    control.Progress = [&](std::size_t index, std::size_t) {
      if (index == 1) cancel = true;
    };
    Reasoner engine;
    std::vector<QuestionAnswer> answers;
    const RunSummary summary = RunCommand(
        engine, document->Lines,
        [&](std::span<const QuestionAnswer> chunk) {
          answers.insert(answers.end(), chunk.begin(), chunk.end());
        },
        &control);
    EXPECT_TRUE(summary.Cancelled);
    // One answer, the "yes" to "are cats animals?", was ready before the stop. Anything worked out
    // for a later question must not be handed on, so the answers received have no gap.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Verdict, Verdict::Yes);
    std::vector<std::string> lines;
    for (int i = 0; i < document->Lines.Count(); ++i) {
      lines.emplace_back(document->Lines.Line(i));
    }
    // A stopped run still leaves the marker line in place. The empty line before it comes from the
    // file's final break, and the answer received is not in the lines, since a streamed run hands
    // its answers to the caller.
    EXPECT_EQ(RenderLines(lines), RenderLines({"cats are animals.", "are cats animals? are x y?",
                                               "x?", "", kMarkerLine}));
  }
}

// Checks one rule by several routes: the text as a copy, the text by offset, and the marker put
// into a line list. All have to agree on where the marker is and on what a run reads, which ends
// with the marker itself.
TEST(RunCommand, TheMarkerAndTheTextARunReads) {
  struct Case {
    const char* name;
    std::string text;  // lines joined by CR LF, as the document holds them
    std::string runText;
    int markerLine;
    // Tells whether the text had a marker line before the run added one.
    bool found;
  };
  const std::string m(kAnswersMarker);
  const Case kCases[] = {
      {"no lines", "", m, 0, false},
      {"no marker", "a.\r\nb?", "a.\r\nb?\r\n" + m, 2, false},
      {"final empty line is a line", "a.\r\n", "a.\r\n\r\n" + m, 2, false},
      {"marker in another case, answers below", "a.\r\n--------ANSWERS---------\r\n\r\nx - yes",
       "a.\r\n" + m, 1, true},
      {"the first of two markers", m + "\r\nb.\r\n" + m, m, 0, true},
      {"a line with more than the marker is no marker", " " + m + "\r\nb.",
       " " + m + "\r\nb.\r\n" + m, 2, false},
      {"marker folded from a letter beyond ASCII",
       "a.\r\n--------answer\xC5\xBF---------\r\nb.", "a.\r\n" + m, 1, true},
      {"the marker within a line before the marker", "a " + m + "\r\n" + m + "\r\nx",
       "a " + m + "\r\n" + m, 1, true},
      {"a line of more hyphens before the marker", std::string(30, '-') + "\r\n" + m,
       std::string(30, '-') + "\r\n" + m, 1, true},
      {"the marker after empty lines, a break after it", "\r\n\r\n" + m + "\r\n",
       "\r\n\r\n" + m, 2, true},
      {"only line breaks", "\r\n\r\n", "\r\n\r\n\r\n" + m, 3, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Visible(TextARunReads(c.text)), Visible(c.runText));
    // The same bytes without a copy where the marker line is written exactly as the marker.
    const std::size_t markerOffset = AnswersMarkerOffset(c.text);
    // An offset that is not below the text's size stands for "no marker", which also covers the
    // empty text.
    EXPECT_EQ(markerOffset < c.text.size(), c.found);
    if (c.found) {
      EXPECT_EQ(CountLineBreaks(c.text.substr(0, markerOffset)), std::size_t(c.markerLine));
    }
    // The returned view may point into this string, so it has to live as long as runText is used.
    std::string held;
    const std::string_view runText = TextARunReads(c.text, markerOffset, held);
    EXPECT_EQ(Visible(std::string(runText)), Visible(c.runText));
    // Found is not enough for a view without a copy: a marker typed in capitals, or with a letter
    // that merely folds to "s", has to be rewritten in its exact form.
    const bool exact = c.found && c.text.compare(markerOffset, m.size(), m) == 0;
    // Equal data pointers prove that the view lies in the given text. When the marker is missing
    // or spelt differently, the text must be built in the other string, so the pointers differ.
    EXPECT_EQ(runText.data() == c.text.data(), exact);
    TextLineList lines = TextLineList::FromFileText(c.text);
    // Found describes the list before the call, and Line describes it afterwards. Whatever stood
    // below the marker is gone, so the list's text equals what a run reads.
    const MarkerPlace place = PutAnswersMarker(lines);
    EXPECT_EQ(Visible(lines.Text()), Visible(c.runText));
    EXPECT_EQ(place.Line, c.markerLine);
    EXPECT_EQ(place.Found, c.found);
    EXPECT_EQ(FindAnswersMarker(lines), c.markerLine);
  }
  EXPECT_TRUE(IsAnswersMarker("--------Answers---------"));
  // The whole line has to match, so one trailing space makes it user text.
  EXPECT_FALSE(IsAnswersMarker("--------answers--------- "));
}

TEST(TrimSentence, RemovesCharactersOfCode32AndBelowFromBothEnds) {
  // Spaces inside the sentence stay; trimming ends at the first character above 32 from either
  // side.
  EXPECT_EQ(TrimSentence("\n\t are cats animals? \r"), "are cats animals?");
  // Where nothing but such characters is present, the two ends meet and the result is empty.
  EXPECT_EQ(TrimSentence(" \x01\x1F "), "");
  EXPECT_EQ(TrimSentence("\xA0x\xA0"), "\xA0x\xA0") << "bytes above 127 stay";
}

}  // namespace

}  // namespace mirvak

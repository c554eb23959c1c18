// The warnings of a whole document: sentences that mislead, lines that look like the answers
// marker, and user text below the marker, each at its line and column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LineBreaks.h"
#include "document/DocumentCheck.h"
#include "document/LineList.h"
#include "document/RunCommand.h"
#include "engine/LiveDocument.h"
#include "engine/Reasoner.h"

namespace mirvak {

namespace {

// "line:column-end" for each warning: from its first character to just after its last.
std::string Places(const std::vector<DocumentWarning>& warnings) {
  // Warnings are joined by blanks in the order given, so the comparison also checks their order,
  // and no warnings give an empty string. The end column is exclusive: in "cats are animals.." the
  // extra period is character 18, shown as "1:18-19".
  std::string out;
  for (const DocumentWarning& warning : warnings) {
    if (!out.empty()) out += ' ';
    out += std::to_string(warning.Line) + ":" + std::to_string(warning.Column) + "-" +
           std::to_string(warning.EndColumn);
  }
  return out;
}

// 8 hyphens, 7 letters and 9 hyphens make 24 characters, so the marker at the start of a line
// spans columns 1 to 25.
const std::string kMarker = "--------answers---------";

// Checks the text alone, without an engine. A place listed twice means two warnings for the same
// line: a lookalike above the marker is reported both as a lookalike and as a one-word statement,
// while below the marker it gets one warning.
TEST(DocumentCheck, EachWarningAtItsLineAndColumn) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* places;
  };
  // Some columns worked out: in the line with two accented letters, x is character 16, though it
  // would be 18 counted in bytes. Blanks around a line are outside its span, so the marker
  // indented by two runs from 3 to 27. Below the marker, a question followed by " - sometimes"
  // passes as an answer, but "x - yes" does not, as it holds no question. The bytes C5 BF are the
  // long s, which folds to s: that line is therefore the marker, and "notes" lies below it.
  const std::vector<Case> cases = {
      {"clean, after a run",
       {"cats are animals.", "are cats animals?", kMarker, "", "are cats animals? - yes"},
       ""},
      {"clean, never run", {"cats are animals.", "are cats animals?"}, ""},
      {"nothing", {}, ""},
      {"extra period", {"cats are animals..", "are dogs animals?"}, "1:18-19"},
      {"columns count characters", {"\xC3\xA9t\xC3\xA9 is summer. x."}, "1:16-18"},
      {"second sentence of a line", {"cats are animals. dogs."}, "1:19-24"},
      {"question without content words", {"cats are animals.", "  is a?"}, "2:3-8"},
      // A line that looks like the marker is read as a statement of one word, unless it is the
      // marker once trimmed, which the reader skips.
      {"marker with one hyphen too few",
       {"cats are animals.", "-------answers---------"},
       "2:1-24 2:1-24"},
      {"marker with a blank after it", {"cats are animals.", kMarker + " "}, "2:1-25"},
      {"marker indented", {"cats are animals.", "  " + kMarker}, "2:3-27"},
      {"the marker in capitals is the marker",
       {"cats are animals.", "--------ANSWERS---------"},
       ""},
      {"a lookalike below the marker is only deleted",
       {"cats are animals.", kMarker, "---answers---"},
       "3:1-14"},
      {"user text below the marker",
       {"cats are animals.", "are cats animals?", kMarker, "", "are cats animals? - yes",
        "remember to feed the cats", " are dogs cats? - sometimes", "x - yes"},
       "6:1-26 8:1-8"},
      {"a second marker below the first", {"cats.", kMarker, kMarker}, "1:1-6 3:1-25"},
      {"lookalikes lines apart, each at its line",
       {"cats are animals.", "-------answers---------", "cats eat fish.", "c d e.",
        "  ---ANSWERS--- ", "dogs are cats."},
       "2:1-24 2:1-24 5:3-16 5:3-16"},
      {"hyphens inside lines look like no marker",
       {"well-fed cats are animals.", "x " + kMarker, "are cats well-fed?"},
       ""},
      {"the marker folded from a letter beyond ASCII",
       {"cats are animals.", "--------answer\xC5\xBF---------", "notes"},
       "3:1-6"},
      {"empty lines at the end below the marker", {"cats are animals.", kMarker, "", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Places(CheckDocument(JoinLinesCrLf(c.lines))), c.places);
  }
}

// CheckDocument can take the rules from an engine that has just run the document instead of
// reading the sentences again. Both ways must give the same places and messages.
TEST(DocumentCheck, FromTheRunsRulesAsFromTheText) {
  const std::vector<std::vector<std::string>> documents = {
      {"cats are animals.", "are cats animals?"},
      {"cats are animals..", "dogs.", "  is a?", "w are x w.", "x are w.", "w?"},
      {"\xC3\xA9t\xC3\xA9 is summer. x.", "-------answers---------", "old - yes"},
      {"cats.", kMarker, "notes", "are cats cats? - yes"},
      {},
  };
  // Sharing it also shows that nothing of an earlier document leaks into the warnings of the next,
  // down to the empty document at the end.
  Reasoner engine;  // one engine for every run, as a window has
  for (const std::vector<std::string>& document : documents) {
    SCOPED_TRACE(JoinLinesCrLf(document));
    TextLineList lines;
    lines = TextLineList(document);
    RunCommand(engine, lines);
    // The text is read back after the run because the engine has to be paired with the lines as
    // the run left them, not with the original ones.
    const std::string after = lines.ReadText();
    const std::vector<DocumentWarning> fromText = CheckDocument(after);
    const std::vector<DocumentWarning> fromRun = CheckDocument(after, &engine);
    EXPECT_EQ(Places(fromRun), Places(fromText));
    // Equal sizes are required before the loop indexes both lists.
    ASSERT_EQ(fromRun.size(), fromText.size());
    for (std::size_t i = 0; i < fromRun.size(); ++i) {
      EXPECT_EQ(fromRun[i].Message, fromText[i].Message);
    }
  }
}

// Several of these texts end without a period, in blanks or in an empty line. There the last
// sentence ends only with the text itself, so a marker read after it could shift the end of a
// warning.
TEST(DocumentCheck, FromALiveDocumentWithoutAMarkerAsFromTheText) {
  // The live document's engine read the text as a run does, with the marker after its last line.
  const std::vector<std::vector<std::string>> documents = {
      {"cats are animals.", "dogs"},
      {"cats are animals..", "is a?", "cats are  "},
      {"dogs.", "  "},
      {"w are x w.", "x are w.", ""},
      {"-------answers---------"},
      {"is a"},
      {},
  };
  for (const std::vector<std::string>& document : documents) {
    const std::string text = JoinLinesCrLf(document);
    SCOPED_TRACE(text);
    LiveDocument live;
    live.SetText(text);
    // The engine is handed to the check only after Update has succeeded, so that it stands for the
    // text just set.
    ASSERT_TRUE(live.Update());
    const std::vector<DocumentWarning> fromText = CheckDocument(text);
    const std::vector<DocumentWarning> fromLive = CheckDocument(text, &live.Engine());
    EXPECT_EQ(Places(fromLive), Places(fromText));
    ASSERT_EQ(fromLive.size(), fromText.size());
    for (std::size_t i = 0; i < fromLive.size(); ++i) {
      EXPECT_EQ(fromLive[i].Message, fromText[i].Message);
      EXPECT_EQ(fromLive[i].Code, fromText[i].Code);
    }
  }
}

TEST(DocumentCheck, MessagesSayWhatARunWillDo) {
  const std::vector<DocumentWarning> warnings = CheckDocument(
      JoinLinesCrLf({"cats are animals.", "-------answers--------", kMarker, "", "my notes"}));
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].Message,
            "this line looks like the answers marker \"--------answers---------\" but is not it, "
            "so a run reads the old answers below it as sentences");
  EXPECT_EQ(warnings[2].Message,
            "this line below the answers marker is not an answer, so the next run deletes it");
}

}  // namespace

}  // namespace mirvak

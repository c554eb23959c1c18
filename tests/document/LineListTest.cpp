// The line-list rules that the run command relies on: reading the text, writing it back, and
// finding the marker line.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "document/LineList.h"
#include "tests/document/DocumentTestSupport.h"

namespace mirvak {

using namespace std::string_view_literals;
using mirvak_test::RenderLines;
using mirvak_test::Visible;

namespace {

// Since CR LF, a lone CR and a lone LF each end a line, "a\n\rb" holds two breaks, LF and then CR,
// with an empty line between them. A break at the very end closes its line and opens no other, so
// "a\r\n" is one line and "\n\n" is two empty ones.
TEST(LineList, WriteTextCutsAtEveryBreakAndKeepsEveryByte) {
  struct Case {
    const char* name;
    std::string_view text;
    const char* lines;
  };
  const Case kCases[] = {
      {"empty string leaves no lines", ""sv, ""},
      {"one line", "a"sv, "[a]"},
      {"CR LF", "a\r\nb"sv, "[a][b]"},
      {"lone CR", "a\rb"sv, "[a][b]"},
      {"lone LF", "a\nb"sv, "[a][b]"},
      {"LF CR gives an empty line between", "a\n\rb"sv, "[a][][b]"},
      {"final break adds no empty line", "a\r\n"sv, "[a]"},
      {"final lone LF adds no empty line", "a\n"sv, "[a]"},
      {"lone break is one empty line", "\r\n"sv, "[]"},
      {"two breaks", "\n\n"sv, "[][]"},
      {"empty lines between", "a\r\n\r\n\r\nb"sv, "[a][][][b]"},
      {"report below the marker", "x.\r\n--------answers---------\n\nx? - yes"sv,
       "[x.][--------answers---------][][x? - yes]"},
      {"bytes after a NUL are kept", "a\0b\r\nc\0"sv, "[a\\x00b][c\\x00]"},
      {"NUL alone", "\0"sv, "[\\x00]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Two old lines are in the list beforehand, so the empty text shows that WriteText replaces
    // what was there: no line may remain.
    TextLineList lines({"old line", "another"});
    lines.WriteText(c.text);
    EXPECT_EQ(RenderLines(lines.AllLines()), c.lines) << "text: " << Visible(c.text);
  }
}

TEST(LineList, ReadTextJoinsByCrLfWithoutBreakAfterTheLast) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string_view text;
  };
  const Case kCases[] = {
      {"no lines", {}, ""sv},
      {"one empty line", {""}, ""sv},
      {"two lines", {"a", "b"}, "a\r\nb"sv},
      {"empty last line", {"a", ""}, "a\r\n"sv},
      {"two empty lines", {"", ""}, "\r\n"sv},
      {"NUL kept", {std::string("a\0b", 3), "c"}, "a\0b\r\nc"sv},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TextLineList lines(c.lines);
    EXPECT_EQ(Visible(lines.ReadText()), Visible(c.text));
    // JoinLinesCrLf must give the same bytes as ReadText. No lines and one empty line both read as
    // the empty text, so the text alone cannot tell these two lists apart.
    EXPECT_EQ(Visible(JoinLinesCrLf(c.lines)), Visible(c.text));
  }
}

TEST(LineList, FindLineComparesWholeLinesWithoutRegardToCase) {
  // Near misses stand before the match: a leading space at index 1, one hyphen fewer at index 2.
  // The search has to pass both and stop at index 3, the first of two lines that match once case
  // is ignored.
  const TextLineList lines({"cats.", " --------answers---------", "-------answers---------",
                            "--------ANSWERS---------", "--------answers---------"});
  struct Case {
    const char* name;
    const char* line;
    int index;
  };
  const Case kCases[] = {
      {"first line equal without regard to case", "--------answers---------", 3},
      {"exact match of a line", "cats.", 0},
      {"other case", "CATS.", 0},
      {"leading space is part of the line", " --------ANSWERS---------", 1},
      {"no part of a line", "cats", -1},
      {"empty line missing", "", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines.FindLine(c.line), c.index);
  }
  EXPECT_EQ(TextLineList().FindLine("x"), -1) << "no lines";
  struct Pair {
    const char* a;
    const char* b;
    bool equal;
  };
  // Accented capitals match their small letters (C3 89 and C3 A9 are the two forms of e acute),
  // yet e acute does not match a plain e.
  const Pair kPairs[] = {{"ÄRZTE", "ärzte", true},
                         {"cats", "cats ", false},
                         {"--------ANSWERS---------", "--------answers---------", true},
                         {"Cats Are Animals.", "cATS aRE aNIMALS.", true},
                         // Only A to Z are lowered: "[" is not "{", "@" is not "`".
                         {"a[b@", "A{B`", false},
                         {"caf\xC3\xA9", "CAF\xC3\x89", true},
                         {"cafe", "caf\xC3\xA9", false}};
  for (const Pair& pair : kPairs) {
    EXPECT_EQ(LinesEqualIgnoringCase(pair.a, pair.b), pair.equal) << pair.a << " / " << pair.b;
    // The comparison must not depend on the order of its arguments; "cats" and "cats " put the
    // shorter line on either side.
    EXPECT_EQ(LinesEqualIgnoringCase(pair.b, pair.a), pair.equal) << pair.b << " / " << pair.a;
  }
}

TEST(LineList, CountDeleteAndAppend) {
  TextLineList lines;
  EXPECT_EQ(lines.Count(), 0);
  lines.AppendLine("a");
  lines.AppendLine("");
  // The explicit length 3 keeps the bytes after the NUL, which a plain literal would lose.
  lines.AppendLine(std::string_view("c\0d", 3));
  EXPECT_EQ(lines.Count(), 3);
  // Deleting the middle line moves "c\0d" from index 2 to 1, and deleting the first then moves it
  // to 0.
  lines.DeleteLine(1);
  EXPECT_EQ(RenderLines(lines.AllLines()), "[a][c\\x00d]");
  lines.DeleteLine(0);
  EXPECT_EQ(RenderLines(lines.AllLines()), "[c\\x00d]");
}

}  // namespace

}  // namespace mirvak

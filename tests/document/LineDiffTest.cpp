// The account of the lines a run would change: lines are cut as a run cuts them, at CR LF, a lone
// CR and a lone LF alike, so only the lines that differ are shown, whatever breaks the file uses.
#include <gtest/gtest.h>

#include <string_view>

#include "document/LineDiff.h"
#include "tests/base/BaseTestSupport.h"

namespace mirvak {
namespace {

using mirvak_test::Visible;

TEST(LineDiff, OnlyTheLinesThatDifferAreShown) {
  struct Case {
    const char* name;
    std::string_view before;
    std::string_view after;
    std::string_view diff;
  };
  const Case kCases[] = {
      {"equal", "a\r\nb\r\n", "a\r\nb\r\n", ""},
      {"CR LF, second line changed", "a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n", "-b\n+B\n"},
      {"lone LF, second line changed", "a\nb\nc\n", "a\nB\nc\n", "-b\n+B\n"},
      {"lone CR, second line changed", "a\rb\rc\r", "a\rB\rc\r", "-b\n+B\n"},
      {"lone CR, a line added at the end", "a\rb", "a\rb\r\rc\r", "+\n+c\n"},
      {"mixed breaks, last line changed", "a\r\nb\rc\nd", "a\r\nb\rc\nD", "-d\n+D\n"},
      {"LF CR is two breaks", "a\n\rb", "a\n\rB", "-b\n+B\n"},
      {"lone CR made CR LF", "a\rb\r", "a\r\nb\r\n", "(only the line breaks differ)\n"},
      {"a final break added", "a\rb", "a\rb\r", "(only the line breaks differ)\n"},
      {"an empty line at the end", "a\r", "a\r\r", "+\n"},
      {"from nothing", "", "a\rb", "+a\n+b\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Visible(ShortLineDiff(c.before, c.after)), Visible(c.diff));
  }
}

TEST(LineDiff, EachSideShowsAtMostTheLinesAskedAndCountsTheRest) {
  EXPECT_EQ(ShortLineDiff("a\rb\rc\rd\re", "v\rw\rx\ry\re", 2),
            "-a\n-b\n-... 2 more lines\n+v\n+w\n+... 2 more lines\n");
}

}  // namespace
}  // namespace mirvak

// The line-break rule and its converters: a line ends at CR LF, a lone CR or a lone LF, and every
// converter agrees with the others on where the breaks are.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/ByteScan.h"
#include "base/LineBreaks.h"
#include "tests/base/BaseTestSupport.h"

namespace mirvak {

using namespace std::string_view_literals;
using mirvak_test::Visible;

namespace {

// The breaks of `text` counted by stepping over one at a time.
std::size_t BreaksByAWalk(std::string_view text) {
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = LineBreakLength(text, i);
    breaks += length != 0 ? 1 : 0;
    i += length != 0 ? length : 1;
  }
  return breaks;
}

struct Case {
  const char* name;
  std::string_view text;
  std::size_t breaks;      // CountLineBreaks
  std::string_view crLf;   // every break as CR LF
  std::string_view lf;     // every break as LF
  std::size_t finalBreak;  // FinalLineBreakLength
};

const Case kCases[] = {
    {"empty", ""sv, 0, ""sv, ""sv, 0},
    {"no break", "cats are animals."sv, 0, "cats are animals."sv, "cats are animals."sv, 0},
    {"CR LF", "a\r\nb"sv, 1, "a\r\nb"sv, "a\nb"sv, 0},
    {"lone CR", "a\rb"sv, 1, "a\r\nb"sv, "a\nb"sv, 0},
    {"lone LF", "a\nb"sv, 1, "a\r\nb"sv, "a\nb"sv, 0},
    {"LF CR is two breaks", "a\n\rb"sv, 2, "a\r\n\r\nb"sv, "a\n\nb"sv, 0},
    {"CR CR LF is two breaks", "a\r\r\nb"sv, 2, "a\r\n\r\nb"sv, "a\n\nb"sv, 0},
    {"final CR LF", "a\r\n"sv, 1, "a\r\n"sv, "a\n"sv, 2},
    {"final lone CR", "a\r"sv, 1, "a\r\n"sv, "a\n"sv, 1},
    {"final lone LF", "a\n"sv, 1, "a\r\n"sv, "a\n"sv, 1},
    {"final LF CR", "a\n\r"sv, 2, "a\r\n\r\n"sv, "a\n\n"sv, 1},
    {"breaks only", "\n\r\n\r"sv, 3, "\r\n\r\n\r\n"sv, "\n\n\n"sv, 1},
    {"break first", "\rx"sv, 1, "\r\nx"sv, "\nx"sv, 0},
    {"mixed kinds", "a\r\nb\rc\nd"sv, 3, "a\r\nb\r\nc\r\nd"sv, "a\nb\nc\nd"sv, 0},
    {"NUL is an ordinary byte", "a\0\rb\0"sv, 1, "a\0\r\nb\0"sv, "a\0\nb\0"sv, 0},
    {"UTF-8 kept", "bär\ncœur"sv, 1, "bär\r\ncœur"sv, "bär\ncœur"sv, 0},
};

TEST(LineBreaks, ConvertersAgreeOnEveryBreak) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountLineBreaks(c.text), c.breaks) << Visible(c.text);
    EXPECT_EQ(FinalLineBreakLength(c.text), c.finalBreak) << Visible(c.text);
    EXPECT_EQ(Visible(ConvertLineBreaks(c.text, kCrLf)), Visible(c.crLf));
    EXPECT_EQ(Visible(ConvertLineBreaks(c.text, "\n")), Visible(c.lf));
    // The breaks are found where they were: converting again changes nothing more.
    EXPECT_EQ(Visible(ConvertLineBreaks(c.crLf, "\n")), Visible(c.lf));

    std::string inPlace(c.text);
    EXPECT_EQ(MakeLineBreaksCrLf(inPlace), c.breaks) << "count of MakeLineBreaksCrLf";
    EXPECT_EQ(Visible(inPlace), Visible(c.crLf)) << "MakeLineBreaksCrLf";
  }
}

// The in-place converter and the counter look at several bytes at a time: a break at any place
// in a block, or two breaks split across blocks, is still found.
TEST(LineBreaks, BreaksAreFoundAtEveryPlaceOfALongText) {
  for (const std::string_view kind : {"\r\n"sv, "\r"sv, "\n"sv, "\n\r"sv, "\r\r\n"sv}) {
    for (std::size_t before = 0; before <= 24; ++before) {
      for (const std::size_t after :
           {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{19}}) {
        const std::string text = std::string(before, 'x') + std::string(kind) +
                                 std::string(after, 'y') + std::string(kind) +
                                 std::string(before % 9, 'z');
        SCOPED_TRACE(Visible(text));
        const std::string expected = ConvertLineBreaks(text, kCrLf);
        std::string inPlace = text;
        const std::size_t breaks = MakeLineBreaksCrLf(inPlace);
        EXPECT_EQ(Visible(inPlace), Visible(expected));
        EXPECT_EQ(breaks, CountLineBreaks(text));
        EXPECT_EQ(CountLineBreaks(expected), CountLineBreaks(text));
        EXPECT_EQ(breaks, BreaksByAWalk(text));
      }
    }
    // Thousands of breaks, so that the counter's per-byte tallies are added up on the way, and
    // one more byte ahead so that the breaks straddle its blocks.
    std::string many = "x";
    for (int i = 0; i < 3000; ++i) many += kind;
    SCOPED_TRACE("3000 times " + Visible(kind));
    const std::string expected = ConvertLineBreaks(many, kCrLf);
    std::string inPlace = many;
    EXPECT_EQ(MakeLineBreaksCrLf(inPlace), BreaksByAWalk(many));
    EXPECT_EQ(Visible(inPlace), Visible(expected));
    EXPECT_EQ(CountLineBreaks(many), BreaksByAWalk(many));
  }
}

// The converter finds breaks from the end of the text: memrchr where there is one, else eight
// bytes at a time. Both agree with a plain walk for every end and every byte of the text.
TEST(LineBreaks, TheLastByteBeforeAPlaceIsFoundFromEitherEnd) {
  // Longer than one of PreviousByte's windows, with the bytes looked for on both sides of its
  // edges and a long stretch without any of them.
  constexpr std::string_view kBytes = "ab\r\ncd\nefgh";
  std::string text;
  for (int i = 0; i < 9000; ++i) {
    text += i >= 4000 && i < 8500 ? 'y' : kBytes[(i * 7 + i / 5) % kBytes.size()];
  }
  text.insert(33, 1, '\0');
  for (const char byte : {'\r', '\n', 'a', 'h', '\0', 'z'}) {
    std::size_t expected = static_cast<std::size_t>(-1);
    for (std::size_t end = 0; end <= text.size(); ++end) {
      if (end > 0 && text[end - 1] == byte) expected = end - 1;
      SCOPED_TRACE("byte " + std::to_string(byte) + ", end " + std::to_string(end));
      EXPECT_EQ(PreviousByte(text.data(), end, byte), expected);
      EXPECT_EQ(PreviousByteInBlocks(text.data(), end, byte), expected);
    }
  }
}

TEST(LineBreaks, JoinedLinesAreTheTextWithItsBreaksConverted) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The lines of the text, cut at the CR LF of its CR LF form, without a final break.
    const std::string_view withoutFinal =
        c.crLf.substr(0, c.crLf.size() - (c.finalBreak != 0 ? 2 : 0));
    std::vector<std::string> lines;
    for (std::size_t start = 0; !withoutFinal.empty();) {
      const std::size_t end = withoutFinal.find(kCrLf, start);
      lines.emplace_back(
          withoutFinal.substr(start, end == std::string_view::npos ? end : end - start));
      if (end == std::string_view::npos) break;
      start = end + 2;
    }
    EXPECT_EQ(Visible(JoinLinesCrLf(lines)), Visible(withoutFinal));
    EXPECT_EQ(Visible(JoinLines(lines, "\r")), Visible(ConvertLineBreaks(withoutFinal, "\r")));
  }
}

// The lines of a text: the pieces between the breaks of its LF form, one more than its breaks.
std::vector<std::string> LinesOfLfForm(std::string_view lf) {
  std::vector<std::string> lines(1);
  for (const char c : lf) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

std::vector<std::string> CutLines(std::string_view text) {
  std::vector<std::string> lines;
  LineCutter cutter(text);
  for (std::string_view line; cutter.Next(line);) {
    // Each line is a view into the text itself.
    EXPECT_TRUE(line.data() >= text.data() &&
                line.data() + line.size() <= text.data() + text.size())
        << Visible(line);
    lines.emplace_back(line);
  }
  std::string_view after = "untouched";
  EXPECT_FALSE(cutter.Next(after)) << "a line after the last";
  EXPECT_EQ(after, "untouched");
  return lines;
}

TEST(LineBreaks, TheCutterGivesTheLinesBetweenTheBreaks) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CutLines(c.text), LinesOfLfForm(c.lf)) << Visible(c.text);
  }
}

// The next break is looked for several bytes at a time: a break at any place of a block, before
// a block's end or after a long stretch without one, is found where it begins.
TEST(LineBreaks, TheNextBreakIsFoundAtEveryPlaceOfALongText) {
  for (const std::string_view kind : {"\r\n"sv, "\r"sv, "\n"sv, "\n\r"sv}) {
    for (std::size_t before = 0; before <= 40; ++before) {
      const std::string text = std::string(before, 'x') + std::string(kind) + "yz";
      SCOPED_TRACE(Visible(text));
      for (std::size_t from = 0; from <= before; ++from) {
        EXPECT_EQ(NextLineBreak(text, from), before) << "from " << from;
      }
      const std::size_t afterBreak = before + LineBreakLength(text, before);
      const std::size_t second = kind == "\n\r"sv ? before + 1 : text.size();
      EXPECT_EQ(NextLineBreak(text, afterBreak), second);
      EXPECT_EQ(NextLineBreak(text, text.size()), text.size());
      EXPECT_EQ(NextLineBreak(std::string(before, 'x'), 0), before) << "no break";
      const std::vector<std::string> lines = CutLines(text);
      EXPECT_EQ(lines.front(), std::string(before, 'x'));
      EXPECT_EQ(lines.back(), "yz");
    }
  }
}

TEST(LineBreaks, TheLineThatHoldsAPlaceStartsAfterTheBreakBeforeIt) {
  const std::string_view text = "ab\r\nc\rd\n\r"sv;
  //                              0 1 2 3 4 5 6 7 8
  struct Place {
    std::size_t at;
    std::size_t start;
  };
  const Place kPlaces[] = {
      {0, 0}, {1, 0}, {2, 0},  // "ab" and the CR after it
      {3, 4},                  // the LF of a CR LF: past the whole break
      {4, 4}, {5, 4},          // "c" and its lone CR
      {6, 6}, {7, 6},          // "d" and its lone LF
      {8, 8},                  // the empty line ended by the last CR
      {9, 9},                  // the text's end, on the empty line after it
  };
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.at);
    EXPECT_EQ(LineStart(text, place.at), place.start);
  }
  EXPECT_EQ(LineStart("", 0), 0u);
}

TEST(LineBreaks, LengthOfTheBreakAtAPlace) {
  const std::string_view text = "a\r\nb\rc\n"sv;
  struct Place {
    std::size_t at;
    std::size_t length;
  };
  const Place kPlaces[] = {{0, 0}, {1, 2}, {3, 0}, {4, 1}, {5, 0}, {6, 1}, {7, 0}, {8, 0}};
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.at);
    EXPECT_EQ(LineBreakLength(text, place.at), place.length);
  }
}

}  // namespace

}  // namespace mirvak

// Warnings about sentences that mislead: each kind, where it points, and documents without any.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Warnings.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using mirvak_test::ChainWord;
using mirvak_test::Visible;

namespace {

// "offset:kind" for each warning, kinds as E (empty statement), O (one word), G (growing),
// Q (empty question).
std::string Render(const std::vector<Warning>& warnings) {
  // Keeps the order of the warnings and puts a space only between them, so two empty statements
  // give "17:E 18:E" and no warnings give an empty string.
  std::string out;
  for (const Warning& warning : warnings) {
    if (!out.empty()) out += ' ';
    out += std::to_string(warning.Offset) + ":";
    // There is no default branch: a kind not listed here would leave an offset without a letter,
    // which matches no expected string.
    switch (warning.Kind) {
      case WarningKind::EmptyStatement:
        out += 'E';
        break;
      case WarningKind::OneWordStatement:
        out += 'O';
        break;
      case WarningKind::GrowingStatement:
        out += 'G';
        break;
      case WarningKind::EmptyQuestion:
        out += 'Q';
        break;
    }
  }
  return out;
}

TEST(Warnings, EachKindAtItsSentence) {
  struct Case {
    const char* name;
    const char* text;
    const char* warnings;
  };
  // Offsets count bytes from the start of the text to the first character of the sentence, past
  // leading white space: in the "one word" row the statement takes 17 bytes, the line break 2 and
  // the indentation 2, so "dogs" is at 21. Growth means that a word comes back with company: p
  // leads to r and r to "p c", while "x are x." returns x alone.
  const Case kCases[] = {
      {"clean", "cats are mammals.\r\nmammals are animals.\r\nare cats animals?", ""},
      {"extra periods", "cats are animals...", "17:E 18:E"},
      {"link words only", "cats are animals. is a.", "18:E"},
      {"one word", "cats are animals.\r\n  dogs.", "21:O"},
      {"a word into itself and more", "x are x x.", "0:G"},
      {"a word into itself and another", "x are y x.", "0:G"},
      {"growing through another statement", "p are r.\r\nr are p c.", "0:G 10:G"},
      {"a statement that only leads into growth is not flagged", "q are p. p are r. r are p c.",
       "9:G 18:G"},
      {"a word into itself alone does not grow", "x are x.", ""},
      {"a cycle that keeps its length does not grow", "cats are animals. animals are cats.", ""},
      {"question without content words", "cats are animals. is the? are cats?", "18:Q"},
      {"a lone question mark", "cats are animals.\r\n?", "19:Q"},
      {"blank sentences are no statements", "cats are animals.\r\n\r\n  \r\n", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(FindSentenceWarnings(c.text)), c.warnings) << Visible(c.text);
  }
}

// The messages quote the words in lower case though the text has "Dogs" and "X", and "X are x X."
// counts as growing only because X and x are taken as one word.
TEST(Warnings, MessagesNameTheWord) {
  const std::vector<Warning> warnings = FindSentenceWarnings("Dogs. X are x X.");
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].Message,
            "this statement has one content word, \"dogs\", so it settles every question that "
            "begins or ends with it");
  EXPECT_EQ(warnings[1].Message,
            "this statement rewrites \"x\" into something that holds \"x\" again and more, "
            "directly or through other statements, so searches through it never end and are cut "
            "short");
}

TEST(Warnings, ALongChainIsCheckedWithoutRecursion) {
  // w0 are w1. ... w99999 are w0 w0: one component of 100,000 words that grows.
  std::string text;
  constexpr int kWords = 100000;
  // Stops one word short, which gives 99,999 statements; the sentence after the loop adds the last
  // one and closes the circle back to w0.
  for (int i = 0; i + 1 < kWords; ++i) {
    text += ChainWord(i) + " are " + ChainWord(i + 1) + ".";
  }
  text += ChainWord(kWords - 1) + " are w0 w0.";
  // Every statement lies on the circle that turns w0 into "w0 w0", so each gets its own warning. A
  // search that recursed once for each word would go 100,000 calls deep and could exhaust the
  // stack.
  EXPECT_EQ(FindSentenceWarnings(text).size(), static_cast<std::size_t>(kWords));
}

}  // namespace

}  // namespace mirvak

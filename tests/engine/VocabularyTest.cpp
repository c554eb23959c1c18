// The vocabulary: the look-up finds the lowest entry equal without regard to case, and every word
// keeps its index.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "base/ByteScan.h"
#include "base/FoldCase.h"
#include "base/KeyedHash.h"
#include "engine/Vocabulary.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using namespace std::string_view_literals;
using mirvak_test::Visible;

namespace {

TEST(Vocabulary, LookupFindsTheLowestEntryWithoutRegardToCase) {
  Vocabulary words;
  EXPECT_EQ(words.IndexOf("cats"), -1) << "empty vocabulary";
  EXPECT_EQ(words.Add("?"), 0);
  EXPECT_EQ(words.Add("b"), 1);
  EXPECT_EQ(words.Add("Cats"), 2);
  EXPECT_EQ(words.Add("cats"), 3) << "Add appends also when an equal entry exists";
  EXPECT_EQ(words.Add("?"), 4);
  EXPECT_EQ(words.Count(), 5);

  struct Case {
    const char* name;
    const char* word;
    std::int32_t index;
  };
  const Case kCases[] = {
      {"lowest of two equal entries", "cats", 2}, {"other case", "CATS", 2},
      {"question mark appended twice", "?", 0},   {"missing word", "dogs", -1},
      {"a prefix is not the word", "cat", -1},    {"empty word", "", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(words.IndexOf(c.word), c.index);
  }
  EXPECT_EQ(words[2], "Cats") << "entries keep the form they were added in";
  EXPECT_EQ(words[3], "cats");
}

TEST(Vocabulary, FindOrAddKeepsTheFormReadFirst) {
  Vocabulary words;
  EXPECT_EQ(words.FindOrAdd("Ärzte"), 0);
  EXPECT_EQ(words.FindOrAdd("ärzte"), 0);
  EXPECT_EQ(words.FindOrAdd("ÄRZTE"), 0);
  EXPECT_EQ(words.FindOrAdd("\xC4rzte"), 1) << "Windows-1252 form is another word";
  EXPECT_EQ(words.FindOrAdd("\xE4rzte"), 2);
  EXPECT_EQ(words.FindOrAdd("\xC4RZTE"), 1);
  EXPECT_EQ(words.Count(), 3);
  EXPECT_EQ(words[0], "Ärzte");
  EXPECT_EQ(words.size(), 3u);
}

TEST(Vocabulary, ManyWordsKeepTheirIndices) {
  // Growing the index many times over must not lose or move an entry.
  Vocabulary words;
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(words.Add("Word" + std::to_string(i)), i);
  for (int i = 0; i < 20000; i += 997) {
    SCOPED_TRACE(i);
    EXPECT_EQ(words.IndexOf("WORD" + std::to_string(i)), i);
    EXPECT_EQ(words.FindOrAdd("word" + std::to_string(i)), i);
  }
  EXPECT_EQ(words.Count(), 20000);
}

// A released index is made again by whichever call needs it next, and every word keeps its index:
// the lowest of equal entries, the form read first, and a folded key that differs from its entry.
TEST(Vocabulary, AReleasedIndexIsMadeAgainByTheNextLookUp) {
  struct Case {
    const char* name;
    std::function<std::int32_t(Vocabulary&)> call;
    std::int32_t expected;
  };
  const Case kCases[] = {
      {"IndexOf, the lowest of two equal entries",
       [](Vocabulary& w) { return w.IndexOf("CATS"); }, 1},
      {"IndexOf, a folded key", [](Vocabulary& w) { return w.IndexOf("ärzte"); }, 3},
      {"IndexOf, a missing word", [](Vocabulary& w) { return w.IndexOf("dogs"); }, -1},
      {"FindOrAdd finds", [](Vocabulary& w) { return w.FindOrAdd("ÄRZTE"); }, 3},
      {"FindOrAddFolded with its hash finds",
       [](Vocabulary& w) { return w.FindOrAddFolded("word17", w.HashOfKey("word17")); }, 21},
      {"FindOrAddFolded with its hash adds",
       [](Vocabulary& w) { return w.FindOrAddFolded("new", w.HashOfKey("new")); }, 1004},
      {"Add appends", [](Vocabulary& w) { return w.Add("cats"); }, 1004},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Vocabulary words;
    words.Add("?");
    words.Add("Cats");
    words.Add("cats");
    words.Add("Ärzte");
    for (int i = 0; i < 1000; ++i) words.Add("word" + std::to_string(i));
    words.ReleaseIndex();
    EXPECT_EQ(words.IndexBytes(), 0u);
    EXPECT_EQ(c.call(words), c.expected);
    EXPECT_GT(words.IndexBytes(), 0u);
    // The index made again serves later look-ups, new words included.
    EXPECT_EQ(words.FindOrAdd("cats"), 1);
    EXPECT_EQ(words.FindOrAdd("word999"), 1003);
    const std::int32_t later = words.FindOrAdd("later");
    EXPECT_EQ(later, words.Count() - 1);
    EXPECT_EQ(words.IndexOf("LATER"), later);
  }
  Vocabulary empty;
  empty.ReleaseIndex();
  EXPECT_EQ(empty.IndexOf("x"), -1);
  EXPECT_EQ(empty.FindOrAddFolded("x", empty.HashOfKey("x")), 0);
}

// Words that share their first eight bytes, or are a prefix of one another, are told apart past
// them; a word whose key is not itself is found by its key however long it is.
TEST(Vocabulary, WordsAreToldApartPastTheirFirstEightBytes) {
  Vocabulary words;
  const std::string_view kEntries[] = {
      "abcdefgh"sv,
      "abcdefghi"sv,
      "abcdefghj"sv,
      "abcdefg"sv,
      ""sv,
      "a\0"sv,
      "a"sv,
      "STRASSENBAHNHALTESTELLE"sv,
      "Straßenbahnhaltestellen"sv,
      "abcdefghijklmnopqrstuvwxyz"sv,
  };
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    ASSERT_EQ(words.FindOrAdd(kEntries[i]), static_cast<std::int32_t>(i)) << Visible(kEntries[i]);
  }
  struct Case {
    const char* name;
    std::string_view word;
    std::int32_t index;
  };
  const Case kCases[] = {
      {"eight bytes", "ABCDEFGH"sv, 0},
      {"nine bytes", "abcdefghI"sv, 1},
      {"nine bytes, the last differs", "abcdefghj"sv, 2},
      {"seven bytes", "abcdefg"sv, 3},
      {"empty", ""sv, 4},
      {"a NUL after the letter", "A\0"sv, 5},
      {"long, folded fully", "straßenbahnhaltestelle"sv, 7},
      {"long, one letter more", "STRASSENBAHNHALTESTELLEN"sv, 8},
      {"long, differing at the end", "abcdefghijklmnopqrstuvwxyZ"sv, 9},
      {"long, missing", "abcdefghijklmnopqrstuvwxy"sv, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(words.IndexOf(c.word), c.index);
  }
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    EXPECT_EQ(words[static_cast<std::int32_t>(i)], kEntries[i]) << "entries stay as added";
  }
}

}  // namespace

namespace {

// Thousands of words of one length that differ in a few bytes: the look-up tells every one apart
// and finds each, also in another case.
TEST(Vocabulary, ManyWordsOfOneLengthKeepTheirOwnPositions) {
  Vocabulary words;
  for (int i = 0; i < 5000; ++i) {
    char word[9];
    std::snprintf(word, sizeof word, "w%07d", i);
    ASSERT_EQ(words.FindOrAdd(word), i);
  }
  for (int i = 0; i < 5000; i += 7) {
    char word[9];
    std::snprintf(word, sizeof word, "W%07d", i);
    ASSERT_EQ(words.IndexOf(word), i) << word;
  }
  EXPECT_EQ(words.Count(), 5000);
}

}  // namespace

}  // namespace mirvak

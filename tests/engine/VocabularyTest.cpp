// The vocabulary and its case folding: the look-up finds the lowest entry equal without regard to
// case, A to Z always fold, and valid UTF-8 folds by Unicode case folding.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "engine/ByteScan.h"
#include "engine/FoldCase.h"
#include "engine/KeyedHash.h"
#include "engine/Vocabulary.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using namespace std::string_view_literals;
using mirvak_test::Visible;

namespace {

TEST(FoldCase, EqualKeysExactlyForWordsEqualWithoutRegardToCase) {
  struct Case {
    const char* name;
    std::string_view a;
    std::string_view b;
    bool sameKey;
  };
  const Case kCases[] = {
      {"A to Z", "CaTs"sv, "cats"sv, true},
      {"digits and punctuation stay", "x-1,"sv, "X-1,"sv, true},
      {"different words", "cats"sv, "cat"sv, false},
      {"empty", ""sv, ""sv, true},
      {"UTF-8 umlaut", "Ärzte"sv, "ärzte"sv, true},
      {"UTF-8 umlaut with capitals", "ÄRZTE"sv, "ärzte"sv, true},
      {"UTF-8 Cyrillic", "ЖУК"sv, "жук"sv, true},
      {"UTF-8 Greek final sigma", "ΟΔΟΣ"sv, "οδος"sv, true},
      {"UTF-8 full folding of sharp s", "STRASSE"sv, "straße"sv, true},
      {"capital sharp s", "ẞ"sv, "ss"sv, true},
      {"final sigma", "ς"sv, "σ"sv, true},
      {"dotted capital I folds to i and a combining dot", "İ"sv, "i\u0307"sv, true},
      {"dotted capital I is not plain i", "İ"sv, "i"sv, false},
      {"title-case DŽ", "ǅ"sv, "ǆ"sv, true},
      {"capital DŽ", "Ǆ"sv, "ǆ"sv, true},
      {"the ligature fi", "ﬁ"sv, "FI"sv, true},
      {"Kelvin sign", "\u212A"sv, "k"sv, true},
      {"a letter beyond the first plane", "\U00010400"sv, "\U00010428"sv, true},
      {"Cherokee folds to its capitals", "\uAB70"sv, "\u13A0"sv, true},
      {"UTF-8 different letters", "ärzte"sv, "arzte"sv, false},
      {"Windows-1252 umlauts do not fold", "\xC4rzte"sv, "\xE4rzte"sv, false},
      {"Windows-1252 word folds A to Z", "\xC4RZTE"sv, "\xC4rzte"sv, true},
      {"UTF-8 and Windows-1252 forms differ", "ärzte"sv, "\xE4rzte"sv, false},
      {"NUL is an ordinary byte", "A\0B"sv, "a\0b"sv, true},
      {"NUL is not the end", "a\0b"sv, "a\0c"sv, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string keyA = FoldCase(c.a);
    const std::string keyB = FoldCase(c.b);
    EXPECT_EQ(keyA == keyB, c.sameKey) << Visible(c.a) << " -> " << Visible(keyA) << ", "
                                       << Visible(c.b) << " -> " << Visible(keyB);
  }
}

TEST(FoldCase, InvalidUtf8FoldsOnlyAToZAndKeepsEveryOtherByte) {
  const std::string_view word = "AB\xC4\xFF\x80z\0Z"sv;
  EXPECT_EQ(FoldCase(word), "ab\xC4\xFF\x80z\0z"sv);
}

TEST(FoldCase, ReusedKeyIsReplacedNotAppended) {
  std::string key = "left over";
  FoldCase("CATS", key);
  EXPECT_EQ(key, "cats");
  FoldCase("Ärzte", key);
  EXPECT_EQ(key, FoldCase("ärzte"));
}

TEST(IsValidUtf8, AcceptsWellFormedUtf8Only) {
  struct Case {
    const char* name;
    std::string_view text;
    bool valid;
  };
  const Case kCases[] = {
      {"empty", ""sv, true},
      {"ASCII with NUL", "cats\0dogs"sv, true},
      {"two-byte", "\xC3\xA4"sv, true},
      {"three-byte", "\xE2\x82\xAC"sv, true},
      {"four-byte", "\xF0\x9F\x98\x80"sv, true},
      {"highest code point", "\xF4\x8F\xBF\xBF"sv, true},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "abc"sv,
       true},
      {"lone continuation byte", "\x80"sv, false},
      {"Windows-1252 letter", "caf\xE9"sv, false},
      {"truncated sequence", "\xE2\x82"sv, false},
      {"truncated at the end of a word", "ab\xC3"sv, false},
      {"overlong slash", "\xC0\xAF"sv, false},
      {"overlong three-byte", "\xE0\x80\xAF"sv, false},
      {"UTF-16 surrogate", "\xED\xA0\x80"sv, false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"sv, false},
      {"byte FF", "\xFF"sv, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << Visible(c.text);
  }
}

TEST(Vocabulary, LookupFindsTheLowestEntryWithoutRegardToCase) {
  TmVocabulary words;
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
  TmVocabulary words;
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
  TmVocabulary words;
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
    std::function<std::int32_t(TmVocabulary&)> call;
    std::int32_t expected;
  };
  const Case kCases[] = {
      {"IndexOf, the lowest of two equal entries",
       [](TmVocabulary& w) { return w.IndexOf("CATS"); }, 1},
      {"IndexOf, a folded key", [](TmVocabulary& w) { return w.IndexOf("ärzte"); }, 3},
      {"IndexOf, a missing word", [](TmVocabulary& w) { return w.IndexOf("dogs"); }, -1},
      {"FindOrAdd finds", [](TmVocabulary& w) { return w.FindOrAdd("ÄRZTE"); }, 3},
      {"FindOrAddFolded with its hash finds",
       [](TmVocabulary& w) { return w.FindOrAddFolded("word17", w.HashOfKey("word17")); }, 21},
      {"FindOrAddFolded with its hash adds",
       [](TmVocabulary& w) { return w.FindOrAddFolded("new", w.HashOfKey("new")); }, 1004},
      {"Add appends", [](TmVocabulary& w) { return w.Add("cats"); }, 1004},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TmVocabulary words;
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
  TmVocabulary empty;
  empty.ReleaseIndex();
  EXPECT_EQ(empty.IndexOf("x"), -1);
  EXPECT_EQ(empty.FindOrAddFolded("x", empty.HashOfKey("x")), 0);
}

// Words that share their first eight bytes, or are a prefix of one another, are told apart past
// them; a word whose key is not itself is found by its key however long it is.
TEST(Vocabulary, WordsAreToldApartPastTheirFirstEightBytes) {
  TmVocabulary words;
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

// SipHash-1-3 under the all-zero key gives the values published for it, so the function is the
// one named and not merely some keyed hash.
TEST(KeyedHash, SipHash13GivesThePublishedValues) {
  const TmHashKey zero{0, 0};
  struct Case {
    std::string_view input;
    std::uint64_t hash;
  };
  const Case kCases[] = {
      {"", 0xd1fba762150c532cull},
      {"siphash", 0x8264ceeccb16bcbeull},
      {"digest-sip_hash", 0xce31007e34130c0aull},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.input));
    EXPECT_EQ(SipHash13(zero, c.input), c.hash);
  }
}

TEST(KeyedHash, DependsOnTheKeyAndOnEveryByteAndTheLength) {
  const TmHashKey keyA{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull};
  const TmHashKey keyB{0x0706050403020100ull, 0x0F0E0D0C0B0A0909ull};
  struct Case {
    const char* name;
    std::string_view a;
    std::string_view b;
  };
  const Case kCases[] = {
      {"one byte differs", "cats"sv, "catz"sv},
      {"a trailing NUL", "ab"sv, "ab\0"sv},
      {"empty and NUL", ""sv, "\0"sv},
      {"eight bytes and nine", "abcdefgh"sv, "abcdefgh\0"sv},
      {"a difference past the first block", "abcdefghij"sv, "abcdefghik"sv},
  };
  struct Hash {
    const char* name;
    std::uint64_t (*hash)(const TmHashKey&, std::string_view);
  };
  const Hash kHashes[] = {{"SipHash13", &SipHash13}, {"MixHash", &MixHash}};
  for (const Hash& h : kHashes) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(h.name) + ": " + c.name);
      EXPECT_EQ(h.hash(keyA, c.a), h.hash(keyA, c.a));
      EXPECT_NE(h.hash(keyA, c.a), h.hash(keyA, c.b));
      EXPECT_NE(h.hash(keyA, c.a), h.hash(keyB, c.a));
    }
  }
}

// A key of up to eight bytes hashes the same from its head (as a table's slot keeps it) as from
// its bytes.
TEST(KeyedHash, AShortKeyHashesTheSameFromItsHead) {
  const TmHashKey key{0x0123456789ABCDEFull, 0x1122334455667788ull};
  const std::string_view bytes = "abcdefgh"sv;
  for (std::size_t length = 0; length <= 8; ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    const std::string_view word = bytes.substr(0, length);
    const std::uint64_t head = length == 0 ? 0 : LoadUpTo8(word.data(), length);
    EXPECT_EQ(MixHashOfHead(key, head, length), MixHash(key, word));
  }
}

// A table takes the low bits of a hash. Words that differ only in a byte far from those bits, or
// only in their length, must still spread over the table's places, under any key.
TEST(KeyedHash, WordsThatDifferInOneByteSpreadOverTheLowBits) {
  const TmHashKey keys[] = {{1, 2}, {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull}};
  for (const TmHashKey& key : keys) {
    for (const std::size_t length : {std::size_t{8}, std::size_t{16}, std::size_t{24}}) {
      for (std::size_t place = 0; place < length; place += 7) {
        SCOPED_TRACE("length " + std::to_string(length) + ", byte " + std::to_string(place));
        std::set<std::uint64_t> lowBits;
        std::string word(length, 'a');
        for (int value = 0; value < 256; ++value) {
          word[place] = static_cast<char>(value);
          lowBits.insert(MixHash(key, word) & 0xFFF);
        }
        // 256 random values in 4096 places fill about 248 of them.
        EXPECT_GE(lowBits.size(), 235u);
      }
    }
    std::set<std::uint64_t> lowBits;
    for (std::size_t length = 0; length < 256; ++length) {
      lowBits.insert(MixHash(key, std::string(length, '\0')) & 0xFFF);
    }
    EXPECT_GE(lowBits.size(), 235u) << "lengths";
  }
}

TEST(KeyedHash, TheProcessKeyIsDrawnOnce) {
  EXPECT_EQ(&ProcessHashKey(), &ProcessHashKey());
  const TmHashKey& key = ProcessHashKey();
  EXPECT_FALSE(key.k0 == 0 && key.k1 == 0);
}

// Thousands of words of one length that differ in a few bytes: the look-up tells every one apart
// and finds each, also in another case.
TEST(Vocabulary, ManyWordsOfOneLengthKeepTheirOwnPositions) {
  TmVocabulary words;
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

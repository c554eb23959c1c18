// Case folding: A to Z always fold, valid UTF-8 folds by Unicode's full case folding, and any
// other bytes keep their own key.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/FoldCase.h"
#include "tests/base/BaseTestSupport.h"

namespace mirvak {

using namespace std::string_view_literals;
using mirvak_test::Visible;

namespace {

// Each word is folded on its own and only the equality of the two keys is checked, so the table
// doesn't fix a key's bytes. Rows that expect different keys matter as much as the others: they
// fail if folding merges too much, such as dropping the umlaut of "ärzte". A key can be longer
// than its word: "İ" is two bytes, its folding, i and U+0307, three.
TEST(FoldCase, EqualKeysExactlyForWordsEqualWithoutRegardToCase) {
  struct Case {
    const char* name;
    // Views made with the sv suffix keep their full length. Built from a plain C string, "a\0b"
    // and "a\0c" would both end at the NUL and compare equal.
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
  // The last Z stands behind both the invalid bytes and the NUL, so its folding shows that neither
  // ends the work early.
  const std::string_view word = "AB\xC4\xFF\x80z\0Z"sv;
  EXPECT_EQ(FoldCase(word), "ab\xC4\xFF\x80z\0z"sv);
}

TEST(FoldCase, ReusedKeyIsReplacedNotAppended) {
  // Longer than "cats", so a tail left from the old content would show as well as an append.
  std::string key = "left over";
  FoldCase("CATS", key);
  EXPECT_EQ(key, "cats");
  // A word outside ASCII takes the same reused string, now holding "cats", and must match the key
  // returned by the other overload.
  FoldCase("Ärzte", key);
  EXPECT_EQ(key, FoldCase("ärzte"));
}

TEST(IsValidUtf8, AcceptsWellFormedUtf8Only) {
  struct Case {
    const char* name;
    std::string_view text;
    bool valid;
  };
  // Several rows sit on either side of a limit: F4 8F BF BF is U+10FFFF, and F4 90 80 80 would be
  // U+110000. The byte-order mark's literal is split because a, b and c are hex digits and would
  // otherwise be read as part of the \xBF escape.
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

}  // namespace

}  // namespace mirvak

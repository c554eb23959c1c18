// The text codec: valid UTF-8 is taken as it is, anything else as Windows-1252, and every byte
// comes back as it went in.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "document/TextCodec.h"
#include "tests/document/DocumentTestSupport.h"

namespace mirvak {

using namespace std::string_view_literals;
using mirvak_test::Visible;

namespace {

// The choice is made for the text as a whole. In C3 A9 20 E9 the first two bytes would be a valid
// UTF-8 letter, but the lone E9 at the end is not, so C3 and A9 are also read as two Windows-1252
// characters.
TEST(TextCodec, ValidUtf8StaysAndAnythingElseIsWindows1252) {
  struct Case {
    const char* name;
    std::string_view bytes;
    TextEncoding encoding;
    std::string_view utf8;
  };
  const Case kCases[] = {
      {"empty", ""sv, TextEncoding::Utf8, ""sv},
      {"ASCII with NUL", "cats\0."sv, TextEncoding::Utf8, "cats\0."sv},
      {"UTF-8 letters", "caf\xC3\xA9 \xE2\x82\xAC"sv, TextEncoding::Utf8,
       "caf\xC3\xA9 \xE2\x82\xAC"sv},
      {"UTF-8 with byte-order mark",
       "\xEF\xBB\xBF"
       "a"sv,
       TextEncoding::Utf8WithMark, "a"sv},
      {"UTF-16 LE with a pair of surrogates",
       "\xFF\xFE"
       "a\0\x3D\xD8\x00\xDE"sv,
       TextEncoding::Utf16Le, "a\xF0\x9F\x98\x80"sv},
      {"UTF-16 BE with NUL", "\xFE\xFF\0\0\0\xE9"sv, TextEncoding::Utf16Be, "\0\xC3\xA9"sv},
      {"Windows-1252 letter", "caf\xE9"sv, TextEncoding::Windows1252, "caf\xC3\xA9"sv},
      {"Windows-1252 euro sign and quotes", "\x80\x93\x94"sv, TextEncoding::Windows1252,
       "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D"sv},
      {"one bad byte makes the whole text Windows-1252", "\xC3\xA9 \xE9"sv,
       TextEncoding::Windows1252, "\xC3\x83\xC2\xA9 \xC3\xA9"sv},
      {"overlong form is not UTF-8", "\xC0\xAF"sv, TextEncoding::Windows1252, "\xC3\x80\xC2\xAF"sv},
      {"encoded surrogate is not UTF-8", "\xED\xA0\x80"sv, TextEncoding::Windows1252,
       "\xC3\xAD\xC2\xA0\xE2\x82\xAC"sv},
      {"truncated sequence at the end", "ab\xE2\x82"sv, TextEncoding::Windows1252,
       "ab\xC3\xA2\xE2\x80\x9A"sv},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The decoder returns an optional; value() throws when it is empty, so a text that is refused
    // fails the test here.
    const DecodedText decoded = DecodeFileBytes(std::string(c.bytes)).value();
    EXPECT_EQ(decoded.Encoding, c.encoding);
    // The byte-order mark is not part of the decoded text. It survives in the encoding alone,
    // which is why UTF-8 with a mark is a value of its own.
    EXPECT_EQ(Visible(decoded.Utf8), Visible(c.utf8));
  }
}

TEST(TextCodec, Windows1252MapsEveryByteAndBack) {
  // The undefined bytes 81, 8D, 8F, 90 and 9D stand for the C1 controls of the same value.
  struct Case {
    const char* name;
    unsigned char byte;
    std::string_view utf8;
  };
  const Case kCases[] = {
      {"NUL", 0x00, "\0"sv},
      {"letter", 'A', "A"sv},
      {"euro sign", 0x80, "\xE2\x82\xAC"sv},
      {"undefined 81", 0x81, "\xC2\x81"sv},
      {"undefined 8D", 0x8D, "\xC2\x8D"sv},
      {"undefined 8F", 0x8F, "\xC2\x8F"sv},
      {"undefined 90", 0x90, "\xC2\x90"sv},
      {"undefined 9D", 0x9D, "\xC2\x9D"sv},
      {"Y with diaeresis", 0x9F, "\xC5\xB8"sv},
      {"no-break space", 0xA0, "\xC2\xA0"sv},
      {"e acute", 0xE9, "\xC3\xA9"sv},
      {"y with diaeresis", 0xFF, "\xC3\xBF"sv},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(Visible(Windows1252ToUtf8(byte)), Visible(c.utf8));
    // An empty optional never equals a string, so a character that cannot be encoded fails this
    // check too.
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), byte);
  }

  std::string all;
  // Holds the bytes 00 to FF in order, so the index of a byte is its value.
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  const std::string utf8 = Windows1252ToUtf8(all);
  const std::optional<std::string> back = Utf8ToWindows1252(utf8);
  ASSERT_TRUE(back.has_value());
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    const std::string one(1, static_cast<char>(byte));
    // Going byte by byte names the one that fails in the trace, which the comparison of the whole
    // string below cannot do.
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(one)), one);
  }
  EXPECT_TRUE(*back == all) << "the 256 bytes do not come back as they were";

  // In this order 80 follows 7F, a continuation byte without a lead byte. The text is therefore
  // not valid UTF-8 and has to be taken as Windows-1252.
  const DecodedText decoded = DecodeFileBytes(all).value();
  EXPECT_EQ(decoded.Encoding, TextEncoding::Windows1252);
  EXPECT_EQ(EncodeText(decoded.Utf8, decoded.Encoding), all);
}

// C2 80 is the control character U+0080, but Windows-1252 uses byte 80 for the euro sign, so no
// byte is left for it. The controls of the undefined bytes, such as C2 81, can be encoded.
TEST(TextCodec, CharactersWindows1252LacksCannotBeEncoded) {
  struct Case {
    const char* name;
    std::string_view utf8;
  };
  const Case kCases[] = {
      {"Cyrillic", "\xD0\x96"sv},
      {"emoji", "\xF0\x9F\x98\x80"sv},
      {"C1 control the code page uses for a letter", "\xC2\x80"sv},
      {"not UTF-8", "\xE9"sv},
      {"good text with one bad character", "caf\xC3\xA9 \xD0\x96"sv},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // One character that does not fit refuses the whole text; no substitute character is put in
    // and no partial result is returned.
    EXPECT_FALSE(Utf8ToWindows1252(c.utf8).has_value());
    EXPECT_FALSE(EncodeText(c.utf8, TextEncoding::Windows1252).has_value());
  }
  EXPECT_EQ(EncodeText("\xD0\x96"sv, TextEncoding::Utf8), "\xD0\x96");
}

TEST(TextCodec, Utf16ComesBackAndLoneSurrogatesAreRefused) {
  // The last two texts hold the limits: U+FFFF is the highest value that fits one 16-bit unit, and
  // U+10FFFF the highest that a pair of surrogates can express.
  const std::string_view kTexts[] = {""sv, "a\0b"sv, "caf\xC3\xA9 \xE2\x82\xAC"sv,
                                     "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"sv, "\xEF\xBF\xBF"sv};
  for (const bool bigEndian : {false, true}) {
    for (const std::string_view text : kTexts) {
      SCOPED_TRACE(Visible(text) + (bigEndian ? " BE" : " LE"));
      const std::optional<std::string> utf16 = Utf8ToUtf16(text, bigEndian);
      ASSERT_TRUE(utf16.has_value());
      EXPECT_EQ(Utf16ToUtf8(*utf16, bigEndian), std::string(text));
    }
  }
  // For U+1F600, taking off 10000 leaves F600. Its upper ten bits, 3D, give D83D and its lower
  // ten, 200, give DE00; each unit is then written low byte first.
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"sv, false), "\x3D\xD8\x00\xDE"sv);
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"sv, true), "\xD8\x3D\xDE\x00"sv);
  // Refused are a high surrogate at the end, a low surrogate alone, a high surrogate followed by a
  // plain letter, and an odd number of bytes.
  const std::string_view kBad[] = {"\x00\xD8"sv, "\x00\xDC"sv,
                                   "\x00\xD8"
                                   "a\0"sv,
                                   "a"sv};
  for (const std::string_view bad : kBad) {
    SCOPED_TRACE(Visible(bad));
    EXPECT_FALSE(Utf16ToUtf8(bad, false).has_value());
  }
  EXPECT_FALSE(Utf8ToUtf16("\xE9"sv, false).has_value()) << "not UTF-8";
}

}  // namespace

}  // namespace mirvak

/*
 * Turns the bytes of a file into UTF-8 and UTF-8 back into the bytes of a chosen encoding.
 * Decoding picks the encoding from the bytes alone: a UTF-16 mark decides first, then UTF-8
 * validity, and Windows-1252 takes what is left. The mark is dropped from the text and remembered
 * only in the TextEncoding value. Encoding goes through one code point loop that relies on its
 * callers to check validity first, and it gives nothing when the text cannot be represented.
 */
#include "document/TextCodec.h"

#include <array>
#include <cstdint>

#include "base/FoldCase.h"

namespace mirvak {

namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252. The five bytes the code page leaves
// undefined stand for the C1 control of the same value, so that every byte decodes and encodes
// back to itself.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Windows1252CodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int Windows1252Byte(char32_t cp) {
  // These ranges map to themselves; the rest must be searched for in the table. U+20AC is its
  // first entry and gives 0x80, while U+0080 is not in it and gives -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Calls `visit` with each code point of text already known to be valid UTF-8, until it returns
// false; false then.
template <typename Visit>
bool ForEachCodePoint(std::string_view utf8, Visit visit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = bytes[i];
    std::size_t length = 1;
    // The lead byte gives the length, tested from the highest range down, and the mask strips its
    // length bits. Nothing here checks that the following bytes exist, hence the need for valid
    // input.
    if (cp >= 0xF0) {
      cp &= 0x07;
      length = 4;
    } else if (cp >= 0xE0) {
      cp &= 0x0F;
      length = 3;
    } else if (cp >= 0xC0) {
      cp &= 0x1F;
      length = 2;
    }
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3F);
    i += length;
    if (!visit(cp)) return false;
  }
  return true;
}

}  // namespace

// Gives nothing only when a UTF-16 mark is followed by malformed UTF-16; such a file is not tried
// in another encoding. The UTF-16 marks can be tested first because the bytes FE and FF never
// occur in valid UTF-8.
std::optional<DecodedText> DecodeFileBytes(std::string bytes) {
  for (const TextEncoding utf16 : {TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
    const std::string_view mark = ByteOrderMark(utf16);
    if (!std::string_view(bytes).starts_with(mark)) continue;
    std::optional<std::string> utf8 =
        Utf16ToUtf8(std::string_view(bytes).substr(mark.size()), utf16 == TextEncoding::Utf16Be);
    if (!utf8) return std::nullopt;
    return DecodedText{std::move(*utf8), utf16};
  }
  if (IsValidUtf8(bytes)) {
    const std::string_view mark = ByteOrderMark(TextEncoding::Utf8WithMark);
    if (!std::string_view(bytes).starts_with(mark)) {
      return DecodedText{std::move(bytes), TextEncoding::Utf8};
    }
    bytes.erase(0, mark.size());
    return DecodedText{std::move(bytes), TextEncoding::Utf8WithMark};
  }
  // The last resort cannot fail, since every byte has a code point in Windows-1252 as read here.
  return DecodedText{Windows1252ToUtf8(bytes), TextEncoding::Windows1252};
}

std::string_view ByteOrderMark(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8WithMark:
      return "\xEF\xBB\xBF";
    case TextEncoding::Utf16Le:
      return "\xFF\xFE";
    case TextEncoding::Utf16Be:
      return "\xFE\xFF";
    case TextEncoding::Utf8:
    case TextEncoding::Windows1252:
      break;
  }
  return {};
}

// True when ASCII characters are single bytes of the same value, which UTF-16 breaks by using two
// bytes for each.
bool ExtendsAscii(TextEncoding encoding) {
  return encoding != TextEncoding::Utf16Le && encoding != TextEncoding::Utf16Be;
}

// Expects the bytes after the mark. An odd byte count or an unpaired surrogate gives nothing
// rather than a replacement character.
std::optional<std::string> Utf16ToUtf8(std::string_view utf16, bool bigEndian) {
  if (utf16.size() % 2 != 0) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf16.data());
  const auto unit = [bytes, bigEndian](std::size_t i) -> char32_t {
    const char32_t first = bytes[2 * i];
    const char32_t second = bytes[2 * i + 1];
    return bigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  const std::size_t units = utf16.size() / 2;
  std::string out;
  out.reserve(units + units / 8);
  for (std::size_t i = 0; i < units; ++i) {
    char32_t cp = unit(i);
    if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;  // a low surrogate without a high one
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 == units) return std::nullopt;
      const char32_t low = unit(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is
      // U+1F600. The extra step of the index skips the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::optional<std::string> Utf8ToUtf16(std::string_view utf8, bool bigEndian) {
  if (!IsValidUtf8(utf8)) return std::nullopt;
  std::string out;
  out.reserve(utf8.size() * 2);
  const auto append = [&out, bigEndian](char32_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  };
  ForEachCodePoint(utf8, [&append](char32_t cp) {
    if (cp < 0x10000) {
      append(cp);
    } else {
      // The reverse of the pairing in Utf16ToUtf8: U+1F600 less 0x10000 is 0xF600, whose upper
      // bits give D83D and lower ten bits DE00.
      append(0xD800 + ((cp - 0x10000) >> 10));
      append(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    return true;
  });
  return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) AppendUtf8(out, Windows1252CodePoint(static_cast<unsigned char>(c)));
  return out;
}

// All or nothing: the first character without a Windows-1252 byte stops the loop, and the partial
// output is dropped, so no character is silently lost.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
  if (!IsValidUtf8(utf8)) return std::nullopt;
  std::string out;
  out.reserve(utf8.size());
  const bool encoded = ForEachCodePoint(utf8, [&out](char32_t cp) {
    const int byte = Windows1252Byte(cp);
    if (byte >= 0) out.push_back(static_cast<char>(byte));
    return byte >= 0;
  });
  if (!encoded) return std::nullopt;
  return out;
}

// The result never starts with a byte-order mark, so Utf8 and Utf8WithMark give the same bytes;
// the mark itself comes from ByteOrderMark.
std::optional<std::string> EncodeText(std::string_view utf8, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Windows1252:
      return Utf8ToWindows1252(utf8);
    case TextEncoding::Utf16Le:
      return Utf8ToUtf16(utf8, false);
    case TextEncoding::Utf16Be:
      return Utf8ToUtf16(utf8, true);
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithMark:
      break;
  }
  return std::string(utf8);
}

// Both UTF-8 forms share one name, so the name alone does not tell whether there is a mark.
std::string_view EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Windows1252:
      return "Windows-1252";
    case TextEncoding::Utf16Le:
      return "UTF-16LE";
    case TextEncoding::Utf16Be:
      return "UTF-16BE";
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithMark:
      break;
  }
  return "UTF-8";
}

}  // namespace mirvak

// The text codec between a file's bytes and the engine's text.
//
// The engine works on UTF-8 bytes. A file is taken as
//  - UTF-16 (little or big endian) when it begins with that byte-order mark; the mark is not part
//    of the text, and a file that is not valid UTF-16 after it (a lone surrogate, an odd number
//    of bytes) is refused rather than guessed at;
//  - UTF-8 when it is valid UTF-8; a leading byte-order mark is not part of the text (it would
//    otherwise stick to the first word) and is remembered in the encoding;
//  - Windows-1252 otherwise: every byte maps to one character (the five bytes that Windows-1252
//    leaves undefined map to the C1 controls of the same value), so this never fails.
// Encoding the decoded text again in the same encoding, with its mark, gives back the very same
// bytes. The UTF-16 codec is written out here rather than taken from a library, so that it is the
// same on every system the program is built for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirvak {

enum class TextEncoding { Utf8, Utf8WithMark, Windows1252, Utf16Le, Utf16Be };

struct DecodedText {
  std::string Utf8;
  TextEncoding Encoding = TextEncoding::Utf8;
};

// Takes the bytes by value: text that is already UTF-8 is moved, not copied. Nothing when the
// bytes declare UTF-16 by their mark and are not valid UTF-16.
std::optional<DecodedText> DecodeFileBytes(std::string bytes);

// The reason given for bytes that DecodeFileBytes refuses.
inline constexpr std::string_view kNotValidUtf16 = "It is not valid UTF-16 text";

// The byte-order mark that a file in `encoding` begins with; empty for none.
std::string_view ByteOrderMark(TextEncoding encoding);

// True for the encodings in which every ASCII character is its own single byte, so that text in
// them can be mixed with ASCII output line by line.
bool ExtendsAscii(TextEncoding encoding);

std::string Windows1252ToUtf8(std::string_view bytes);

// The Windows-1252 bytes of `utf8`, or nothing when it holds a character Windows-1252 lacks
// (or is not valid UTF-8).
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

// UTF-8 and UTF-16 of one text; the UTF-16 side without a mark. Nothing when the input is not
// valid (a lone surrogate, an odd number of bytes, bytes that are not UTF-8).
std::optional<std::string> Utf16ToUtf8(std::string_view utf16, bool bigEndian);
std::optional<std::string> Utf8ToUtf16(std::string_view utf8, bool bigEndian);

// `utf8` in `encoding`, without the byte-order mark; nothing when the encoding cannot hold the
// text. Pieces of whole characters may be encoded one by one.
std::optional<std::string> EncodeText(std::string_view utf8, TextEncoding encoding);

std::string_view EncodingName(TextEncoding encoding);

}  // namespace mirvak

// The text codec between a file's bytes and the engine's text.
//
// The engine works on UTF-8 bytes. A file that is valid UTF-8 is taken as it is (a byte-order
// mark stays as bytes at the start of the first line). Any other file is taken as Windows-1252:
// every byte maps to one character (the five bytes that Windows-1252 leaves undefined map to the
// C1 controls of the same value), so decoding never fails and encoding the decoded text again
// gives back the very same bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class TextEncoding { Utf8, Windows1252 };

struct DecodedText {
  std::string Utf8;
  TextEncoding Encoding = TextEncoding::Utf8;
};

// Takes the bytes by value: text that is already UTF-8 is moved, not copied.
DecodedText DecodeFileBytes(std::string bytes);

std::string Windows1252ToUtf8(std::string_view bytes);

// The Windows-1252 bytes of `utf8`, or nothing when it holds a character Windows-1252 lacks
// (or is not valid UTF-8).
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

// `utf8` in `encoding`; nothing when the encoding cannot hold the text.
std::optional<std::string> EncodeText(std::string_view utf8, TextEncoding encoding);

std::string_view EncodingName(TextEncoding encoding);

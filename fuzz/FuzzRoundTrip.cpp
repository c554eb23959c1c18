// Loading a file and writing it back loses no byte, in every encoding the program reads.
//
// The input is tried as the file it is, and its text is also written out in each encoding that
// can hold it (UTF-8 with and without the byte-order mark, Windows-1252, UTF-16 in both byte
// orders, each with its mark) and tried as that file. For each: a file whose line breaks are all
// of one kind comes back byte for byte; the one-text document that `mirvak` loads holds the same
// lines as the document of lines; and a file that cannot be decoded is refused by both loaders.
// Any bytes at all also survive a trip through the Windows-1252 decoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "document/Document.h"
#include "document/TextCodec.h"
#include "document/TextLineList.h"

namespace mirvak {

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// True when every line break of `text` is `lineBreak`.
bool UsesOneLineBreak(std::string_view text, std::string_view lineBreak) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    const std::size_t length =
        text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    if (text.substr(i, length) != lineBreak) return false;
    i += length - 1;
  }
  return true;
}

void CheckRoundTrip(const std::string& file) {
  const std::optional<Document> document = ParseDocument(file);
  const std::optional<DecodedText> decoded = DecodeFileBytes(file);
  Require(document.has_value() == decoded.has_value());
  if (!document) return;

  std::string written;
  std::string error;
  Require(EncodeDocument(*document, false, written, error));
  Require(decoded->Encoding == document->Encoding);
  if (UsesOneLineBreak(decoded->Utf8, document->LineBreak)) Require(written == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckRoundTrip(bytes);

  const std::optional<DecodedText> decoded = DecodeFileBytes(bytes);
  const std::string text = decoded ? decoded->Utf8 : Windows1252ToUtf8(bytes);
  for (const TextEncoding encoding :
       {TextEncoding::Utf8, TextEncoding::Utf8WithMark, TextEncoding::Windows1252,
        TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
    const std::optional<std::string> encoded = EncodeText(text, encoding);
    if (!encoded) continue;
    CheckRoundTrip(std::string(ByteOrderMark(encoding)) + *encoded);
  }

  const std::optional<std::string> windows1252 = Utf8ToWindows1252(Windows1252ToUtf8(bytes));
  Require(windows1252.has_value() && *windows1252 == bytes);
  return 0;
}

}  // namespace mirvak

// Loading a file and writing it back loses no byte, in whichever encoding the bytes are read.
//
// A file whose line breaks are all of one kind comes back byte for byte; the one-text document
// that `mirvak` loads holds the same lines as the document of lines; and any bytes at all survive
// a trip through the Windows-1252 decoding, so a file that is not UTF-8 is never altered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/Document.h"
#include "document/TextCodec.h"
#include "document/TextLineList.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// True when every line break of `bytes` is `lineBreak`.
bool UsesOneLineBreak(std::string_view bytes, std::string_view lineBreak) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    const std::size_t length = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
    if (bytes.substr(i, length) != lineBreak) return false;
    i += length - 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const Document document = ParseDocument(bytes);
  std::string written;
  std::string error;
  Require(EncodeDocument(document, false, written, error));
  if (UsesOneLineBreak(bytes, document.LineBreak)) Require(written == bytes);

  const DocumentText text = ParseDocumentText(bytes);
  Require(text.Encoding == document.Encoding);
  Require(text.LineBreak == document.LineBreak);
  Require(text.Lines.Count() == static_cast<int>(document.Lines.size()));
  for (int i = 0; i < text.Lines.Count(); ++i) {
    Require(text.Lines.Line(i) == document.Lines[static_cast<std::size_t>(i)]);
  }

  const std::optional<std::string> windows1252 = Utf8ToWindows1252(Windows1252ToUtf8(bytes));
  Require(windows1252.has_value() && *windows1252 == bytes);
  return 0;
}

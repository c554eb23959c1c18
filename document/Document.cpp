/*
 * Moves documents between files and memory and words the messages for what goes wrong. A load
 * reads the bytes with their stamp, decodes them and cuts them into lines; a save checks that the
 * encoding can hold the text, then streams the lines into a replacement of the file, compared
 * against the stamp from the load. The platform calls report a status and an error code, which the
 * read and write functions here turn into a result and a message with the full path.
 */
#include "document/Document.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/FoldCase.h"

namespace mirvak {

std::optional<Document> ParseDocument(std::string bytes) {
  std::optional<DecodedText> decoded = DecodeFileBytes(std::move(bytes));
  if (!decoded) return std::nullopt;
  std::optional<Document> document(std::in_place);
  // The break is looked up before the text is moved into the line list below, which leaves nothing
  // to rely on in `decoded->Utf8`.
  document->LineBreak = FirstLineBreak(decoded->Utf8);
  document->Encoding = decoded->Encoding;
  document->Lines = TextLineList::FromFileText(std::move(decoded->Utf8));
  return document;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, FileStamp& stamp,
                   std::string& error, SpareRoom spare) {
  const PlatformResult read = ReadRegularFile(path, bytes, stamp, spare);
  switch (read.Status) {
    case PlatformStatus::Ok:
      return true;
    case PlatformStatus::NotRegularFile:
      error = CannotOpenMessage(path, kNotRegularFile);
      return false;
    case PlatformStatus::SystemError:
    case PlatformStatus::ChangedSinceRead:
      break;
  }
  error = CannotOpenMessage(path, read.ErrorCode);
  return false;
}

bool LoadDocument(const std::string& path, Document& document, std::string& error) {
  std::string bytes;
  FileStamp stamp;
  // The buffer read becomes the lines' text, which grows by its line breaks and the answers.
  if (!ReadWholeFile(path, bytes, stamp, error, &TextLineList::Headroom)) return false;
  // Parsing goes into a separate object, so a file that cannot be decoded leaves the caller's
  // document untouched. The stamp is set after the move, which would otherwise overwrite it with
  // the parsed document's default one.
  std::optional<Document> parsed = ParseDocument(std::move(bytes));
  if (!parsed) {
    error = CannotOpenMessage(path, kNotValidUtf16);
    return false;
  }
  document = std::move(*parsed);
  document.Stamp = stamp;
  return true;
}

bool EncodeDocument(const Document& document, bool breakAfterLast, std::string& bytes,
                    std::string& error) {
  bytes.clear();
  return document.Lines.WriteLines(
      [&bytes](std::string_view piece) {
        // Appending to a string never refuses a piece, so the callback always lets the writing go
        // on.
        bytes.append(piece);
        return true;
      },
      document.LineBreak, document.Encoding, error, breakAfterLast);
}

std::string CannotEncodeMessage(TextEncoding encoding) {
  return "The text holds characters that " + std::string(EncodingName(encoding)) + " cannot store";
}

WriteResult WriteFileChecked(const std::string& path, const FileStamp* readStamp,
                             const std::function<bool(const ByteWriter& write)>& produce,
                             std::string& error, FileStamp* writtenStamp) {
  const PlatformResult written = ReplaceRegularFile(path, readStamp, produce, writtenStamp);
  switch (written.Status) {
    case PlatformStatus::Ok:
      return WriteResult::Written;
    case PlatformStatus::NotRegularFile:
      error = CannotWriteMessage(path, kNotRegularFile);
      return WriteResult::Failed;
    case PlatformStatus::ChangedSinceRead:
      error = CannotWriteMessage(path, kChangedSinceRead);
      return WriteResult::ChangedSinceRead;
    case PlatformStatus::SystemError:
      break;
  }
  error = CannotWriteMessage(path, written.ErrorCode);
  return WriteResult::Failed;
}

WriteResult WriteFileChecked(const std::string& path, std::string_view bytes,
                             const FileStamp* readStamp, std::string& error,
                             FileStamp* writtenStamp) {
  // The lambda holds a view, not a copy, so `bytes` must stay alive until the call returns. It
  // passes on what `write` returns, so a refused write reaches the platform call.
  return WriteFileChecked(
      path, readStamp, [bytes](const ByteWriter& write) { return write(bytes); }, error,
      writtenStamp);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  return WriteFileChecked(path, bytes, nullptr, error) == WriteResult::Written;
}

WriteResult WriteDocumentFile(const std::string& path, const Document& document,
                              std::string& error) {
  return WriteDocumentFile(
      path, document, [](const ByteWriter&) { return true; }, error);
}

WriteResult WriteDocumentFile(const std::string& path, const Document& document,
                              const std::function<bool(const ByteWriter& write)>& more,
                              std::string& error) {
  // This check has to come first: WriteEncodableLines takes no `error`, so a character that the
  // encoding cannot hold must be reported here, before the file is touched.
  if (!document.Lines.CheckEncodable(document.Encoding, error)) return WriteResult::Failed;
  // A document whose stamp marks no existing file is written without a comparison.
  const FileStamp* readStamp = document.Stamp.Exists ? &document.Stamp : nullptr;
  return WriteFileChecked(
      path, readStamp,
      [&document, &more](const ByteWriter& write) {
        // `more` runs only once all lines are written, and a false from either one fails the whole
        // write.
        return document.Lines.WriteEncodableLines(write, document.LineBreak, document.Encoding) &&
               more(write);
      },
      error);
}

std::string FullPath(const std::string& path) {
  // Names are UTF-8 throughout; the path type is told so, or Windows would read them in its
  // code page.
  std::error_code ignored;
  // With the error code argument a failure gives an empty path instead of an exception, and the
  // caller then gets `path` back as it came.
  const std::filesystem::path full =
      std::filesystem::absolute(std::u8string(path.begin(), path.end()), ignored);
  if (full.empty()) return path;
  // Dots are resolved by the text alone, so the file need not exist: from /home/a, "b/../c.txt"
  // becomes "/home/a/c.txt".
  const std::u8string text = full.lexically_normal().u8string();
  return std::string(text.begin(), text.end());
}

// Some systems end their text with spaces, control characters and full stops; without them the
// message reads as one sentence.
std::string SystemReason(int errorCode) {
  std::string reason = SystemErrorText(errorCode);
  while (!reason.empty()) {
    // Without the cast, bytes of UTF-8 letters would be negative where char is signed and would be
    // cut as control characters. "Access is denied." followed by CR LF loses the LF, the CR and
    // the full stop, and stops at the "d".
    const auto last = static_cast<unsigned char>(reason.back());
    if (last > 32 && last != '.' && last != 127) break;
    reason.pop_back();
  }
  return reason;
}

std::string CannotOpenMessage(const std::string& path, std::string_view reason) {
  return "Cannot open file \"" + FullPath(path) + "\". " + std::string(reason);
}

std::string CannotWriteMessage(const std::string& path, std::string_view reason) {
  return "Cannot write file \"" + FullPath(path) + "\". " + std::string(reason);
}

std::string CannotOpenMessage(const std::string& path, int errorCode) {
  return CannotOpenMessage(path, SystemReason(errorCode));
}

std::string CannotWriteMessage(const std::string& path, int errorCode) {
  return CannotWriteMessage(path, SystemReason(errorCode));
}

std::string FailureText(std::string message) {
  // The "." is code 46, so a message ending in a letter or a UTF-8 byte gains one, while an ending
  // such as ".", "!" or ")" stays as it is. The cast keeps UTF-8 bytes above 46.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message.push_back('.');
  return message;
}

std::string_view FailureReason(std::string_view message) {
  // The messages end with the path in quotes, ". " and the reason; a reason never holds ". ".
  if (!message.starts_with("Cannot open file \"") && !message.starts_with("Cannot write file \"")) {
    return message;
  }
  // The search runs from the end because the path may itself hold a quote, a full stop and a
  // space. Skipping those three characters leaves "It is not a regular file" of such a message.
  // The result is a view into `message` and lives no longer than its text.
  const std::size_t end = message.rfind("\". ");
  return end == std::string_view::npos ? message : message.substr(end + 3);
}

}  // namespace mirvak

#include "document/Document.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "document/LineList.h"
#include "engine/FoldCase.h"

namespace mirvak {

std::vector<std::string> SplitFileLines(std::string_view text) {
  std::vector<std::string> lines = SplitTextLines(text);
  // Unlike the editor's text, a file that ends with a break has one more, empty line after it.
  if (FinalLineBreakLength(text) != 0) lines.emplace_back();
  return lines;
}

std::optional<Document> ParseDocument(std::string_view bytes) {
  std::optional<DecodedText> decoded = DecodeFileBytes(std::string(bytes));
  if (!decoded) return std::nullopt;
  Document document;
  document.Lines = SplitFileLines(decoded->Utf8);
  document.Encoding = decoded->Encoding;
  document.LineBreak = FirstLineBreak(decoded->Utf8);
  return document;
}

std::optional<DocumentText> ParseDocumentText(std::string bytes) {
  std::optional<DecodedText> decoded = DecodeFileBytes(std::move(bytes));
  if (!decoded) return std::nullopt;
  std::optional<DocumentText> document(std::in_place);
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
  if (!ReadWholeFile(path, bytes, stamp, error)) return false;
  std::optional<Document> parsed = ParseDocument(bytes);
  if (!parsed) {
    error = CannotOpenMessage(path, kNotValidUtf16);
    return false;
  }
  document = std::move(*parsed);
  document.Stamp = stamp;
  return true;
}

bool LoadDocumentText(const std::string& path, DocumentText& document, std::string& error) {
  std::string bytes;
  FileStamp stamp;
  // The buffer read becomes the lines' text, which grows by its line breaks and the answers.
  if (!ReadWholeFile(path, bytes, stamp, error, &TextLineList::Headroom)) return false;
  std::optional<DocumentText> parsed = ParseDocumentText(std::move(bytes));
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
  std::size_t size = 0;
  for (const std::string& line : document.Lines) size += line.size() + document.LineBreak.size();
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < document.Lines.size(); ++i) {
    if (i != 0) text.append(document.LineBreak);
    text.append(document.Lines[i]);
  }
  if (breakAfterLast && !document.Lines.empty()) text.append(document.LineBreak);
  std::optional<std::string> encoded = EncodeText(text, document.Encoding);
  if (!encoded) {
    error = CannotEncodeMessage(document.Encoding);
    return false;
  }
  bytes.assign(ByteOrderMark(document.Encoding));
  bytes.append(*encoded);
  return true;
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
  return WriteFileChecked(
      path, readStamp, [bytes](const ByteWriter& write) { return write(bytes); }, error,
      writtenStamp);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  return WriteFileChecked(path, bytes, nullptr, error) == WriteResult::Written;
}

WriteResult WriteDocumentTextFile(const std::string& path, const DocumentText& document,
                                  std::string& error) {
  return WriteDocumentTextFile(
      path, document, [](const ByteWriter&) { return true; }, error);
}

WriteResult WriteDocumentTextFile(const std::string& path, const DocumentText& document,
                                  const std::function<bool(const ByteWriter& write)>& more,
                                  std::string& error) {
  if (!document.Lines.CheckEncodable(document.Encoding, error)) return WriteResult::Failed;
  const FileStamp* readStamp = document.Stamp.Exists ? &document.Stamp : nullptr;
  return WriteFileChecked(
      path, readStamp,
      [&document, &more](const ByteWriter& write) {
        return document.Lines.WriteEncodableLines(write, document.LineBreak, document.Encoding) &&
               more(write);
      },
      error);
}

std::string FullPath(const std::string& path) {
  // Names are UTF-8 throughout; the path type is told so, or Windows would read them in its
  // code page.
  std::error_code ignored;
  const std::filesystem::path full =
      std::filesystem::absolute(std::u8string(path.begin(), path.end()), ignored);
  if (full.empty()) return path;
  const std::u8string text = full.lexically_normal().u8string();
  return std::string(text.begin(), text.end());
}

// Some systems end their text with spaces, control characters and full stops; without them the
// message reads as one sentence.
std::string SystemReason(int errorCode) {
  std::string reason = SystemErrorText(errorCode);
  while (!reason.empty()) {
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
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message.push_back('.');
  return message;
}

std::string_view FailureReason(std::string_view message) {
  // The messages end with the path in quotes, ". " and the reason; a reason never holds ". ".
  if (!message.starts_with("Cannot open file \"") && !message.starts_with("Cannot write file \"")) {
    return message;
  }
  const std::size_t end = message.rfind("\". ");
  return end == std::string_view::npos ? message : message.substr(end + 3);
}

}  // namespace mirvak

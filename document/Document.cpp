#include "document/Document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "document/LineList.h"
#include "engine/FoldCase.h"

namespace {

// The system's text for an error, without the trailing spaces, control characters and full stops
// that some systems end it with, so that the message reads as one sentence.
std::string SystemReason(int errorCode) {
  std::string reason = std::strerror(errorCode);
  while (!reason.empty()) {
    const auto last = static_cast<unsigned char>(reason.back());
    if (last > 32 && last != '.' && last != 127) break;
    reason.pop_back();
  }
  return reason;
}

}  // namespace

std::vector<std::string> SplitFileLines(std::string_view text) {
  std::vector<std::string> lines = SplitTextLines(text);
  // Unlike the editor's text, a file that ends with a break has one more, empty line after it.
  if (!text.empty() && (text.back() == '\r' || text.back() == '\n')) lines.emplace_back();
  return lines;
}

std::string FirstLineBreak(std::string_view bytes) {
  const std::size_t at = bytes.find_first_of("\r\n");
  if (at == std::string_view::npos) return "\n";
  if (bytes[at] == '\n') return "\n";
  return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? "\r\n" : "\r";
}

Document ParseDocument(std::string_view bytes) {
  DecodedText decoded = DecodeFileBytes(std::string(bytes));
  Document document;
  document.Lines = SplitFileLines(decoded.Utf8);
  document.Encoding = decoded.Encoding;
  document.LineBreak = FirstLineBreak(bytes);
  return document;
}

DocumentText ParseDocumentText(std::string bytes) {
  DocumentText document;
  document.LineBreak = FirstLineBreak(bytes);
  DecodedText decoded = DecodeFileBytes(std::move(bytes));
  document.Encoding = decoded.Encoding;
  document.Lines = TextLineList::FromFileText(std::move(decoded.Utf8));
  return document;
}

bool WriteAllToFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool ReadAllFromFd(int fd, std::string& bytes) {
  bytes.clear();
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    bytes.reserve(size + size / 4 + (std::size_t{64} << 10));
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = CannotOpenMessage(path, errno);
    return false;
  }
  const bool read = ReadAllFromFd(fd, bytes);
  const int readError = errno;
  ::close(fd);
  if (!read) {  // a folder opens but cannot be read
    error = CannotOpenMessage(path, readError);
    return false;
  }
  return true;
}

bool LoadDocument(const std::string& path, Document& document, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, error)) return false;
  document = ParseDocument(bytes);
  return true;
}

bool LoadDocumentText(const std::string& path, DocumentText& document, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, error)) return false;
  document = ParseDocumentText(std::move(bytes));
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
  bytes = std::move(*encoded);
  return true;
}

std::string CannotEncodeMessage(TextEncoding encoding) {
  return "The text holds characters that " + std::string(EncodingName(encoding)) + " cannot store";
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  return WriteFileAtomically(
      path, [bytes](int fd) { return WriteAllToFd(fd, bytes); }, error);
}

bool WriteFileAtomically(const std::string& path, const std::function<bool(int fd)>& writeBytes,
                         std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // Writing through a link replaces what it points at, not the link itself.
  fs::path target = fs::path(path);
  if (fs::is_symlink(target, ignored)) target = fs::weakly_canonical(target, ignored);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string hiddenName(".");
  hiddenName.append(target.filename().string()).append(".XXXXXX");
  std::string temporary = (folder / hiddenName).string();

  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = CannotWriteMessage(path, errno);
    return false;
  }
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    ::fchmod(fd, existing.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  bool ok = writeBytes(fd) && ::fsync(fd) == 0;
  int failure = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    error = CannotWriteMessage(path, failure);
  }
  return ok;
}

bool WriteDocumentTextFile(const std::string& path, const DocumentText& document,
                           std::string& error) {
  if (!document.Lines.CheckEncodable(document.Encoding, error)) return false;
  return WriteFileAtomically(
      path,
      [&document](int fd) {
        return document.Lines.WriteEncodableLinesToFd(fd, document.LineBreak, document.Encoding);
      },
      error);
}

std::string FullPath(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path full = std::filesystem::absolute(path, ignored);
  return full.empty() ? path : full.lexically_normal().string();
}

std::string CannotOpenMessage(const std::string& path, int errorCode) {
  return "Cannot open file \"" + FullPath(path) + "\". " + SystemReason(errorCode);
}

std::string CannotWriteMessage(const std::string& path, int errorCode) {
  return "Cannot write file \"" + FullPath(path) + "\". " + SystemReason(errorCode);
}

std::string FailureText(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message.push_back('.');
  return message;
}

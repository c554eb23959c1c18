/*
 * Cuts a stream of bytes into messages framed by a length header, and puts the same frame around
 * outgoing bodies. Next() gathers header lines through ReadLine, then takes the body through
 * ReadBody; both consume one buffer that Fill refills, and begin_ and end_ mark its unread part.
 * After a bad header Next() moves on to a place where a message can start, so the caller may
 * simply call it again. A header found glued to garbage waits in pendingLine_, and ReadLine hands
 * it out before it touches the buffer.
 */
#include "cli/JsonRpc.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/FoldCase.h"

namespace mirvak {

namespace {

constexpr std::size_t kReadPiece = std::size_t{64} << 10;
// In lower case because NameIs folds only its first argument, and without the colon, which
// FindContentLength tests on its own.
constexpr std::string_view kContentLength = "content-length";

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool NameIs(std::string_view name, std::string_view lowered) {
  if (name.size() != lowered.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (LowerAToZ(name[i]) != lowered[i]) return false;
  }
  return true;
}

// A header's name is a token of letters, digits and hyphens ("Content-Length", "Content-Type").
bool IsHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '-') return false;
  }
  return true;
}

// Where a Content-Length header begins inside `line`, without regard to case; npos when none does.
std::size_t FindContentLength(std::string_view line) {
  // The strict comparison leaves room for the colon: the name has 14 characters, so a line needs
  // at least 15, and the index after the name stays inside it.
  for (std::size_t at = 0; at + kContentLength.size() < line.size(); ++at) {
    if (NameIs(line.substr(at, kContentLength.size()), kContentLength) &&
        line[at + kContentLength.size()] == ':') {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

MessageReader::MessageReader(ByteSource source, std::size_t maxMessageBytes)
    : source_(std::move(source)), maxMessageBytes_(maxMessageBytes), buffer_(kReadPiece) {}

// Overwrites the whole buffer, so it may be called only when begin_ equals end_. Once the source
// has returned 0 it is not asked again.
bool MessageReader::Fill() {
  if (ended_) return false;
  begin_ = 0;
  end_ = source_(buffer_.data(), buffer_.size());
  if (end_ == 0) ended_ = true;
  return end_ > 0;
}

bool MessageReader::ReadLine(std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  if (hasPendingLine_) {
    hasPendingLine_ = false;
    line = std::move(pendingLine_);
    return true;
  }
  bool any = false;
  for (;;) {
    // A last line without a line break still counts as a line if it had at least one byte; the
    // call after it returns false.
    if (begin_ == end_ && !Fill()) return any;
    any = true;
    const char* start = buffer_.data() + begin_;
    const auto* found = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    const std::size_t length = found != nullptr ? static_cast<std::size_t>(found - start)
                                                : end_ - begin_;
    // When the line already holds 8192 bytes, room is 0: further bytes are consumed up to the line
    // break but not stored, which bounds the memory one line can take.
    const std::size_t room = kMaxHeaderLineBytes - std::min(kMaxHeaderLineBytes, line.size());
    line.append(start, std::min(length, room));
    if (length > room) tooLong = true;
    begin_ += length;
    if (found != nullptr) {
      ++begin_;
      // The CR is looked for in the gathered line, not in the buffer, so a CR and LF that arrive
      // in two separate pieces are still both removed.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
  }
}

bool MessageReader::ReadBody(std::string* body, std::size_t count) {
  // A count of 0 returns without touching the source, so an empty body does not wait for input.
  while (count > 0) {
    if (begin_ == end_ && !Fill()) return false;
    const std::size_t take = std::min(count, end_ - begin_);
    if (body != nullptr) body->append(buffer_.data() + begin_, take);
    begin_ += take;
    count -= take;
  }
  return true;
}

FramedMessage MessageReader::Next() {
  FramedMessage message;
  std::string line;
  bool tooLong = false;
  bool sawHeader = false;
  bool hasLength = false;
  std::size_t length = 0;
  std::string problem;
  for (;;) {
    if (!ReadLine(line, tooLong)) return message;  // the input ended
    if (line.empty()) {
      if (!sawHeader) continue;  // blank lines between messages
      break;
    }
    sawHeader = true;
    const std::size_t colon = line.find(':');
    const std::string_view name = colon == std::string::npos
                                      ? std::string_view()
                                      : TrimSpaces(std::string_view(line).substr(0, colon));
    const bool wellFormed = !tooLong && colon != std::string::npos && IsHeaderName(name);
    if (!wellFormed) {
      // Garbage, such as the rest of a body longer than its Content-Length said: reported once, and
      // the reading goes on at the next header that can start a message.
      const std::size_t glued = tooLong ? std::string::npos : FindContentLength(line);
      if (glued != std::string::npos) {
        pendingLine_ = line.substr(glued);
        hasPendingLine_ = true;
      } else {
        while (ReadLine(line, tooLong) && !line.empty()) {
          if (!tooLong && FindContentLength(line) == 0) {
            pendingLine_ = line;
            hasPendingLine_ = true;
            break;
          }
        }
      }
      message.What = FramedMessage::Kind::Malformed;
      message.Problem = "malformed header: a line that is not \"Name: value\"";
      return message;
    }
    if (!NameIs(name, kContentLength)) continue;  // Content-Type and others are not needed
    const std::string_view value = TrimSpaces(std::string_view(line).substr(colon + 1));
    std::uint64_t parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (value.empty() || end != value.data() + value.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
      problem = "malformed header: Content-Length is not a whole number";
      // The loop goes on to the empty line so that the next call starts after this header. The
      // problem stays set, even if a valid Content-Length follows.
      continue;
    }
    // A number too big for 64 bits becomes SIZE_MAX, so it is judged as a size and not as a
    // malformed header. If the header is repeated, the last valid value counts.
    hasLength = true;
    length = error == std::errc::result_out_of_range
                 ? SIZE_MAX
                 : static_cast<std::size_t>(std::min<std::uint64_t>(parsed, SIZE_MAX));
  }
  if (!problem.empty() || !hasLength) {
    message.What = FramedMessage::Kind::Malformed;
    message.Problem = !problem.empty() ? problem : "malformed header: no Content-Length";
    return message;
  }
  if (length > maxMessageBytes_) {
    if (!ReadBody(nullptr, length)) return FramedMessage{};
    message.What = FramedMessage::Kind::TooLarge;
    message.Problem = "the message of " + std::to_string(length) +
                      " bytes is larger than the limit of " + std::to_string(maxMessageBytes_) +
                      " bytes; it was not read";
    return message;
  }
  // Reserved only after the limit was tested, so a header cannot claim more memory than
  // maxMessageBytes_.
  message.Body.reserve(length);
  // A fresh FramedMessage has the kind End, so a body that was cut off is not handed out in part.
  if (!ReadBody(&message.Body, length)) return FramedMessage{};
  message.What = FramedMessage::Kind::Message;
  return message;
}

// The length counts bytes, not characters: the body `{}` becomes "Content-Length: 2", two line
// breaks and the body.
std::string FrameMessage(std::string_view body) {
  std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  framed += body;
  return framed;
}

}  // namespace mirvak

// The base protocol of the language server: JSON-RPC messages framed by a header.
//
// A message is a header of "Name: value" lines, each ended by CR LF, an empty line, and a body of
// exactly Content-Length bytes. The reader never fails and never holds more than one message:
//  - a body longer than kMaxMessageBytes is refused, read and dropped a piece at a time, so a
//    huge message costs no memory;
//  - a header line that is not "Name: value", or a header without a Content-Length, is reported
//    and passed over up to the next empty line or Content-Length header, so a body that was cut
//    short or ran long costs one message and the conversation goes on;
//  - the end of the input ends the messages, also in the middle of one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvak {

// The largest body taken: a document of some tens of megabytes, escaped as a JSON string.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20;
// A header line longer than this is not a header; the rest of it is passed over unread.
inline constexpr std::size_t kMaxHeaderLineBytes = 8192;

// The error codes of JSON-RPC and of the Language Server Protocol.
enum class RpcError : int {
  ParseError = -32700,
  InvalidRequest = -32600,
  MethodNotFound = -32601,
  InvalidParams = -32602,
  InternalError = -32603,
  ServerNotInitialized = -32002,
  RequestFailed = -32803,
  RequestCancelled = -32800,
};

// Reads up to `size` bytes into `buffer`, waiting until at least one is there; 0 at the end of the
// input (or when it cannot be read).
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;

struct FramedMessage {
  enum class Kind {
    Message,    // Body holds a whole body
    Malformed,  // Problem says what was wrong with the header
    TooLarge,   // Problem says how large it was; the body was dropped
    End,        // the input ended
  };
  Kind What = Kind::End;
  std::string Body;
  std::string Problem;
};

class MessageReader {
 public:
  explicit MessageReader(ByteSource source, std::size_t maxMessageBytes = kMaxMessageBytes);

  FramedMessage Next();

 private:
  // Reads one line without its CR LF (or lone LF); false at the end of the input. A line longer
  // than kMaxHeaderLineBytes keeps its first bytes and sets `tooLong`.
  bool ReadLine(std::string& line, bool& tooLong);
  // Appends up to `count` bytes to `body` (or drops them when `body` is null); false when the input
  // ended first.
  bool ReadBody(std::string* body, std::size_t count);
  bool Fill();

  ByteSource source_;
  std::size_t maxMessageBytes_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  // A header line found glued to the garbage before it, to be read next.
  std::string pendingLine_;
  bool hasPendingLine_ = false;
};

// The header and `body`, ready to be written.
std::string FrameMessage(std::string_view body);

}  // namespace mirvak

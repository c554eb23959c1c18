// `mirvak lsp` as a child process over two pipes, for a test that converses with it: it writes
// bytes to the server's input and reads framed messages from its output as they come.
//
// A read waits for the next message at most `timeout`, only so that a server that never answers
// fails the test instead of hanging it: no test measures time with it.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvak {

class ServerProcess {
 public:
  explicit ServerProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Writes raw bytes; false when the server no longer reads.
  bool Write(std::string_view bytes);
  // Writes a message with its header.
  bool Send(const nlohmann::json& message);
  // Closes the server's input.
  void CloseInput();

  // The next message, or nothing when the output ended or none came within the timeout.
  std::optional<nlohmann::json> Next(std::chrono::seconds timeout = std::chrono::seconds(60));
  // Reads messages up to the response to request `id`; the notifications on the way are kept in
  // Notifications.
  std::optional<nlohmann::json> ResponseTo(const nlohmann::json& id);
  std::vector<nlohmann::json> Notifications;

  // Waits for the server to end and gives its exit status (-1 when a signal ended it).
  int Wait();

 private:
  bool ReadMore(std::chrono::seconds timeout);

  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffer_;
};

}  // namespace mirvak

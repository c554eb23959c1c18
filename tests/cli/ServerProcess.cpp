/*
 * Keeps a server running behind two blocking pipes and exchanges messages framed by a
 * Content-Length header. Bytes read from the server gather in buffer_, from which Next cuts one
 * whole message at a time, and ResponseTo calls Next until the wanted id turns up. The object owns
 * the child and both pipe ends, and its destructor kills and reaps a server that Wait has not
 * already collected.
 */
#include "tests/cli/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace mirvak {

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& arguments) {
  int toChild[2];
  int fromChild[2];
  if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) throw std::runtime_error("pipe");
  // A write to a server that has ended fails with EPIPE instead of ending the test.
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers are taken only once the vector is complete, because growing it could move the
  // strings they point into.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(fromChild[1], STDOUT_FILENO);
    ::close(toChild[0]);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ::close(fromChild[1]);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
}

ServerProcess::~ServerProcess() {
  CloseInput();
  // Wait sets pid_ to -1, so a server already reaped is not signalled: its id might belong to
  // another process by then.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  if (output_ >= 0) ::close(output_);
}

bool ServerProcess::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(input_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool ServerProcess::Send(const nlohmann::json& message) {
  const std::string body = message.dump();
  return Write("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

void ServerProcess::CloseInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

bool ServerProcess::ReadMore(std::chrono::seconds timeout) {
  pollfd ready{output_, POLLIN, 0};
  const int polled = ::poll(&ready, 1, static_cast<int>(timeout.count() * 1000));
  if (polled <= 0) return false;
  char piece[65536];
  const ssize_t got = ::read(output_, piece, sizeof piece);
  if (got <= 0) return false;
  buffer_.append(piece, static_cast<std::size_t>(got));
  return true;
}

// Bytes left over after a message, or a message still incomplete at a timeout, stay in buffer_ for
// the next call. The timeout applies to each read, so a message arriving in pieces can take longer
// in all.
std::optional<nlohmann::json> ServerProcess::Next(std::chrono::seconds timeout) {
  for (;;) {
    const std::size_t headerEnd = buffer_.find("\r\n\r\n");
    if (headerEnd != std::string::npos) {
      const std::size_t at = buffer_.find("Content-Length: ");
      if (at == std::string::npos || at > headerEnd) return std::nullopt;
      // 16 is the length of "Content-Length: ". For "Content-Length: 2\r\n\r\n{}", headerEnd is
      // 17, the number is the one character at 16, and the message takes 17 + 4 + 2 = 23 bytes.
      const std::size_t length = std::stoul(buffer_.substr(at + 16, headerEnd - at - 16));
      if (buffer_.size() >= headerEnd + 4 + length) {
        nlohmann::json message = nlohmann::json::parse(buffer_.substr(headerEnd + 4, length));
        buffer_.erase(0, headerEnd + 4 + length);
        return message;
      }
    }
    if (!ReadMore(timeout)) return std::nullopt;
  }
}

std::optional<nlohmann::json> ServerProcess::ResponseTo(const nlohmann::json& id) {
  for (;;) {
    std::optional<nlohmann::json> message = Next();
    if (!message) return std::nullopt;
    // A request from the server carries both an id and a method, so it is kept in Notifications
    // even when its id equals the wanted one.
    if (message->contains("id") && !message->contains("method") && (*message)["id"] == id) {
      return message;
    }
    Notifications.push_back(*message);
  }
}

int ServerProcess::Wait() {
  // A second call finds no child and gives -1.
  if (pid_ <= 0) return -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace mirvak

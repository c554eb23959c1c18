/*
 * Starts a program with fork and execv over three pipes, then pumps all of them from one poll loop
 * until both outputs reach end of file or the deadline passes. Afterwards the order matters: the
 * remaining pipe ends are closed, the watcher thread is joined, and only then does wait4 reap the
 * child, since reaping would free its process id while the watcher may still use it. A child that
 * fails before its program starts reports this through a reserved exit code.
 */
#include "tests/cli/MirvakProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace mirvak {

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kChildSetUpFailed = 125;

// The -1 marks the end as closed: the poll loop leaves it out of its set, and closing it a second
// time does nothing.
void ClosePipeEnd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         std::string_view input, const ProcessOptions& options) {
  // Writing to a child that has stopped reading must fail with EPIPE, not end the tests.
  ::signal(SIGPIPE, SIG_IGN);

  // Everything the child needs is prepared before fork, so the child only calls
  // async-signal-safe functions.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::string directory = options.WorkingDirectory.string();
  const bool dropRoot = options.WithoutRoot && ::geteuid() == 0;

  int inPipe[2], outPipe[2], errPipe[2];
  // With O_CLOEXEC, execv closes the child's copies of the original pipe ends, while the dup2
  // copies on 0, 1 and 2 stay open. Otherwise the child would hold the write end of its own input
  // and never see it end.
  if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
      ::pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    if (::dup2(inPipe[0], STDIN_FILENO) < 0 || ::dup2(outPipe[1], STDOUT_FILENO) < 0 ||
        ::dup2(errPipe[1], STDERR_FILENO) < 0) {
      ::_exit(kChildSetUpFailed);
    }
    // The directory is entered while still root, so "nobody" needs no access to its parents. A
    // relative program path is resolved by execv after this, so from the new directory.
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(kChildSetUpFailed);
    // The user id goes last: once it is dropped, the process may no longer change its groups.
    if (dropRoot &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      [[maybe_unused]] const ssize_t written =
          ::write(STDERR_FILENO, kCannotDropRootMessage.data(), kCannotDropRootMessage.size());
      ::_exit(kCannotDropRoot);
    }
    ::execv(program.c_str(), argv.data());
    // Only async-signal-safe calls here: the error number is written out digit by digit.
    const int failure = errno;
    char digits[16];
    int length = 0;
    // Digits are stored lowest first and written from the back: 13 is stored as '3', '1' and comes
    // out as "13". The length test makes 0 give one digit.
    for (int rest = failure; length == 0 || rest > 0; rest /= 10)
      digits[length++] = '0' + rest % 10;
    [[maybe_unused]] ssize_t written =
        ::write(STDERR_FILENO, kCannotStartMessage.data(), kCannotStartMessage.size());
    while (length > 0) written = ::write(STDERR_FILENO, &digits[--length], 1);
    written = ::write(STDERR_FILENO, "\n", 1);
    ::_exit(kCannotStart);
  }

  ::close(inPipe[0]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  int toChild = inPipe[1];
  int fromOut = outPipe[0];
  int fromErr = errPipe[0];
  ::fcntl(toChild, F_SETFL, O_NONBLOCK);
  // With nothing to send, closing at once is what lets the child see the end of its input.
  if (input.empty()) ClosePipeEnd(toChild);

  std::thread watcher;
  if (options.WhileRunning) watcher = std::thread(options.WhileRunning, static_cast<int>(pid));

  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + options.Timeout;
  char buffer[65536];
  while (fromOut >= 0 || fromErr >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    if (toChild >= 0) fds[count++] = {toChild, POLLOUT, 0};
    if (fromOut >= 0) fds[count++] = {fromOut, POLLIN, 0};
    if (fromErr >= 0) fds[count++] = {fromErr, POLLIN, 0};

    // Recomputed each round, so the timeout bounds the whole exchange and not each wait. The cast
    // truncates: with 0.4 ms left the count is 0 and the child is killed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      result.TimedOut = true;
      break;
    }
    const int ready = ::poll(fds, count, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    if (ready <= 0) continue;

    for (nfds_t i = 0; i < count; ++i) {
      // A hangup or an error also sets revents, and the read or write below then finds the end and
      // closes the descriptor.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == toChild) {
        const ssize_t written = ::write(toChild, input.data(), input.size());
        if (written > 0) input.remove_prefix(static_cast<std::size_t>(written));
        // EPIPE lands here when the child stops reading: the rest of the input is dropped, but its
        // output is still collected.
        if ((written < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) {
          ClosePipeEnd(toChild);
        }
      } else {
        int& fd = fds[i].fd == fromOut ? fromOut : fromErr;
        std::string& sink = fds[i].fd == fromOut ? result.Out : result.Err;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
          sink.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
          ClosePipeEnd(fd);
        }
      }
    }
  }
  ClosePipeEnd(toChild);
  ClosePipeEnd(fromOut);
  ClosePipeEnd(fromErr);

  // The child may still run after a timeout's SIGKILL: the watcher ends once it is a zombie.
  if (watcher.joinable()) watcher.join();

  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.PeakKilobytes = usage.ru_maxrss;
  // A child killed by the timeout normally leaves ExitCode at -1 and Signal at SIGKILL.
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  return result;
}

}  // namespace mirvak

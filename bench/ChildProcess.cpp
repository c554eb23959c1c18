/*
 * Starts a program, reads its standard output under a deadline and gathers its exit state, times
 * and peak memory into a ChildRun. RunChild builds the argument and environment arrays, sets up
 * the output, waits out the idle time, spawns, and then reads lines until the pipe ends or the
 * deadline passes. Reaping the child comes last and supplies its resource figures. A failure
 * before the child runs returns with Started still false.
 */
#include "bench/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <thread>

extern char** environ;

namespace mirvak {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

std::string OwnExecutable() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  return std::string(path, static_cast<std::size_t>(length));
}

ChildRun RunChild(const std::vector<std::string>& arguments, const ChildOptions& options) {
  ChildRun run;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  for (const std::string& entry : options.Environment) environment.push_back(entry);
  std::vector<char*> envp;
  // The pointers are taken only once the list is complete, because growing it could move the
  // strings they point into.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.CaptureOutput) {
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
    // The copy on standard output stays open in the new program, while both original descriptors
    // close on exec.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }

  std::this_thread::sleep_for(options.IdleBefore);
  const Clock::time_point started = Clock::now();
  pid_t pid = -1;
  const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go, or the read below would never see the end of the output.
  if (options.CaptureOutput) ::close(pipeFds[1]);
  if (failed != 0) {
    if (options.CaptureOutput) ::close(pipeFds[0]);
    return run;
  }
  run.Started = true;

  Clock::time_point deadline = started + options.StartLimit;
  Clock::time_point marked{};
  if (options.CaptureOutput) {
    std::string pending;
    char buffer[4096];
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        ::kill(pid, SIGKILL);
        run.TimedOut = true;
        break;
      }
      pollfd fd{pipeFds[0], POLLIN, 0};
      // A wait lasts at most a second before the deadline is looked at again: with 2500 ms left, a
      // silent child is polled for 1000, 1000 and about 500 ms.
      const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) continue;
      const ssize_t count = ::read(pipeFds[0], buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(count));
      std::size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!run.MarkSeen && !options.Mark.empty() && line == options.Mark) {
          run.MarkSeen = true;
          marked = Clock::now();
          // The limit now counts from the mark, whatever was left of StartLimit.
          deadline = marked + options.MarkLimit;
        }
        run.Lines.push_back(std::move(line));
      }
    }
    // Output that ends without a newline still counts as a line.
    if (!pending.empty()) run.Lines.push_back(pending);
    ::close(pipeFds[0]);
  }

  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this child alone and is repeated when a signal interrupts it.
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const Clock::time_point ended = Clock::now();
  run.WallSeconds = Seconds(ended - started);
  if (run.MarkSeen) run.SecondsAfterMark = Seconds(ended - marked);
  run.PeakKilobytes = usage.ru_maxrss;
  run.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  run.PageFaults = usage.ru_minflt;
  if (WIFEXITED(status)) {
    run.Exited = true;
    run.ExitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.Signal = WTERMSIG(status);
  }
  return run;
}

}  // namespace mirvak

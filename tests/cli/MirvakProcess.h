// Runs the mirvak binary as a child process: feeds its standard input, collects its standard
// output and error, and reports how it ended.
//
// Input and output are pumped together, so a document larger than a pipe's buffer cannot
// deadlock the two processes. A child that outlives `timeout` is killed and marked TimedOut.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvak {

struct ProcessResult {
  int ExitCode = -1;  // -1 when the process did not exit by itself
  int Signal = 0;     // the signal that ended it, 0 when none did
  bool TimedOut = false;
  std::string Out;
  std::string Err;
  long PeakKilobytes = 0;  // the child's largest resident size, as the kernel counted it
};

inline constexpr int kCannotDropRoot = 126;
inline constexpr std::string_view kCannotDropRootMessage = "cannot run as nobody\n";
// The program could not be started at all (after the message, the system's error number).
inline constexpr int kCannotStart = 127;
inline constexpr std::string_view kCannotStartMessage = "cannot start the program: error ";

struct ProcessOptions {
  std::filesystem::path WorkingDirectory;
  // Run as the unprivileged user "nobody" when the tests run as root, so that file permissions
  // apply to the child as they would to any user. Where that is not allowed, the child exits
  // with kCannotDropRoot and says so on standard error.
  bool WithoutRoot = false;
  std::chrono::seconds Timeout{120};
  // Called on a thread of its own once the child is started, with the child's process id; the
  // child is not reaped before it returns, so the id stays the child's meanwhile. It must return
  // once the child has ended (a zombie then, its state "Z" in /proc).
  std::function<void(int pid)> WhileRunning;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         std::string_view input, const ProcessOptions& options);

}  // namespace mirvak

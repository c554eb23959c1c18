// Runs the mirvak binary as a child process: feeds its standard input, collects its standard
// output and error, and reports how it ended.
//
// Input and output are pumped together, so a document larger than a pipe's buffer cannot
// deadlock the two processes. A child that outlives `timeout` is killed and marked TimedOut.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         std::string_view input, const ProcessOptions& options);

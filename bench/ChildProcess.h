// Runs one measurement in a process of its own and collects what the benchmark needs from it.
//
// Each measurement is a fresh process, so the peak memory that the kernel reports for it
// (ru_maxrss) is that measurement's alone and no measurement warms another's heap. The child
// speaks to the harness through its standard output, one line per fact.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mirvak {

struct ChildRun {
  std::vector<std::string> Lines;  // standard output, line by line (when captured)
  bool Started = false;
  bool TimedOut = false;  // killed at its deadline
  bool Exited = false;    // ended by exit (not by a signal)
  int ExitCode = -1;
  int Signal = 0;
  long PeakKilobytes = 0;       // ru_maxrss of the child
  double CpuSeconds = 0;        // user and system time of the child
  long PageFaults = 0;          // minor faults: fresh pages the child touched
  double WallSeconds = 0;       // from start to end, as the harness saw it
  double SecondsAfterMark = 0;  // from the mark line to the end
  bool MarkSeen = false;
};

struct ChildOptions {
  bool CaptureOutput = true;  // else standard output goes to /dev/null
  // The child is killed this long after it starts, unless the mark line has been seen.
  std::chrono::milliseconds StartLimit{std::chrono::minutes(10)};
  // When this line appears on standard output, the deadline becomes MarkLimit from then on.
  std::string Mark;
  std::chrono::milliseconds MarkLimit{0};
  // Added to the child's environment ("NAME=value").
  std::vector<std::string> Environment;
  // The harness does nothing for this long before it starts the child, so that the child's run
  // is the first after the machine was left idle (a cold run), as the first run a user starts
  // is. The wait is not part of the child's wall time.
  std::chrono::milliseconds IdleBefore{0};
};

// Starts `arguments[0]` (a path, or a name looked up in PATH) with `arguments` and waits for it.
ChildRun RunChild(const std::vector<std::string>& arguments, const ChildOptions& options);

// The path of the running executable, so the harness can start itself in a measuring mode.
std::string OwnExecutable();

}  // namespace mirvak

/*
 * Runs competing commands in turns and divides their best wall times. TimeCommand starts one
 * process, folds its time and peak memory into that command's CommandTimes, and returns false on
 * failure. The three comparisons chain those calls with &&, so the first failure ends both the
 * turn and the loop and leaves the ratio at 0. Their `repeats` must be at least 1, since the ratio
 * divides by a time measured in the loop.
 */
#include "bench/CommandComparison.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench/ChildOutput.h"
#include "bench/ChildProcess.h"

namespace mirvak {

namespace {

// One more run of the command into `times`; false (with the failure there) when it did not
// succeed.
bool TimeCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
                 double idleSeconds, CommandTimes& times) {
  ChildOptions childOptions;
  childOptions.CaptureOutput = false;
  childOptions.Environment = env;
  childOptions.IdleBefore =
      std::chrono::milliseconds(static_cast<long long>(std::llround(idleSeconds * 1000)));
  const ChildRun run = RunChild(arguments, childOptions);
  if (!Succeeded(run)) {
    times.Ok = false;
    times.Failure = arguments[0] + ": " + Describe(run);
    return false;
  }
  // BestSeconds starts at 0, so the first run has to set it outright; runs of 0.30, 0.25 and 0.28
  // s then leave 0.25.
  times.BestSeconds =
      times.Runs == 0 ? run.WallSeconds : std::min(times.BestSeconds, run.WallSeconds);
  times.PeakKilobytes = std::max(times.PeakKilobytes, run.PeakKilobytes);
  ++times.Runs;
  return true;
}

}  // namespace

ProseComparison CompareWithWc(const std::string& mirvak, const std::string& path, int repeats,
                              double idleSeconds) {
  ProseComparison comparison;
  bool ok = true;
  // The first run of a turn comes after the idle time; the others follow it at once.
  for (int r = 0; r < repeats && ok; ++r) {
    // The order matters: the cold run takes the idle wait, and the warm run and wc follow at once.
    ok = TimeCommand({mirvak, path}, {}, idleSeconds, comparison.MirvakCold) &&
         TimeCommand({mirvak, path}, {}, 0, comparison.Mirvak) &&
         TimeCommand({"wc", "-w", path}, {"LC_ALL=C"}, 0, comparison.Wc);
  }
  comparison.Ok = ok;
  // At most one entry has failed, because the chain stops there, so its message is the one kept.
  for (const CommandTimes* times : {&comparison.Mirvak, &comparison.Wc, &comparison.MirvakCold}) {
    if (!times->Ok) comparison.Failure = times->Failure;
  }
  if (ok) comparison.Ratio = comparison.Mirvak.BestSeconds / comparison.Wc.BestSeconds;
  return comparison;
}

ExplainComparison CompareExplained(const std::string& mirvak, const std::string& path,
                                   int repeats) {
  ExplainComparison comparison;
  bool ok = true;
  for (int r = 0; r < repeats && ok; ++r) {
    ok = TimeCommand({mirvak, path}, {}, 0, comparison.Plain) &&
         TimeCommand({mirvak, "--explain", path}, {}, 0, comparison.Explained);
  }
  comparison.Ok = ok;
  comparison.Failure =
      !comparison.Plain.Ok ? comparison.Plain.Failure : comparison.Explained.Failure;
  // Time with explanations over time without: 0.36 s against 0.30 s gives 1.2.
  if (ok) comparison.Ratio = comparison.Explained.BestSeconds / comparison.Plain.BestSeconds;
  return comparison;
}

PrologComparison CompareWithProlog(const std::string& mirvak, const std::string& path,
                                   const std::string& swipl, const std::string& qlf, int repeats) {
  PrologComparison comparison;
  bool ok = true;
  for (int r = 0; r < repeats && ok; ++r) {
    ok = TimeCommand({mirvak, path}, {}, 0, comparison.Mirvak) &&
         TimeCommand({swipl, "-q", "-g", "answer_all", "-t", "halt", qlf}, {}, 0,
                     comparison.Prolog) &&
         TimeCommand({swipl, "-q", "-g", "halt", qlf}, {}, 0, comparison.PrologLoad);
  }
  comparison.Ok = ok;
  for (const CommandTimes* times :
       {&comparison.Mirvak, &comparison.Prolog, &comparison.PrologLoad}) {
    if (!times->Ok) comparison.Failure = times->Failure;
  }
  // Above 1 means mirvak was faster: 0.9 s for Prolog and 0.3 s for mirvak give 3. PrologLoad
  // stays out of this ratio.
  if (ok) comparison.Ratio = comparison.Prolog.BestSeconds / comparison.Mirvak.BestSeconds;
  return comparison;
}

}  // namespace mirvak

// One document measured from end to end: its row of the table and its lines of details.
//
// Every figure comes from a process of its own (see MeasuringChildren.h, LiteralModel.h and
// CommandComparison.h). The end-to-end run is measured twice over: back to back (warm, best of
// three) and as the first run after the machine was left idle for a while (cold, each run after
// the idle time, best of three); the cold run's target is at most 1.1 times the warm one.
#pragma once

#include <string>

#include "bench/Documents.h"
#include "bench/Report.h"

namespace mirvak {

struct HarnessOptions {
  std::string Self;    // this executable, started as each measuring child
  std::string Mirvak;  // the `mirvak` program, for the whole-process comparisons; may be empty
  std::string Swipl = "swipl";  // SWI-Prolog, for T side by side with it; a missing one skips it
  double LiteralSeconds = 10;
  long LiteralMegabytes = 4096;
  double IdleSeconds = 5;  // before each cold run
};

void MeasureDocument(const HarnessOptions& options, BenchDocument document, const std::string& path,
                     Report& report);

}  // namespace mirvak

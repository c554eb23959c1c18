// How every measuring child reaches a document: loaded as `mirvak` loads it (LoadDocument)
// and run through the document layer's one run step (RunCommand), the function that `mirvak` and
// the window call. Nothing here repeats a step of the run (the marker, the text the engine is
// given, the report written back into the lines), so whatever the run step does is what is
// measured.
#pragma once

#include <chrono>
#include <string>

#include "document/Document.h"
#include "document/RunCommand.h"
#include "engine/Reasoner.h"

namespace mirvak {

using BenchClock = std::chrono::steady_clock;

double SecondsSince(BenchClock::time_point start);

// CPU time of this process so far, the fresh pages it has touched and its peak memory.
struct ProcessUsage {
  double CpuSeconds = 0;
  long PageFaults = 0;
  long PeakKilobytes = 0;

  static ProcessUsage Now();
};

// A moment of the run, with what the process had used by then.
struct RunMoment {
  BenchClock::time_point Time;
  ProcessUsage Usage;

  static RunMoment Now() { return {BenchClock::now(), ProcessUsage::Now()}; }
};

// When the run step reached its stages, as its control reports them: the moment its first
// question was about to be answered (the document is compiled) and the moment every question
// was answered. Without questions both are the moment the run found none to answer.
struct RunStages {
  RunMoment Compiled;
  RunMoment Answered;
};

// Loads the file as `mirvak` does; on failure prints the message the user would see.
bool LoadText(const std::string& path, Document& document);

// The run step over the document's lines, on `jobs` threads (0: one per core, as `mirvak` runs
// by default). With `stages`, the moments of its stages are recorded there.
RunSummary RunStep(Reasoner& engine, Document& document, unsigned jobs,
                   RunStages* stages = nullptr);

// Loads the file and takes the run step only as far as its first question: the engine then
// holds the statements and questions exactly as a run compiles them, and nothing is answered.
// False (with the message printed) when the file cannot be loaded.
bool CompileThroughRunStep(const std::string& path, Reasoner& engine);

}  // namespace mirvak

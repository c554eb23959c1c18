#include "bench/RunStep.h"

#include <sys/resource.h>

#include <atomic>
#include <cstdio>

namespace mirvak {

double SecondsSince(BenchClock::time_point start) {
  return std::chrono::duration<double>(BenchClock::now() - start).count();
}

ProcessUsage ProcessUsage::Now() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  ProcessUsage now;
  now.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  now.PageFaults = usage.ru_minflt;
  now.PeakKilobytes = usage.ru_maxrss;
  return now;
}

bool LoadText(const std::string& path, Document& document) {
  std::string error;
  if (LoadDocument(path, document, error)) return true;
  std::fprintf(stderr, "%s\n", FailureText(error).c_str());
  return false;
}

RunSummary RunStep(Reasoner& engine, Document& document, unsigned jobs, RunStages* stages) {
  RunControl control;
  control.Jobs = jobs;
  if (stages != nullptr) {
    bool compiled = false;
    control.Progress = [stages, compiled](std::size_t index, std::size_t total) mutable {
      if (!compiled) {
        stages->Compiled = RunMoment::Now();
        compiled = true;
      }
      if (index == total) stages->Answered = RunMoment::Now();
    };
  }
  return RunCommand(engine, document.Lines, &control);
}

bool CompileThroughRunStep(const std::string& path, Reasoner& engine) {
  Document document;
  if (!LoadText(path, document)) return false;
  // The control's first report comes once the document is compiled, before any question is
  // searched; the stop asked for there is seen before the first verdict. One thread, so that no
  // worker has begun a search of its own by then.
  std::atomic<bool> stop{false};
  RunControl control;
  control.Jobs = 1;
  control.Cancel = &stop;
  control.Progress = [&stop](std::size_t, std::size_t) {
    stop.store(true, std::memory_order_relaxed);
  };
  RunCommand(engine, document.Lines, &control);
  return true;
}

}  // namespace mirvak

// T side by side with SWI-Prolog: the taxonomy translated into a Prolog program
// (PrologTranslation.h), compiled once with `qcompile` into a .qlf file next to the document (not
// timed), then `swipl` loading the .qlf and answering every question timed against `mirvak FILE`,
// in turns, best of three each; the target is `mirvak` at least five times faster. Before the
// timing, the verdicts of both programs are compared question by question: answers that differ
// make the comparison meaningless and fail the measurement. Without `swipl` the row says so and
// is skipped.
#pragma once

#include <string>

#include "bench/DocumentMeasurement.h"
#include "bench/Report.h"

namespace mirvak {

void MeasureAgainstProlog(const HarnessOptions& options, const std::string& path, Report& report);

// The child (`mirvak_bench --child prolog FILE SWIPL MIRVAK`) that prepares the comparison: it
// translates the document, writes and compiles the program and compares both programs' verdicts,
// printing what it found as facts (ChildOutput.h): "skipped WHY" or "failure WHY", else
// "statements", "questions", "program" (the .pl), "compiled" (the .qlf) and "version". It runs
// apart from the harness because the document and both programs' answers, held in the harness,
// would raise its peak memory, which the kernel counts into every child started after it.
int ChildProlog(const std::string& path, const std::string& swipl, const std::string& mirvak);

}  // namespace mirvak

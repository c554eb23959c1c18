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

}  // namespace mirvak

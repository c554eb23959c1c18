// How the taxonomy's run grows from T (100,000 classes, 10,000 questions) to M (ten times both):
// the exponent of each figure between the two sizes, counted in statements (GrowthFit.h). The
// records that the searches look at are counted by the engine's verdict search; the target is
// that the time grows no faster than they do, so that a bigger document costs more only by the
// work it holds and not by a slower step per record.
//
// Measured per document: the end-to-end run (warm, best of three, on every core) and the verdict
// searches of all questions on one thread (each question's best of three passes, summed by the
// answer-totals child; the best of three such children), with the records they looked at. The
// runs of the two documents take turns. The target is judged on the searches'
// time, the figure that the records explain; the end-to-end exponent is shown beside it.
#pragma once

#include <string>

#include "bench/DocumentMeasurement.h"
#include "bench/Report.h"

namespace mirvak {

void MeasureTaxonomyGrowth(const HarnessOptions& options, const std::string& smallPath,
                           const std::string& largePath, Report& report);

}  // namespace mirvak

// The children that measure the fast path, each started by the harness as
// `mirvak_bench --child MODE FILE` so that its peak memory is its own (see ChildProcess.h):
//  - e2e: one end-to-end run as `mirvak` makes it (load, the run step on one thread per core),
//    its wall and CPU time, fresh pages, and the answer counts;
//  - answers: the run step on one thread, with the time to the first question and for all
//    answers, then each question's verdict search alone, in the order the run answers them;
//  - answer-totals: the same searches, printing only their summed time and records, so that the
//    harness reads two lines however many questions there are (what it reads raises its own peak
//    memory, which the kernel then counts into every child it starts later);
//  - phases (by hand): the stages of one end-to-end run with the CPU time, wall time, fresh pages
//    and peak memory of each, and the printing of the document as `mirvak` does it.
// Each prints its figures in the format of ChildOutput.h and returns the process's exit status.
#pragma once

#include <string>

namespace mirvak {

int ChildEndToEnd(const std::string& path);
int ChildAnswers(const std::string& path);
int ChildAnswerTotals(const std::string& path);
int ChildPhases(const std::string& path);

}  // namespace mirvak

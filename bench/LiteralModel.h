// The literal model run: Judge(Expand(question)) for every question in turn with no record
// bound, over the statements exactly as the run step compiles them, and its verdicts checked
// against the fast path's.
//
// The child (`mirvak_bench --child literal FILE MEGABYTES`) caps its address space at MEGABYTES,
// so an expansion of millions of records fails alone instead of exhausting the machine; it prints
// "ready" once the document is compiled, one question line per finished question, then "done"
// (or "out-of-memory"). The harness kills it a given time after "ready".
#pragma once

#include <string>
#include <vector>

#include "bench/ChildOutput.h"

namespace mirvak {

int ChildLiteral(const std::string& path, long megabytes);

struct LiteralOptions {
  std::string Self;  // this executable, started as the child
  double Seconds = 10;
  long Megabytes = 4096;
};

struct LiteralResult {
  std::string Cell;       // the table's "Literal"
  std::string RatioCell;  // the table's "Literal / fast"
  std::string Note;       // the detail line
  bool Agrees = true;     // every verdict compared equals the fast path's
};

// Runs the literal child over the document at `path` of `questions` questions, against the fast
// path's per-question lines and its time for all answers.
LiteralResult MeasureLiteral(const LiteralOptions& options, const std::string& path,
                             std::uint64_t questions, const std::vector<QuestionLine>& fast,
                             double fastAnswerSeconds);

}  // namespace mirvak

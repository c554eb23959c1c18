/*
 * Runs the literal path in a child process and turns what it printed into table cells. The child
 * compiles the document, then expands and judges one question after another, printing a line for
 * each as it finishes. The parent starts that child, reads whatever lines arrived before it ended,
 * and sets them against the fast path's lines by question index. Because results travel only as
 * lines of output, a child that is killed or runs out of memory still yields its finished
 * questions.
 */
#include "bench/LiteralModel.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "bench/Report.h"
#include "bench/RunStep.h"

namespace mirvak {

int ChildLiteral(const std::string& path, long megabytes) {
  // The argument counts MiB: 4096 becomes 4096 * 1024 * 1024 = 4294967296 bytes. The limit must be
  // in place before the engine allocates anything.
  const rlim_t cap = static_cast<rlim_t>(megabytes) * 1024 * 1024;
  const rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
  // Into a pipe, stdout would be fully buffered, so a killed child would lose its finished lines
  // and "ready" would reach the parent late. Line buffering sends each line at once.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    Reasoner engine;
    if (!CompileThroughRunStep(path, engine)) return 1;
    std::printf("ready\n");
    for (std::size_t q = 0; q < engine.Questions.size(); ++q) {
      const BenchClock::time_point started = BenchClock::now();
      ExpandBounds bounds;
      std::size_t records = 0;
      // Declared outside the block so that it outlives the list. The list is destroyed at the
      // closing brace, before the clock is read, so freeing the records counts as the question's
      // time.
      Verdict verdict;
      {
        const RuleList list =
            engine.Expand(engine.Questions[q], &bounds, std::numeric_limits<std::size_t>::max());
        records = list.size();
        verdict = VerdictOfMarker(*engine.Judge(list));
      }
      PrintQuestionLine(
          {q, SecondsSince(started), VerdictLetter(verdict), bounds.RuleTooLong, records});
    }
    std::printf("done\n");
  } catch (const std::bad_alloc&) {
    std::printf("out-of-memory\n");
    return 3;
  }
  return 0;
}

LiteralResult MeasureLiteral(const LiteralOptions& options, const std::string& path,
                             std::uint64_t questions, const std::vector<QuestionLine>& fast,
                             double fastAnswerSeconds) {
  ChildOptions childOptions;
  childOptions.Mark = "ready";
  childOptions.MarkLimit =
      std::chrono::milliseconds(static_cast<long long>(std::llround(options.Seconds * 1000)));
  const ChildRun run = RunChild(
      {options.Self, "--child", "literal", path, std::to_string(options.Megabytes)}, childOptions);
  const std::vector<QuestionLine> literal = QuestionLines(run);
  double literalSeconds = 0;
  std::size_t agree = 0, compared = 0;
  std::string disagreements;
  double fastOnFinished = 0;
  for (const QuestionLine& q : literal) {
    literalSeconds += q.Seconds;
    if (q.Index < fast.size()) fastOnFinished += fast[q.Index].Seconds;
    // A question cut short by a bound on either side has no full verdict to compare. It still
    // counts in both time sums.
    if (q.Index < fast.size() && !q.Bounded && !fast[q.Index].Bounded) {
      ++compared;
      if (q.Verdict == fast[q.Index].Verdict) {
        ++agree;
      } else if (disagreements.size() < 200) {
        disagreements += " question " + std::to_string(q.Index + 1) + ": literal " + q.Verdict +
                         ", fast " + fast[q.Index].Verdict + ";";
      }
    }
  }
  // A SIGKILL counts as memory exhaustion only when the time limit did not cause it. SIGSEGV is
  // included because a stack that cannot grow under the address space cap ends that way.
  const bool outOfMemory =
      std::find(run.Lines.begin(), run.Lines.end(), "out-of-memory") != run.Lines.end() ||
      (run.Signal == SIGKILL && !run.TimedOut) || run.Signal == SIGSEGV;
  const std::string progress = Grouped(literal.size()) + " of " + Grouped(questions) + " questions";

  LiteralResult result;
  if (run.MarkSeen && Succeeded(run) && literal.size() == questions) {
    result.Cell = Duration(literalSeconds);
    if (fastAnswerSeconds > 0) result.RatioCell = Ratio(literalSeconds / fastAnswerSeconds);
  } else if (run.TimedOut) {
    result.Cell = "> " + Format("%.0f", options.Seconds) + " s (" + progress + ")";
    // The run was stopped, so the ratio is a lower bound: a 10 s limit against 0.02 s of fast
    // answers gives more than 500.
    if (fastAnswerSeconds > 0) result.RatioCell = "> " + Ratio(options.Seconds / fastAnswerSeconds);
  } else if (outOfMemory) {
    result.Cell = "out of memory at " + std::to_string(options.Megabytes) + " MiB after " +
                  Duration(run.SecondsAfterMark) + " (" + progress + ")";
    if (fastAnswerSeconds > 0 && run.MarkSeen) {
      result.RatioCell = "> " + Ratio(run.SecondsAfterMark / fastAnswerSeconds);
    }
  } else {
    result.Cell = "failed: " + Describe(run);
  }
  // Where the literal path ran out of time, the questions it did finish still compare.
  if (!literal.empty() && literal.size() < questions && fastOnFinished > 0) {
    // Both sums cover the same finished questions here, unlike the bound above, which sets the
    // time limit against all fast answers.
    result.RatioCell += (result.RatioCell.empty() ? "" : "; ") +
                        Ratio(literalSeconds / fastOnFinished) + " on the " +
                        Grouped(literal.size()) + " finished";
  }
  std::uint64_t literalRecords = 0;
  for (const QuestionLine& q : literal) literalRecords = std::max(literalRecords, q.Records);
  result.Note =
      "  literal: " + progress + " in " + Duration(literalSeconds) +
      (literal.empty() ? std::string() : ", at most " + Grouped(literalRecords) + " records") +
      ", peak " + Megabytes(static_cast<double>(run.PeakKilobytes) * 1024) +
      (fastOnFinished > 0 ? " (the fast path: " + Duration(fastOnFinished) + ")" : "") + "; " +
      "verdicts agree with the fast path on " + Grouped(agree) + " of " + Grouped(compared) +
      " compared" + disagreements;
  // Also true when nothing could be compared, since 0 equals 0.
  result.Agrees = agree == compared;
  return result;
}

}  // namespace mirvak

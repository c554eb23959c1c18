/*
 * Measures one benchmark document and adds its row, notes and verdict to a shared Report.
 * MeasureDocument first times cold and warm end-to-end children, whose facts give the number of
 * questions; when there are some, a second child times them singly and the literal path is
 * measured against those answers. The document's kind then decides which figure is held to the
 * target, and prose and taxonomy also run the mirvak binary itself. Best times stay in the report,
 * so Flood can be judged only after Words has been measured into the same one.
 */
#include "bench/DocumentMeasurement.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "bench/ChildOutput.h"
#include "bench/ChildProcess.h"
#include "bench/CommandComparison.h"
#include "bench/LiteralModel.h"

namespace mirvak {

namespace {

// The cold and warm rounds and the command comparisons share this count, and the notes print it as
// the number of runs behind a best time.
constexpr int kRepeats = 3;

// A run after the idle time may take at most this many times a run back to back.
constexpr double kMaxColdOverWarm = 1.1;

// Prose: `mirvak` at most this many times `LC_ALL=C wc -w`, both after the idle time and back to
// back, and its peak memory at most this many times the file's size.
constexpr double kMaxProseOverWc = 1.5;
// A file of 100 MB may thus peak at 200 MB.
constexpr double kMaxProsePeakOverSize = 2.0;

// Text is what the table shows and the numbers are what the code compares, so the two have to be
// changed together.
struct Target {
  std::string Text;
  double MaxSeconds = 0;  // of the timed figure
  double MaxBytes = 0;    // 0: no memory target
};

// Prose and Flood carry a text but no numbers, because MeasureDocument judges them by ratios to
// another measurement. The per-question limit of Runaway and Growing stands only in their text
// here and is tested where the questions are timed.
Target TargetOf(BenchDocument document) {
  switch (document) {
    case BenchDocument::Taxonomy:
      return {"≤ 0.10 s, ≤ 20 MB", 0.10, 20e6};
    case BenchDocument::LargeTaxonomy:
      return {};  // measured against T for its growth alone (TaxonomyGrowth.h)
    case BenchDocument::Lattice:
      return {"< 1 ms per question", 1e-3, 0};
    case BenchDocument::Chain:
      return {"≤ 0.8 s, ≤ 150 MB", 0.8, 150e6};
    case BenchDocument::Prose:
      return {"≤ 1.5× wc -w and ≤ 2× the file in memory, cold and warm", 0, 0};
    case BenchDocument::Cycles:
      return {"< 1 s", 1.0, 0};
    case BenchDocument::Flood:
      return {"≤ 2 × W", 0, 0};
    case BenchDocument::Words:
      return {"< 1 s", 1.0, 0};
    case BenchDocument::Runaway:
      return {"≤ 5 s, ≤ 50 ms per question", 5.0, 0};
    case BenchDocument::Growing:
      return {"≤ 10 s, ≤ 50 ms per question", 10.0, 0};
  }
  return {};
}

// Reads the whole file once, so the first timed run does not pay for the disk alone.
void WarmUp(const std::string& path) {
  // The last read usually fills only part of the buffer and fails, and gcount still keeps the loop
  // going for it. The read after that yields nothing and ends the loop, as does a file that could
  // not be opened.
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
  }
}

// Rounds to the nearest millisecond instead of cutting off: 0.0015 s becomes 2 ms.
std::chrono::milliseconds Milliseconds(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

// End-to-end runs of the e2e child, best of them by the time the child measured itself.
struct TimedRuns {
  bool Ok = true;
  std::string Failure;
  double BestSeconds = 0;
  // The largest peak among the runs, which need not come from the run kept in Best.
  long PeakKilobytes = 0;
  ChildRun Best;
};

// One more run of the e2e child into `runs`, after `idleSeconds` of idle; false when it failed.
bool AddRun(const HarnessOptions& options, const std::string& path, double idleSeconds,
            TimedRuns& runs) {
  ChildOptions childOptions;
  childOptions.IdleBefore = Milliseconds(idleSeconds);
  ChildRun run = RunChild({options.Self, "--child", "e2e", path}, childOptions);
  if (!Succeeded(run)) {
    runs.Ok = false;
    runs.Failure = Describe(run);
    return false;
  }
  // Runs are ranked by the time the child reports, not by WallSeconds, which also covers starting
  // and ending the process.
  const double seconds = FactSeconds(Facts(run), "seconds");
  runs.PeakKilobytes = std::max(runs.PeakKilobytes, run.PeakKilobytes);
  // BestSeconds is 0 before the first run, so an empty Best marks that there is nothing to compare
  // with yet. Child times of 0.52, 0.48 and 0.50 s keep the second run with its facts.
  if (runs.Best.Lines.empty() || seconds < runs.BestSeconds) {
    runs.BestSeconds = seconds;
    runs.Best = std::move(run);
  }
  return true;
}

struct WarmAndCold {
  TimedRuns Warm;  // back to back with the run before
  TimedRuns Cold;  // each the first run after the idle time
};

// The cold and warm runs take turns: the idle time, a cold run, and at once a warm one. So a
// change in the machine's load in the course of the measurement weighs on both alike.
WarmAndCold EndToEnd(const HarnessOptions& options, const std::string& path) {
  WarmAndCold runs;
  // The first failure ends the rounds and is noted only in the half it struck, so a caller has to
  // check Ok on both Cold and Warm.
  for (int r = 0; r < kRepeats; ++r) {
    if (!AddRun(options, path, options.IdleSeconds, runs.Cold)) break;
    if (!AddRun(options, path, 0, runs.Warm)) break;
  }
  return runs;
}

// Describes the best run from its own facts, so the wall, CPU and run-step times belong to one and
// the same process. A fact the child did not print shows as 0.
std::string RunNote(const std::string& what, const TimedRuns& runs) {
  auto facts = Facts(runs.Best);
  const long pageFaults = std::atol(facts["page-faults"].c_str());
  // Faults become bytes at 4096 a page: 1,000 faults stand for 4,096,000 bytes.
  return what + " best of " + std::to_string(kRepeats) + " " + Duration(runs.BestSeconds) +
         " wall, " + Duration(FactSeconds(facts, "cpu-seconds")) + " CPU, " +
         Grouped(static_cast<std::uint64_t>(pageFaults)) + " page faults (" +
         Megabytes(static_cast<double>(pageFaults) * 4096) + " of fresh pages); run step alone " +
         Duration(FactSeconds(facts, "run-seconds"));
}

// The cold figure's two cells: its time, and its ratio to the warm one against the target.
struct ColdCells {
  std::string Time;
  std::string Ratio;
  bool Passed = true;
};

ColdCells ColdAgainstWarm(double cold, double warm) {
  ColdCells cells;
  cells.Time = Duration(cold);
  const double ratio = cold / warm;
  cells.Passed = ratio <= kMaxColdOverWarm;
  cells.Ratio = Ratio(ratio) + " (" + TargetMet(cells.Passed) + ")";
  return cells;
}

}  // namespace

// Fills one table row in stages: the end-to-end runs, the single questions, the test against the
// target, the runs of the binary and the literal path. MeasurementFailed records that a figure
// could not be had or that answers disagreed; Miss records a target not met. A missing file or a
// failed end-to-end run ends the work early with a shorter row, and later stages that fail still
// let the row be completed.
void MeasureDocument(const HarnessOptions& options, BenchDocument document, const std::string& path,
                     Report& report) {
  const char letter = BenchDocumentLetter(document);
  const std::string name(1, letter);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    report.Table.AddRow({name, "missing: " + path});
    report.MeasurementFailed = true;
    return;
  }
  WarmUp(path);
  const Target target = TargetOf(document);
  const std::string idle = Format("%g", options.IdleSeconds) + " s";

  Progress(name + ": end to end, " + std::to_string(kRepeats) + " times " + idle +
           " idle, a run, and a run back to back");
  const WarmAndCold runs = EndToEnd(options, path);
  const TimedRuns& e2e = runs.Warm;
  const TimedRuns& cold = runs.Cold;
  if (!e2e.Ok || !cold.Ok) {
    // The rounds stop at the first failure, so just one of the two messages is filled in.
    report.Table.AddRow({name, Megabytes(static_cast<double>(status.st_size)),
                         "failed: " + (e2e.Ok ? cold.Failure : e2e.Failure), "", target.Text,
                         "not measured"});
    report.MeasurementFailed = true;
    return;
  }
  // Kept for later documents: the Flood test below divides by the entry of Words.
  report.BestSeconds[document] = e2e.BestSeconds;
  // A copy that can be changed, since operator[] adds an empty value for a missing name. The
  // conversions below then give 0, and a document without a `questions` fact skips the question
  // stages.
  auto facts = Facts(e2e.Best);
  const std::uint64_t statements = std::strtoull(facts["statements"].c_str(), nullptr, 10);
  const std::uint64_t questions = std::strtoull(facts["questions"].c_str(), nullptr, 10);
  // The kernel counts in units of 1024 bytes while the targets are in plain bytes. Against 20e6, a
  // peak of 19,531 KB is 19,999,744 bytes and passes; 19,532 KB is 20,000,768 and does not. The
  // worse of cold and warm counts.
  const double peakBytes =
      static_cast<double>(std::max(e2e.PeakKilobytes, cold.PeakKilobytes)) * 1024;
  const std::string size = Megabytes(static_cast<double>(status.st_size)) + ", " +
                           Grouped(statements) + " statements, " + Grouped(questions) +
                           " questions";
  report.Note(name + " (" + path + "): " + RunNote("end to end back to back,", e2e) + "; peak " +
              Megabytes(peakBytes));
  report.Note("  " + RunNote("end to end after " + idle + " idle,", cold));
  if (questions > 0) {
    std::size_t yes = 0, sometimes = 0, maybe = 0, cut = 0;
    // One fact holds all four counts, parted by spaces. Counts that cannot be read stay 0.
    std::sscanf(facts["verdicts"].c_str(), "%zu %zu %zu %zu", &yes, &sometimes, &maybe, &cut);
    report.Note("  answers: " + Grouped(yes) + " yes, " + Grouped(sometimes) + " sometimes, " +
                Grouped(maybe) + " maybe; " + Grouped(cut) + " cut short at a bound");
  }

  std::string timeCell = Duration(e2e.BestSeconds);
  std::string memoryCell = Megabytes(peakBytes);
  ColdCells coldCells = ColdAgainstWarm(cold.BestSeconds, e2e.BestSeconds);
  bool passed = true;
  std::string resultNote;

  // Each question alone, for the per-question figure and the fast side of the literal ratio.
  double fastAnswerSeconds = 0;
  // Stays empty, with fastAnswerSeconds at 0, when the answers child fails; the literal stage is
  // still given both.
  std::vector<QuestionLine> fast;
  if (questions > 0) {
    Progress(name + ": each question alone");
    // The default options capture the output and allow ten minutes from the start, with no idle
    // wait.
    const ChildRun run = RunChild({options.Self, "--child", "answers", path}, {});
    if (!Succeeded(run)) {
      report.Note("  answers child failed: " + Describe(run));
      report.MeasurementFailed = true;
      passed = false;
    } else {
      const auto answerFacts = Facts(run);
      fastAnswerSeconds = FactSeconds(answerFacts, "answer-seconds");
      fast = QuestionLines(run);
      double slowest = 0, sum = 0;
      std::size_t slowestIndex = 0;
      std::uint64_t mostRecords = 0;
      for (const QuestionLine& q : fast) {
        sum += q.Seconds;
        mostRecords = std::max(mostRecords, q.Records);
        // Only a strictly greater time replaces the slowest, so the first of several equal ones is
        // named. The note counts questions from 1: index 4 is printed as question 5.
        if (q.Seconds > slowest) {
          slowest = q.Seconds;
          slowestIndex = q.Index;
        }
      }
      // A child that succeeds without printing a question line would otherwise cause a division by
      // zero.
      const double mean = fast.empty() ? 0 : sum / static_cast<double>(fast.size());
      report.Note("  compile " + Duration(FactSeconds(answerFacts, "compile-seconds")) +
                  ", every answer on one thread " + Duration(fastAnswerSeconds) +
                  "; per question (in the order of the run, best of " + std::to_string(kRepeats) +
                  " passes): mean " + Duration(mean) + ", slowest " + Duration(slowest) +
                  " (question " + std::to_string(slowestIndex + 1) + "), at most " +
                  Grouped(mostRecords) + " records looked at");
      if (document == BenchDocument::Lattice) {
        timeCell = Duration(slowest) + " per question (slowest), " + Duration(e2e.BestSeconds) +
                   " end to end";
        // The slowest question decides here, not the mean or the whole run: 0.0008 s passes and
        // exactly 0.001 s does not. The end-to-end test further down leaves Lattice out for that
        // reason.
        passed = slowest < target.MaxSeconds;
      }
      if (document == BenchDocument::Runaway || document == BenchDocument::Growing) {
        timeCell = Duration(e2e.BestSeconds) + " end to end, " + Duration(slowest) +
                   " per question (slowest)";
        // This is half of the target for these two; the end-to-end limit is joined to it below, so
        // one slow question fails the document even when the whole run is quick enough.
        passed = slowest <= 0.050;
      }
    }
  }
  if (document == BenchDocument::Flood) {
    // Measured against the random words of W in the same run, so that the machine's load weighs
    // on both alike.
    const auto floor = report.BestSeconds.find(BenchDocument::Words);
    if (floor == report.BestSeconds.end()) {
      resultNote = "W not measured before it";
      report.MeasurementFailed = true;
      passed = false;
    } else {
      // If W took 0.4 s, a Flood run of 0.7 s gives 1.75 and passes, and one of 0.9 s gives 2.25
      // and fails.
      const double ratio = e2e.BestSeconds / floor->second;
      resultNote = Ratio(ratio) + " W";
      passed = ratio <= 2.0;
    }
  } else if (document != BenchDocument::Lattice && document != BenchDocument::Prose) {
    const bool timeMet = e2e.BestSeconds <= target.MaxSeconds;
    if (!timeMet) resultNote = "time " + Ratio(e2e.BestSeconds / target.MaxSeconds) + " the target";
    // Joined with what is already known, so a good total time cannot hide a failed answers child
    // or a question that was too slow.
    passed = passed && timeMet;
  }
  if (target.MaxBytes > 0) {
    const bool memoryMet = peakBytes <= target.MaxBytes;
    if (!memoryMet) {
      // The comma is added only when a missed time is already noted, so a document that misses
      // both limits shows both ratios in one cell.
      resultNote += (resultNote.empty() ? "" : ", ") + std::string("memory ") +
                    Ratio(peakBytes / target.MaxBytes) + " the target";
    }
    passed = passed && memoryMet;
  }

  if (document == BenchDocument::Prose) {
    // The target speaks of the whole command, so without the binary the end-to-end time is shown
    // for information and the row is not judged by it.
    if (options.Mirvak.empty()) {
      timeCell = Duration(e2e.BestSeconds) + " shared code (no mirvak binary)";
      resultNote = "not measured";
      report.MeasurementFailed = true;
      passed = false;
    } else {
      Progress(name + ": " + std::to_string(kRepeats) + " times " + idle +
               " idle, mirvak, mirvak and wc -w");
      const ProseComparison prose =
          CompareWithWc(options.Mirvak, path, kRepeats, options.IdleSeconds);
      if (!prose.Ok) {
        timeCell = "failed: " + prose.Failure;
        report.MeasurementFailed = true;
        passed = false;
      } else {
        // From here the figures of the real command take the place of the child's in the time,
        // memory and cold cells.
        timeCell = "mirvak " + Duration(prose.Mirvak.BestSeconds) + ", wc -w " +
                   Duration(prose.Wc.BestSeconds);
        // Both the cold and the warm runs of `mirvak` count, for time and for memory.
        const double prosePeak = static_cast<double>(std::max(prose.Mirvak.PeakKilobytes,
                                                              prose.MirvakCold.PeakKilobytes)) *
                                 1024;
        // Bytes of memory for each byte of text: a peak of 150 MB on a file of 100 MB gives 1.5.
        const double peakOverSize = prosePeak / static_cast<double>(status.st_size);
        const double coldRatio = prose.MirvakCold.BestSeconds / prose.Wc.BestSeconds;
        memoryCell = Megabytes(prosePeak) + " (mirvak)";
        // All three conditions have to hold. With wc at 0.20 s, a warm run of 0.28 s gives 1.4 and
        // passes, but a cold one of 0.31 s gives 1.55 and fails the document.
        passed = prose.Ratio <= kMaxProseOverWc && coldRatio <= kMaxProseOverWc &&
                 peakOverSize <= kMaxProsePeakOverSize;
        resultNote = Ratio(prose.Ratio) + " wc -w, cold " + Ratio(coldRatio) + "; peak " +
                     Ratio(peakOverSize) + " the file";
        // The process as a user starts it is what a cold run of prose means.
        coldCells = ColdAgainstWarm(prose.MirvakCold.BestSeconds, prose.Mirvak.BestSeconds);
        report.Note("  mirvak " + options.Mirvak + " FILE > /dev/null: best of " +
                    std::to_string(kRepeats) + " " + Duration(prose.Mirvak.BestSeconds) +
                    ", peak " + Megabytes(static_cast<double>(prose.Mirvak.PeakKilobytes) * 1024) +
                    "; LC_ALL=C wc -w FILE: best of " + std::to_string(kRepeats) + " " +
                    Duration(prose.Wc.BestSeconds) + "; ratio " + Ratio(prose.Ratio) +
                    "; mirvak after " + idle + " idle: best of " + std::to_string(kRepeats) + " " +
                    Duration(prose.MirvakCold.BestSeconds) + " (" +
                    Ratio(prose.MirvakCold.BestSeconds / prose.Wc.BestSeconds) + " wc -w)");
      }
    }
  }

  // T: what explanations cost; the target is --explain at most 1.5 times the plain run.
  if (document == BenchDocument::Taxonomy && !options.Mirvak.empty()) {
    Progress(name + ": mirvak and mirvak --explain, " + std::to_string(kRepeats) + " runs each");
    // Without a binary this stage is passed over and does not count as a failed measurement,
    // unlike the one for prose.
    const ExplainComparison explain = CompareExplained(options.Mirvak, path, kRepeats);
    if (!explain.Ok) {
      report.Note("  mirvak --explain: failed: " + explain.Failure);
      report.MeasurementFailed = true;
    } else {
      report.Note("  mirvak --explain FILE > /dev/null: best of " + std::to_string(kRepeats) + " " +
                  Duration(explain.Explained.BestSeconds) + ", peak " +
                  Megabytes(static_cast<double>(explain.Explained.PeakKilobytes) * 1024) +
                  "; mirvak FILE > /dev/null: best of " + std::to_string(kRepeats) + " " +
                  Duration(explain.Plain.BestSeconds) + "; ratio " + Ratio(explain.Ratio) +
                  " (target <= 1.5x: " + TargetMet(explain.Ratio <= 1.5) + ")");
      // Counted as a miss by itself: `passed` is left alone, so the result cell goes on speaking
      // for the document's own time and memory.
      if (explain.Ratio > 1.5) report.Miss(name);
    }
  }

  // A document without questions keeps this text and an empty ratio cell, since there is nothing
  // to answer the literal way.
  std::string literalCell = "no questions";
  std::string literalRatioCell;
  if (questions > 0) {
    Progress(name + ": literal path (up to " + Format("%.0f", options.LiteralSeconds) + " s)");
    // The single answers and their total time from the earlier stage go along as the fast side of
    // the comparison, so this has to run after it.
    const LiteralResult literal =
        MeasureLiteral({options.Self, options.LiteralSeconds, options.LiteralMegabytes}, path,
                       questions, fast, fastAnswerSeconds);
    literalCell = literal.Cell;
    literalRatioCell = literal.RatioCell;
    report.Note(literal.Note);
    // Disagreement fails the document however fast it was, and also marks the measurement as
    // failed.
    if (!literal.Agrees) {
      passed = false;
      report.MeasurementFailed = true;
    }
  }

  const std::string result = TargetMet(passed) + (resultNote.empty() ? "" : " (" + resultNote + ")");
  // The cold ratio has a verdict in its own cell, so the result cell may read as met while the
  // document is still counted as a miss: a warm run within its limit and a cold one 1.2 times as
  // long do just that.
  if (!passed || !coldCells.Passed) report.Miss(name);
  report.Table.AddRow({name, size, timeCell, memoryCell, target.Text, result, coldCells.Time,
                       coldCells.Ratio, literalCell, literalRatioCell});
}

}  // namespace mirvak

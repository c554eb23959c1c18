// mirvak_bench: measures the benchmark documents and prints one table.
//
//   mirvak_bench [--mirvak PATH] [--literal-seconds S] [--literal-megabytes M] DOC=FILE ...
//
// DOC is T, L, C, P, Y, H, W, X or G (see README.md; H is measured against W, which must come
// before it). For each document, every figure comes from a process of its own:
//  - end to end: read the file, compile, answer and write the report through the shared document
//    code (LoadDocumentText and RunCommand over its lines, what `mirvak` does before it prints),
//    best of three, with the peak memory of that process;
//  - answers: one whole Answer, and each question's verdict search in the order of Answer (best
//    of three passes), for the per-question figures and the fast side of the ratio;
//  - literal: Judge(Expand(question)) for every question in turn with no record bound, killed
//    S seconds (10) after it has compiled the document, its address space capped at M megabytes
//    (4096) so that an expansion of millions of records fails alone instead of exhausting the
//    machine. Its verdicts are checked against the fast ones.
//  - phases (`--child phases FILE`, by hand): the steps of the run command one by one, and the
//    printing of the document as `mirvak` does it (to /dev/null), with the CPU time, wall time,
//    fresh pages and peak memory of each.
// For P, `mirvak FILE` (output to /dev/null) is timed against `LC_ALL=C wc -w FILE`, best of
// three each, the two runs taking turns. For T, `mirvak --explain FILE` is timed against
// `mirvak FILE` the same way (target: at most 1.5 times).
//
// The same executable is its own measuring child: `mirvak_bench --child MODE FILE`.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ChildProcess.h"
#include "bench/Documents.h"
#include "bench/TextTable.h"
#include "document/Document.h"
#include "document/RunCommand.h"
#include "document/TextLineList.h"
#include "engine/Mirvak2.h"
#include "engine/VerdictSearch.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRepeats = 3;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of this process so far, and the fresh pages it has touched.
struct ProcessUsage {
  double CpuSeconds = 0;
  long PageFaults = 0;

  static ProcessUsage Now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    ProcessUsage now;
    now.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    now.PageFaults = usage.ru_minflt;
    return now;
  }
};

char VerdictLetter(TmVerdict verdict) {
  switch (verdict) {
    case TmVerdict::Yes:
      return 'y';
    case TmVerdict::Sometimes:
      return 's';
    case TmVerdict::Maybe:
      return 'm';
  }
  return '?';
}

TmVerdict VerdictOf(const TmRule& verdict) {
  if (dynamic_cast<const TmTrue*>(&verdict) != nullptr) return TmVerdict::Yes;
  if (dynamic_cast<const TmSometimes*>(&verdict) != nullptr) return TmVerdict::Sometimes;
  return TmVerdict::Maybe;
}

// ---------------------------------------------------------------------------------------------
// The measuring children.

// Loads the file as `mirvak` does; on failure prints the message.
bool LoadText(const std::string& path, DocumentText& document) {
  std::string error;
  if (LoadDocumentText(path, document, error)) return true;
  std::fprintf(stderr, "%s\n", FailureText(error).c_str());
  return false;
}

// Reads the file and compiles it into `engine` with the text that the run command would hand to
// the engine: the lines joined by CR LF and the answers marker as the last line.
bool LoadAndCompile(const std::string& path, TMirvak2& engine) {
  DocumentText document;
  if (!LoadText(path, document)) return false;
  TextLineList& lines = document.Lines;
  const int marker = lines.FindLine(kAnswersMarker);
  if (marker >= 0) {
    for (int i = lines.Count() - 1; i >= marker; --i) lines.DeleteLine(i);
  }
  lines.AppendLine(kAnswersMarker);
  const std::string text = lines.ReadText();
  std::vector<std::string_view> sentences;
  SplitSentences(text, sentences);
  engine.Clear();
  engine.Compile(sentences);
  return true;
}

int ChildEndToEnd(const std::string& path) {
  const ProcessUsage before = ProcessUsage::Now();
  const Clock::time_point started = Clock::now();
  DocumentText document;
  if (!LoadText(path, document)) return 1;
  TMirvak2 engine;
  const RunSummary summary = RunCommand(engine, document.Lines);
  const double seconds = SecondsSince(started);
  const ProcessUsage after = ProcessUsage::Now();
  std::size_t counts[4] = {0, 0, 0, 0};
  for (const QuestionOutcome& outcome : summary.Outcomes) {
    ++counts[static_cast<int>(outcome.Answer.Verdict)];
    if (outcome.Answer.CutShort) ++counts[3];
  }
  std::printf("seconds %.9f\n", seconds);
  std::printf("cpu-seconds %.6f\n", after.CpuSeconds - before.CpuSeconds);
  std::printf("page-faults %ld\n", after.PageFaults - before.PageFaults);
  std::printf("run-seconds %.9f\n", std::chrono::duration<double>(summary.Elapsed).count());
  std::printf("statements %zu\nquestions %zu\n", summary.Statements, summary.Questions);
  std::printf("verdicts %zu %zu %zu %zu\n", counts[static_cast<int>(TmVerdict::Yes)],
              counts[static_cast<int>(TmVerdict::Sometimes)],
              counts[static_cast<int>(TmVerdict::Maybe)], counts[3]);
  return 0;
}

// The steps of the run command one by one, with the CPU time, wall time and fresh pages of each,
// to show where the time of an end-to-end run goes.
int ChildPhases(const std::string& path) {
  ProcessUsage usage = ProcessUsage::Now();
  Clock::time_point started = Clock::now();
  const auto step = [&](const char* name) {
    const ProcessUsage now = ProcessUsage::Now();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("%-40s cpu %8.3f s  wall %8.3f s  page faults %8ld  peak %7.1f MB\n", name,
                now.CpuSeconds - usage.CpuSeconds, SecondsSince(started),
                now.PageFaults - usage.PageFaults,
                static_cast<double>(self.ru_maxrss) * 1024 / 1e6);
    usage = ProcessUsage::Now();
    started = Clock::now();
  };
  DocumentText document;
  if (!LoadText(path, document)) return 1;
  step("LoadDocumentText (read, decode, lines)");
  TextLineList& lines = document.Lines;
  const int marker = lines.FindLine(kAnswersMarker);
  if (marker >= 0) {
    for (int i = lines.Count() - 1; i >= marker; --i) lines.DeleteLine(i);
  }
  lines.AppendLine(kAnswersMarker);
  step("FindLine and AppendLine of the marker");
  std::string text = lines.ReadText();
  step("ReadText (copy the CR LF text)");
  auto engine = std::make_unique<TMirvak2>();
  std::vector<std::string_view> sentences;
  SplitSentences(text, sentences);
  step("SplitSentences");
  engine->Compile(sentences, text);
  step("Compile");
  std::string report;
  std::vector<TmAnswer> answers;
  engine->Answer(report, &answers);
  step("Answer");
  text.append(report);
  lines.WriteText(text);
  step("append report, WriteText (lines again)");
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::string error;
  const ByteWriter toNull = [null](std::string_view bytes) {
    return ::write(null, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  };
  if (null < 0 || !lines.WriteLines(toNull, "\n", document.Encoding, error)) {
    std::fprintf(stderr, "cannot write to /dev/null: %s\n", error.c_str());
    return 1;
  }
  ::close(null);
  step("print the document (to /dev/null)");
  const std::size_t sentenceCount = sentences.size();
  const std::size_t statements = engine->Facts.size();
  const std::size_t questions = engine->Questions.size();
  const std::int32_t words = engine->Words.Count();
  engine.reset();
  document = {};
  text = {};
  sentences = {};
  step("free the engine, the lines and the text");
  std::printf("%zu sentences, %zu statements, %zu questions, %d words\n", sentenceCount, statements,
              questions, words);
  return 0;
}

int ChildAnswers(const std::string& path) {
  TMirvak2 engine;
  Clock::time_point started = Clock::now();
  if (!LoadAndCompile(path, engine)) return 1;
  std::printf("compile-seconds %.9f\n", SecondsSince(started));

  std::string report;
  std::vector<TmAnswer> answers;
  started = Clock::now();
  engine.Answer(report, &answers);
  std::printf("answer-seconds %.9f\n", SecondsSince(started));

  // Each question as Answer meets it: in order, one search object for all, each question after
  // the one before. Three such passes, each with a fresh search object as a new Answer would
  // have; a question's figure is its best pass, so a moment in which the machine ran something
  // else does not count as the question's own time.
  const std::size_t count = engine.Questions.size();
  std::vector<double> best(count, std::numeric_limits<double>::infinity());
  std::vector<TmAnswer> found(count);
  std::vector<std::size_t> records(count);
  for (int pass = 0; pass < kRepeats; ++pass) {
    TmVerdictSearch search(engine.Facts, engine.Words.Count());
    for (std::size_t q = 0; q < count; ++q) {
      started = Clock::now();
      found[q] = search.Search(engine.Questions[q]);
      best[q] = std::min(best[q], SecondsSince(started));
      records[q] = search.RecordsSeen();
    }
  }
  for (std::size_t q = 0; q < count; ++q) {
    std::printf("question %zu %.9f %c %d %zu\n", q, best[q], VerdictLetter(found[q].Verdict),
                found[q].CutShort ? 1 : 0, records[q]);
  }
  return 0;
}

int ChildLiteral(const std::string& path, long megabytes) {
  const rlim_t cap = static_cast<rlim_t>(megabytes) * 1024 * 1024;
  const rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    TMirvak2 engine;
    if (!LoadAndCompile(path, engine)) return 1;
    std::printf("ready\n");
    for (std::size_t q = 0; q < engine.Questions.size(); ++q) {
      const Clock::time_point started = Clock::now();
      TmExpandBounds bounds;
      std::size_t records = 0;
      TmVerdict verdict;
      {
        const TmRuleList list =
            engine.Expand(engine.Questions[q], &bounds, std::numeric_limits<std::size_t>::max());
        records = list.size();
        verdict = VerdictOf(*engine.Judge(list));
      }
      std::printf("question %zu %.9f %c %d %zu\n", q, SecondsSince(started), VerdictLetter(verdict),
                  bounds.RuleTooLong ? 1 : 0, records);
    }
    std::printf("done\n");
  } catch (const std::bad_alloc&) {
    std::printf("out-of-memory\n");
    return 3;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Formatting.

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Duration(double seconds) {
  if (seconds < 1e-3) return Format("%.1f µs", seconds * 1e6);
  if (seconds < 1.0) return Format("%.1f ms", seconds * 1e3);
  return Format("%.2f s", seconds);
}

std::string Megabytes(double bytes) {
  if (bytes < 1e6) return Format("%.1f kB", bytes / 1e3);
  return Format("%.1f MB", bytes / 1e6);
}

std::string Grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::string Ratio(double ratio) {
  if (ratio >= 1000) return Grouped(static_cast<std::uint64_t>(ratio)) + "×";
  if (ratio >= 100) return Format("%.0f×", ratio);
  if (ratio >= 10) return Format("%.1f×", ratio);
  return Format("%.2f×", ratio);
}

// ---------------------------------------------------------------------------------------------
// The parent.

struct Options {
  std::string Self;
  std::string Mirvak;
  double LiteralSeconds = 10;
  long LiteralMegabytes = 4096;
};

std::map<std::string, std::string> Facts(const ChildRun& run) {
  std::map<std::string, std::string> facts;
  for (const std::string& line : run.Lines) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) {
      facts[line];
    } else if (line.compare(0, space, "question") != 0) {
      facts[line.substr(0, space)] = line.substr(space + 1);
    }
  }
  return facts;
}

struct QuestionLine {
  std::size_t Index = 0;
  double Seconds = 0;
  char Verdict = '?';
  bool Bounded = false;  // cut short (fast) or a rule too long (literal)
  std::uint64_t Records = 0;
};

std::vector<QuestionLine> QuestionLines(const ChildRun& run) {
  std::vector<QuestionLine> questions;
  for (const std::string& line : run.Lines) {
    QuestionLine q;
    int bounded = 0;
    if (std::sscanf(line.c_str(), "question %zu %lf %c %d %" SCNu64, &q.Index, &q.Seconds,
                    &q.Verdict, &bounded, &q.Records) == 5) {
      q.Bounded = bounded != 0;
      questions.push_back(q);
    }
  }
  return questions;
}

std::string Describe(const ChildRun& run) {
  if (!run.Started) return "could not start";
  if (run.TimedOut) return "killed at its deadline";
  if (run.Exited) return "exit code " + std::to_string(run.ExitCode);
  return std::string("killed by signal ") + strsignal(run.Signal);
}

bool Succeeded(const ChildRun& run) { return run.Started && run.Exited && run.ExitCode == 0; }

struct Report {
  TextTable Table{
      {"Document", "Size", "Time", "Peak memory", "Target", "Result", "Literal", "Literal / fast"}};
  std::string Details;
  bool AllPassed = true;
  // End-to-end best times of the documents measured so far, for targets relative to another.
  std::map<BenchDocument, double> BestSeconds;

  void Note(const std::string& line) { Details += line + "\n"; }
};

void Progress(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

// Reads the whole file once, so the first timed run does not pay for the disk alone.
void WarmUp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
  }
}

struct TimedRuns {
  bool Ok = true;
  std::string Failure;
  double BestSeconds = std::numeric_limits<double>::infinity();
  long PeakKilobytes = 0;
  ChildRun Best;
};

TimedRuns EndToEnd(const Options& options, const std::string& path) {
  TimedRuns runs;
  for (int r = 0; r < kRepeats; ++r) {
    ChildRun run = RunChild({options.Self, "--child", "e2e", path}, {});
    if (!Succeeded(run)) {
      runs.Ok = false;
      runs.Failure = Describe(run);
      return runs;
    }
    const double seconds = std::atof(Facts(run)["seconds"].c_str());
    runs.PeakKilobytes = std::max(runs.PeakKilobytes, run.PeakKilobytes);
    if (seconds < runs.BestSeconds) {
      runs.BestSeconds = seconds;
      runs.Best = std::move(run);
    }
  }
  return runs;
}

// A command's wall time, best of the runs, with its output thrown away.
struct CommandTimes {
  bool Ok = true;
  std::string Failure;
  double BestSeconds = std::numeric_limits<double>::infinity();
  long PeakKilobytes = 0;
};

void TimeCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
                 CommandTimes& times) {
  ChildOptions childOptions;
  childOptions.CaptureOutput = false;
  childOptions.Environment = env;
  const ChildRun run = RunChild(arguments, childOptions);
  if (!Succeeded(run)) {
    times.Ok = false;
    times.Failure = arguments[0] + ": " + Describe(run);
    return;
  }
  times.BestSeconds = std::min(times.BestSeconds, run.WallSeconds);
  times.PeakKilobytes = std::max(times.PeakKilobytes, run.PeakKilobytes);
}

struct Target {
  std::string Text;
  double MaxSeconds = 0;  // of the timed figure
  double MaxBytes = 0;    // 0: no memory target
};

Target TargetOf(BenchDocument document) {
  switch (document) {
    case BenchDocument::Taxonomy:
      return {"< 1 s, < 500 MB", 1.0, 500e6};
    case BenchDocument::Lattice:
      return {"< 1 ms per question", 1e-3, 0};
    case BenchDocument::Chain:
      return {"< 2 s", 2.0, 0};
    case BenchDocument::Prose:
      return {"≤ 3 × wc -w", 0, 0};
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

void MeasureDocument(const Options& options, BenchDocument document, const std::string& path,
                     Report& report) {
  const char letter = BenchDocumentLetter(document);
  const std::string name(1, letter);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    report.Table.AddRow({name, "missing: " + path});
    report.AllPassed = false;
    return;
  }
  WarmUp(path);
  const Target target = TargetOf(document);

  Progress(name + ": end to end, " + std::to_string(kRepeats) + " runs");
  const TimedRuns e2e = EndToEnd(options, path);
  if (!e2e.Ok) {
    report.Table.AddRow({name, Megabytes(static_cast<double>(status.st_size)),
                         "failed: " + e2e.Failure, "", target.Text, "fail"});
    report.AllPassed = false;
    return;
  }
  report.BestSeconds[document] = e2e.BestSeconds;
  auto facts = Facts(e2e.Best);
  const std::uint64_t statements = std::strtoull(facts["statements"].c_str(), nullptr, 10);
  const std::uint64_t questions = std::strtoull(facts["questions"].c_str(), nullptr, 10);
  const double peakBytes = static_cast<double>(e2e.PeakKilobytes) * 1024;
  std::string size = Megabytes(static_cast<double>(status.st_size)) + ", " + Grouped(statements) +
                     " statements, " + Grouped(questions) + " questions";
  const long pageFaults = std::atol(facts["page-faults"].c_str());
  report.Note(name + " (" + path + "): end to end best of " + std::to_string(kRepeats) + " " +
              Duration(e2e.BestSeconds) + " wall, " +
              Duration(std::atof(facts["cpu-seconds"].c_str())) + " CPU, " + Grouped(pageFaults) +
              " page faults (" + Megabytes(static_cast<double>(pageFaults) * 4096) +
              " of fresh pages); run command alone " +
              Duration(std::atof(facts["run-seconds"].c_str())) + "; peak " + Megabytes(peakBytes));
  if (questions > 0) {
    std::size_t yes = 0, sometimes = 0, maybe = 0, cut = 0;
    std::sscanf(facts["verdicts"].c_str(), "%zu %zu %zu %zu", &yes, &sometimes, &maybe, &cut);
    report.Note("  answers: " + Grouped(yes) + " yes, " + Grouped(sometimes) + " sometimes, " +
                Grouped(maybe) + " maybe; " + Grouped(cut) + " cut short at a bound");
  }

  std::string timeCell = Duration(e2e.BestSeconds);
  std::string memoryCell = Megabytes(peakBytes);
  bool passed = true;
  std::string resultNote;

  // Each question alone, for the per-question figure and the fast side of the ratio.
  double fastAnswerSeconds = 0;
  std::vector<QuestionLine> fast;
  if (questions > 0) {
    Progress(name + ": each question alone");
    const ChildRun run = RunChild({options.Self, "--child", "answers", path}, {});
    if (!Succeeded(run)) {
      report.Note("  answers child failed: " + Describe(run));
      passed = false;
    } else {
      auto answerFacts = Facts(run);
      fastAnswerSeconds = std::atof(answerFacts["answer-seconds"].c_str());
      fast = QuestionLines(run);
      double slowest = 0, sum = 0;
      std::size_t slowestIndex = 0;
      std::uint64_t mostRecords = 0;
      for (const QuestionLine& q : fast) {
        sum += q.Seconds;
        mostRecords = std::max(mostRecords, q.Records);
        if (q.Seconds > slowest) {
          slowest = q.Seconds;
          slowestIndex = q.Index;
        }
      }
      const double mean = fast.empty() ? 0 : sum / static_cast<double>(fast.size());
      report.Note("  compile " + Duration(std::atof(answerFacts["compile-seconds"].c_str())) +
                  ", Answer over all questions " + Duration(fastAnswerSeconds) +
                  "; per question (in the order of Answer, best of " + std::to_string(kRepeats) +
                  " passes): mean " + Duration(mean) + ", slowest " + Duration(slowest) +
                  " (question " + std::to_string(slowestIndex + 1) + "), at most " +
                  Grouped(mostRecords) + " records looked at");
      if (document == BenchDocument::Lattice) {
        timeCell = Duration(slowest) + " per question (slowest), " + Duration(e2e.BestSeconds) +
                   " end to end";
        passed = slowest < target.MaxSeconds;
      }
      if (document == BenchDocument::Runaway || document == BenchDocument::Growing) {
        timeCell = Duration(e2e.BestSeconds) + " end to end, " + Duration(slowest) +
                   " per question (slowest)";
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
      passed = false;
    } else {
      const double ratio = e2e.BestSeconds / floor->second;
      resultNote = Ratio(ratio) + " W";
      passed = ratio <= 2.0;
    }
  } else if (document != BenchDocument::Lattice && document != BenchDocument::Prose) {
    passed = passed && e2e.BestSeconds < target.MaxSeconds;
  }
  if (target.MaxBytes > 0) passed = passed && peakBytes < target.MaxBytes;

  if (document == BenchDocument::Prose) {
    if (options.Mirvak.empty()) {
      timeCell = Duration(e2e.BestSeconds) + " shared code (no mirvak binary)";
      resultNote = "not measured";
      passed = false;
    } else {
      Progress(name + ": mirvak and wc -w, " + std::to_string(kRepeats) + " runs each");
      CommandTimes mirvak, wc;
      for (int r = 0; r < kRepeats && mirvak.Ok && wc.Ok; ++r) {
        TimeCommand({options.Mirvak, path}, {}, mirvak);
        TimeCommand({"wc", "-w", path}, {"LC_ALL=C"}, wc);
      }
      if (!mirvak.Ok || !wc.Ok) {
        timeCell = "failed: " + (mirvak.Ok ? wc.Failure : mirvak.Failure);
        passed = false;
      } else {
        const double ratio = mirvak.BestSeconds / wc.BestSeconds;
        timeCell = "mirvak " + Duration(mirvak.BestSeconds) + ", wc -w " + Duration(wc.BestSeconds);
        memoryCell = Megabytes(static_cast<double>(mirvak.PeakKilobytes) * 1024) + " (mirvak)";
        passed = ratio <= 3.0;
        resultNote = Ratio(ratio) + " wc -w";
        report.Note("  mirvak " + options.Mirvak + " FILE > /dev/null: best of " +
                    std::to_string(kRepeats) + " " + Duration(mirvak.BestSeconds) + ", peak " +
                    Megabytes(static_cast<double>(mirvak.PeakKilobytes) * 1024) +
                    "; LC_ALL=C wc -w FILE: best of " + std::to_string(kRepeats) + " " +
                    Duration(wc.BestSeconds) + "; ratio " + Ratio(ratio));
      }
    }
  }

  // T: what explanations cost. Both commands print to /dev/null and take turns, so a change in
  // the machine's load touches both alike; the target is --explain at most 1.5 times the plain run.
  if (document == BenchDocument::Taxonomy && !options.Mirvak.empty()) {
    Progress(name + ": mirvak and mirvak --explain, " + std::to_string(kRepeats) + " runs each");
    CommandTimes plain, explained;
    for (int r = 0; r < kRepeats && plain.Ok && explained.Ok; ++r) {
      TimeCommand({options.Mirvak, path}, {}, plain);
      TimeCommand({options.Mirvak, "--explain", path}, {}, explained);
    }
    if (!plain.Ok || !explained.Ok) {
      report.Note("  mirvak --explain: failed: " + (plain.Ok ? explained.Failure : plain.Failure));
      report.AllPassed = false;
    } else {
      const double ratio = explained.BestSeconds / plain.BestSeconds;
      report.Note("  mirvak --explain FILE > /dev/null: best of " + std::to_string(kRepeats) + " " +
                  Duration(explained.BestSeconds) + ", peak " +
                  Megabytes(static_cast<double>(explained.PeakKilobytes) * 1024) +
                  "; mirvak FILE > /dev/null: best of " + std::to_string(kRepeats) + " " +
                  Duration(plain.BestSeconds) + "; ratio " + Ratio(ratio) +
                  " (target <= 1.5x: " + (ratio <= 1.5 ? "pass" : "FAIL") + ")");
      if (ratio > 1.5) report.AllPassed = false;
    }
  }

  // The literal path.
  std::string literalCell = "no questions";
  std::string ratioCell = "";
  if (questions > 0) {
    Progress(name + ": literal path (up to " + Format("%.0f", options.LiteralSeconds) + " s)");
    ChildOptions childOptions;
    childOptions.Mark = "ready";
    childOptions.MarkLimit = std::chrono::milliseconds(
        static_cast<long long>(std::llround(options.LiteralSeconds * 1000)));
    const ChildRun run = RunChild(
        {options.Self, "--child", "literal", path, std::to_string(options.LiteralMegabytes)},
        childOptions);
    const std::vector<QuestionLine> literal = QuestionLines(run);
    double literalSeconds = 0;
    std::size_t agree = 0, compared = 0;
    std::string disagreements;
    double fastOnFinished = 0;
    for (const QuestionLine& q : literal) {
      literalSeconds += q.Seconds;
      if (q.Index < fast.size()) fastOnFinished += fast[q.Index].Seconds;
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
    const bool outOfMemory =
        std::find(run.Lines.begin(), run.Lines.end(), "out-of-memory") != run.Lines.end() ||
        (run.Signal == SIGKILL && !run.TimedOut) || run.Signal == SIGSEGV;
    const std::string progress =
        Grouped(literal.size()) + " of " + Grouped(questions) + " questions";
    if (run.MarkSeen && Succeeded(run) && literal.size() == questions) {
      literalCell = Duration(literalSeconds);
      if (fastAnswerSeconds > 0) ratioCell = Ratio(literalSeconds / fastAnswerSeconds);
    } else if (run.TimedOut) {
      literalCell = "> " + Format("%.0f", options.LiteralSeconds) + " s (" + progress + ")";
      if (fastAnswerSeconds > 0)
        ratioCell = "> " + Ratio(options.LiteralSeconds / fastAnswerSeconds);
    } else if (outOfMemory) {
      literalCell = "out of memory at " + std::to_string(options.LiteralMegabytes) + " MiB after " +
                    Duration(run.SecondsAfterMark) + " (" + progress + ")";
      if (fastAnswerSeconds > 0 && run.MarkSeen) {
        ratioCell = "> " + Ratio(run.SecondsAfterMark / fastAnswerSeconds);
      }
    } else {
      literalCell = "failed: " + Describe(run);
    }
    // Where the literal path ran out of time, the questions it did finish still compare.
    if (!literal.empty() && literal.size() < questions && fastOnFinished > 0) {
      ratioCell += (ratioCell.empty() ? "" : "; ") + Ratio(literalSeconds / fastOnFinished) +
                   " on the " + Grouped(literal.size()) + " finished";
    }
    std::uint64_t literalRecords = 0;
    for (const QuestionLine& q : literal) literalRecords = std::max(literalRecords, q.Records);
    report.Note(
        "  literal: " + progress + " in " + Duration(literalSeconds) +
        (literal.empty() ? std::string() : ", at most " + Grouped(literalRecords) + " records") +
        ", peak " + Megabytes(static_cast<double>(run.PeakKilobytes) * 1024) +
        (fastOnFinished > 0 ? " (the fast path: " + Duration(fastOnFinished) + ")" : "") + "; " +
        "verdicts agree with the fast path on " + Grouped(agree) + " of " + Grouped(compared) +
        " compared" + disagreements);
    if (agree != compared) passed = false;
  }

  const std::string result =
      std::string(passed ? "pass" : "FAIL") + (resultNote.empty() ? "" : " (" + resultNote + ")");
  if (!passed) report.AllPassed = false;
  report.Table.AddRow(
      {name, size, timeCell, memoryCell, target.Text, result, literalCell, ratioCell});
}

// The machine's load, from /proc/loadavg: other work on the machine lengthens every wall time.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(in >> one >> five >> fifteen)) return "unknown";
  return one + " " + five + " " + fifteen;
}

int Usage() {
  std::fprintf(stderr,
               "Usage: mirvak_bench [--mirvak PATH] [--literal-seconds S] "
               "[--literal-megabytes M] DOC=FILE...\n"
               "       DOC is T, L, C, P, Y, H, W, X or G\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() >= 3 && arguments[0] == "--child") {
    const std::string& mode = arguments[1];
    const std::string& path = arguments[2];
    if (mode == "e2e") return ChildEndToEnd(path);
    if (mode == "answers") return ChildAnswers(path);
    if (mode == "phases") return ChildPhases(path);
    if (mode == "literal" && arguments.size() == 4) {
      return ChildLiteral(path, std::atol(arguments[3].c_str()));
    }
    return Usage();
  }

  Options options;
  options.Self = OwnExecutable();
  std::vector<std::pair<BenchDocument, std::string>> documents;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--mirvak" && hasValue) {
      options.Mirvak = arguments[++i];
    } else if (argument == "--literal-seconds" && hasValue) {
      options.LiteralSeconds = std::atof(arguments[++i].c_str());
    } else if (argument == "--literal-megabytes" && hasValue) {
      options.LiteralMegabytes = std::atol(arguments[++i].c_str());
    } else if (argument.size() > 2 && argument[1] == '=' &&
               ParseBenchDocument(argument.substr(0, 1))) {
      documents.emplace_back(*ParseBenchDocument(argument.substr(0, 1)), argument.substr(2));
    } else {
      return Usage();
    }
  }
  if (documents.empty() || options.Self.empty()) return Usage();

  Report report;
  const std::string loadBefore = LoadAverage();
  for (const auto& [document, path] : documents) MeasureDocument(options, document, path, report);
  std::printf("%s\n%s", report.Table.Render().c_str(), report.Details.c_str());
  std::printf("Load average (1, 5, 15 min) before: %s; after: %s; %ld processors\n",
              loadBefore.c_str(), LoadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  return report.AllPassed ? 0 : 1;
}

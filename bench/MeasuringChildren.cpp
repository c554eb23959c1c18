/*
 * Holds the bodies of child processes that each load one document, put it through the run step and
 * print figures as text on stdout. One times the whole run, two time the verdict search question
 * by question, and one splits the run into stages up to freeing its memory. Each starts from a
 * fresh process, so peak memory and page faults belong to that measurement alone. A document that
 * cannot be loaded ends the child with status 1.
 */
#include "bench/MeasuringChildren.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "bench/ChildOutput.h"
#include "bench/RunStep.h"
#include "engine/VerdictSearch.h"

namespace mirvak {

namespace {

// Best of this many passes over the questions, each with a fresh search as a new run has.
constexpr int kPasses = 3;

// One thread per core, as `mirvak` answers when not told otherwise.
constexpr unsigned kJobsAsMirvak = 0;

// CPU time, wall time and page faults are differences between the two moments. The peak is the
// process's high-water mark at the end of the stage, so it never falls from one stage to the next.
// Kilobytes of 1024 bytes become decimal megabytes: 50000 prints as 51.2 MB.
void PrintStage(const char* name, const RunMoment& from, const RunMoment& to) {
  std::printf("%-46s cpu %8.3f s  wall %8.3f s  page faults %8ld  peak %7.1f MB\n", name,
              to.Usage.CpuSeconds - from.Usage.CpuSeconds,
              std::chrono::duration<double>(to.Time - from.Time).count(),
              to.Usage.PageFaults - from.Usage.PageFaults,
              static_cast<double>(to.Usage.PeakKilobytes) * 1024 / 1e6);
}

}  // namespace

int ChildEndToEnd(const std::string& path) {
  const RunMoment started = RunMoment::Now();
  Document document;
  if (!LoadText(path, document)) return 1;
  Reasoner engine;
  const RunSummary summary = RunStep(engine, document, kJobsAsMirvak);
  const RunMoment ended = RunMoment::Now();
  // Slots 0 to 2 are indexed by the verdict's numeric value, so the three verdicts must keep
  // values below 3. Slot 3 counts answers cut short in addition to their verdict, so the four may
  // add up to more than the number of questions.
  std::size_t counts[4] = {0, 0, 0, 0};
  for (const QuestionOutcome& outcome : summary.Outcomes) {
    ++counts[static_cast<int>(outcome.Answer.Verdict)];
    if (outcome.Answer.CutShort) ++counts[3];
  }
  std::printf("seconds %.9f\n", std::chrono::duration<double>(ended.Time - started.Time).count());
  std::printf("cpu-seconds %.6f\n", ended.Usage.CpuSeconds - started.Usage.CpuSeconds);
  std::printf("page-faults %ld\n", ended.Usage.PageFaults - started.Usage.PageFaults);
  std::printf("run-seconds %.9f\n", std::chrono::duration<double>(summary.Elapsed).count());
  std::printf("statements %zu\nquestions %zu\n", summary.Statements, summary.Questions);
  std::printf("verdicts %zu %zu %zu %zu\n", counts[static_cast<int>(Verdict::Yes)],
              counts[static_cast<int>(Verdict::Sometimes)],
              counts[static_cast<int>(Verdict::Maybe)], counts[3]);
  return 0;
}

namespace {

// Each question's verdict search alone, as a run meets them: in order, one search for all, each
// question after the one before. A question's figure is its best pass, so a moment in which the
// machine ran something else does not count as the question's own time.
struct QuestionSearches {
  std::vector<double> Best;
  std::vector<QuestionAnswer> Found;
  std::vector<std::size_t> Records;
};

QuestionSearches SearchEachQuestion(const Reasoner& engine) {
  const std::size_t count = engine.Questions.size();
  QuestionSearches searches;
  // Starting from infinity lets the first pass replace every entry through std::min.
  searches.Best.assign(count, std::numeric_limits<double>::infinity());
  searches.Found.resize(count);
  searches.Records.resize(count);
  for (int pass = 0; pass < kPasses; ++pass) {
    VerdictSearch search(engine.Facts, engine.Words.Count());
    for (std::size_t q = 0; q < count; ++q) {
      const BenchClock::time_point searched = BenchClock::now();
      // Announces the question two places ahead, inside the timed part. With 5 questions, the
      // calls at q = 0, 1 and 2 pass questions 2, 3 and 4, and the last two pass nothing.
      if (q + 2 < count) search.SetAfterNext(engine.Questions[q + 2].Items);
      // Answers and record counts are overwritten by each pass, so they come from the last one,
      // while the time is the minimum over all passes.
      searches.Found[q] = search.Search(engine.Questions[q]);
      searches.Best[q] = std::min(searches.Best[q], SecondsSince(searched));
      searches.Records[q] = search.RecordsSeen();
    }
  }
  return searches;
}

}  // namespace

// Prints two totals from a single-threaded run, then one line per question from separate searches.
// The compile figure starts before loading, so it includes reading the document.
int ChildAnswers(const std::string& path) {
  const BenchClock::time_point started = BenchClock::now();
  Document document;
  if (!LoadText(path, document)) return 1;
  Reasoner engine;
  RunStages stages;
  // Has to come before the searches: it fills the engine's questions, facts and words, which they
  // read.
  RunStep(engine, document, 1, &stages);
  std::printf("compile-seconds %.9f\n",
              std::chrono::duration<double>(stages.Compiled.Time - started).count());
  std::printf("answer-seconds %.9f\n",
              std::chrono::duration<double>(stages.Answered.Time - stages.Compiled.Time).count());

  const QuestionSearches searches = SearchEachQuestion(engine);
  for (std::size_t q = 0; q < searches.Best.size(); ++q) {
    PrintQuestionLine({q, searches.Best[q], VerdictLetter(searches.Found[q].Verdict),
                       searches.Found[q].CutShort, searches.Records[q]});
  }
  return 0;
}

// Adds up each question's best time, and the bests may come from different passes. Two questions
// taking 2 and 5 in one pass and 3 and 4 in another add up to 6, although both passes took 7.
int ChildAnswerTotals(const std::string& path) {
  Document document;
  if (!LoadText(path, document)) return 1;
  Reasoner engine;
  RunStep(engine, document, 1);
  const QuestionSearches searches = SearchEachQuestion(engine);
  double seconds = 0;
  std::size_t records = 0;
  for (std::size_t q = 0; q < searches.Best.size(); ++q) {
    seconds += searches.Best[q];
    records += searches.Records[q];
  }
  std::printf("search-seconds %.9f\nrecords %zu\n", seconds, records);
  return 0;
}

int ChildPhases(const std::string& path) {
  const RunMoment started = RunMoment::Now();
  Document document;
  if (!LoadText(path, document)) return 1;
  const RunMoment loaded = RunMoment::Now();
  PrintStage("LoadDocument (read, decode, lines)", started, loaded);

  // Held by pointer so that the engine can be destroyed at a chosen point and its release timed.
  auto engine = std::make_unique<Reasoner>();
  RunStages stages;
  const RunSummary summary = RunStep(*engine, document, kJobsAsMirvak, &stages);
  const RunMoment ran = RunMoment::Now();
  PrintStage("run step to the first question (compile)", loaded, stages.Compiled);
  PrintStage("run step: every answer", stages.Compiled, stages.Answered);
  PrintStage("run step: the report into the lines", stages.Answered, ran);

  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::string error;
  const ByteWriter toNull = [null](std::string_view bytes) {
    // A partial write counts as a failure, because the result must equal the full size.
    return ::write(null, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  };
  if (null < 0 ||
      !document.Lines.WriteLines(toNull, document.LineBreak, document.Encoding, error)) {
    std::fprintf(stderr, "cannot write to /dev/null: %s\n", error.c_str());
    return 1;
  }
  ::close(null);
  const RunMoment printed = RunMoment::Now();
  PrintStage("print the document (to /dev/null)", ran, printed);

  // Read now because the engine is gone after the reset, while the last line still prints the
  // count.
  const std::int32_t words = engine->Words.Count();
  engine.reset();
  document = {};
  // The closing moment is taken as the argument is evaluated, after both releases and before
  // anything is printed.
  PrintStage("free the engine and the lines", printed, RunMoment::Now());
  std::printf("%zu statements, %zu questions, %d words\n", summary.Statements, summary.Questions,
              words);
  return 0;
}

}  // namespace mirvak

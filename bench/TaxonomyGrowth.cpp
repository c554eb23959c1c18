#include "bench/TaxonomyGrowth.h"

#include <algorithm>
#include <cstdlib>

#include "bench/ChildOutput.h"
#include "bench/ChildProcess.h"
#include "bench/GrowthFit.h"

namespace mirvak {

namespace {

constexpr int kRepeats = 3;
const char* const kRow = "T → M";
const char* const kTarget = "time's exponent ≤ records' exponent";

struct SizePoint {
  bool Ok = true;
  std::string Failure;
  double Statements = 0;
  double Questions = 0;
  double EndToEndSeconds = 0;  // best of the warm runs
  long PeakKilobytes = 0;
  double SearchSeconds = 0;  // every question's best pass, summed; the best of the runs
  double Records = 0;        // looked at by all searches
  int EndToEndRuns = 0;
  int SearchRuns = 0;
};

// Runs the child `mode` on the document at `path` into `run`; false when it failed, with the
// reason in `point`.
bool RunMode(const HarnessOptions& options, const char* mode, const std::string& path,
             SizePoint& point, ChildRun& run) {
  run = RunChild({options.Self, "--child", mode, path}, {});
  if (Succeeded(run)) return true;
  point.Ok = false;
  point.Failure = path + ": " + mode + ": " + Describe(run);
  return false;
}

// Keeps in `best` the least of the `runs` figures so far, `seconds` the latest.
void KeepBest(double& best, int& runs, double seconds) {
  if (runs++ == 0 || seconds < best) best = seconds;
}

// One more end-to-end run of the document at `path` into `point`; false when it failed.
bool AddEndToEnd(const HarnessOptions& options, const std::string& path, SizePoint& point) {
  ChildRun run;
  if (!RunMode(options, "e2e", path, point, run)) return false;
  auto facts = Facts(run);
  KeepBest(point.EndToEndSeconds, point.EndToEndRuns, FactSeconds(facts, "seconds"));
  point.PeakKilobytes = std::max(point.PeakKilobytes, run.PeakKilobytes);
  point.Statements = std::strtod(facts["statements"].c_str(), nullptr);
  point.Questions = std::strtod(facts["questions"].c_str(), nullptr);
  return true;
}

// One more run of every question's search into `point`; false when it failed.
bool AddSearches(const HarnessOptions& options, const std::string& path, SizePoint& point) {
  ChildRun run;
  if (!RunMode(options, "answer-totals", path, point, run)) return false;
  auto facts = Facts(run);
  KeepBest(point.SearchSeconds, point.SearchRuns, FactSeconds(facts, "search-seconds"));
  point.Records = std::strtod(facts["records"].c_str(), nullptr);
  return true;
}

}  // namespace

void MeasureTaxonomyGrowth(const HarnessOptions& options, const std::string& smallPath,
                           const std::string& largePath, Report& report) {
  Progress(std::string(kRow) + ": T and M end to end " + std::to_string(kRepeats) +
           " times each, and every question's search " + std::to_string(kRepeats) +
           " times each, taking turns");
  // The two documents take turns, so that a slow spell of the machine, which can last some
  // seconds, falls on both alike instead of on all the runs of one.
  SizePoint small;
  SizePoint large;
  for (int r = 0; r < kRepeats; ++r) {
    if (!AddEndToEnd(options, smallPath, small) || !AddEndToEnd(options, largePath, large)) break;
  }
  for (int r = 0; r < kRepeats && small.Ok && large.Ok; ++r) {
    if (!AddSearches(options, smallPath, small) || !AddSearches(options, largePath, large)) break;
  }
  if (!small.Ok || !large.Ok) {
    const std::string failure = small.Ok ? large.Failure : small.Failure;
    report.Table.AddRow({kRow, "", "failed: " + failure, "", kTarget, "not measured"});
    report.MeasurementFailed = true;
    return;
  }
  if (small.Records <= 0 || large.Records <= 0 || small.Statements == large.Statements) {
    report.Table.AddRow({kRow, "", "no records to fit", "", kTarget, "not measured"});
    report.MeasurementFailed = true;
    return;
  }
  const auto exponent = [&](double smallValue, double largeValue) {
    return GrowthExponent(small.Statements, smallValue, large.Statements, largeValue);
  };
  const double records = exponent(small.Records, large.Records);
  const double search = exponent(small.SearchSeconds, large.SearchSeconds);
  const double endToEnd = exponent(small.EndToEndSeconds, large.EndToEndSeconds);
  const bool met = search <= records;
  if (!met) report.Miss(kRow);
  const auto statements = [](const SizePoint& p) {
    return Grouped(static_cast<std::uint64_t>(p.Statements));
  };
  const auto peak = [](const SizePoint& p) {
    return Megabytes(static_cast<double>(p.PeakKilobytes) * 1024);
  };
  report.Table.AddRow({kRow, statements(small) + " → " + statements(large) + " statements",
                       "search " + Duration(small.SearchSeconds) + " → " +
                           Duration(large.SearchSeconds) + " (exponent " + Format("%.2f", search) +
                           "), end to end " + Duration(small.EndToEndSeconds) + " → " +
                           Duration(large.EndToEndSeconds) + " (" + Format("%.2f", endToEnd) + ")",
                       peak(small) + " → " + peak(large), kTarget,
                       TargetMet(met) + " (records " + Format("%.2f", records) + ")"});
  report.Note(std::string(kRow) + ": statements " + statements(small) + " → " + statements(large) +
              ", questions " + Grouped(static_cast<std::uint64_t>(small.Questions)) + " → " +
              Grouped(static_cast<std::uint64_t>(large.Questions)) + "; records looked at " +
              Grouped(static_cast<std::uint64_t>(small.Records)) + " → " +
              Grouped(static_cast<std::uint64_t>(large.Records)) + " (exponent " +
              Format("%.2f", records) + "); searches on one thread " +
              Duration(small.SearchSeconds) + " → " + Duration(large.SearchSeconds) +
              " (exponent " + Format("%.2f", search) + ", " +
              Format("%.1f", small.SearchSeconds / small.Records * 1e9) + " → " +
              Format("%.1f", large.SearchSeconds / large.Records * 1e9) +
              " ns a record); end to end on every core " + Duration(small.EndToEndSeconds) + " → " +
              Duration(large.EndToEndSeconds) + " (exponent " + Format("%.2f", endToEnd) + ")");
}

}  // namespace mirvak

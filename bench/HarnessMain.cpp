// mirvak_bench: measures the benchmark documents and prints one table.
//
//   mirvak_bench [--mirvak PATH] [--swipl PATH] [--literal-seconds S] [--literal-megabytes M]
//                [--idle-seconds S] DOC=FILE ...
//
// DOC is T, M, L, C, P, Y, H, W, X or G (see README.md; H is measured against W and M against T,
// each of which must come before it). Every figure comes from a process of its own: the same
// executable started as `mirvak_bench --child MODE FILE` (see MeasuringChildren.h and
// LiteralModel.h), or `mirvak`, `wc` and `swipl` themselves (CommandComparison.h).
// DocumentMeasurement.h says what is measured per document, PrologMeasurement.h how T is set
// against SWI-Prolog and TaxonomyGrowth.h how T grows into M; this file reads the command line and
// prints the report. A missed target leaves the exit status 0 (see Report.h).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/DocumentMeasurement.h"
#include "bench/LiteralModel.h"
#include "bench/MeasuringChildren.h"
#include "bench/PrologMeasurement.h"
#include "bench/TaxonomyGrowth.h"

namespace mirvak {

namespace {

int Usage() {
  std::fprintf(stderr,
               "Usage: mirvak_bench [--mirvak PATH] [--swipl PATH] [--literal-seconds S] "
               "[--literal-megabytes M] [--idle-seconds S] DOC=FILE...\n"
               "       DOC is T, M, L, C, P, Y, H, W, X or G\n");
  return 2;
}

int Child(const std::vector<std::string>& arguments) {
  const std::string& mode = arguments[1];
  const std::string& path = arguments[2];
  if (mode == "e2e") return ChildEndToEnd(path);
  if (mode == "answers") return ChildAnswers(path);
  if (mode == "answer-totals") return ChildAnswerTotals(path);
  if (mode == "prolog" && arguments.size() == 5) {
    return ChildProlog(path, arguments[3], arguments[4]);
  }
  if (mode == "phases") return ChildPhases(path);
  if (mode == "literal" && arguments.size() == 4) {
    return ChildLiteral(path, std::atol(arguments[3].c_str()));
  }
  return Usage();
}

}  // namespace

}  // namespace mirvak

int main(int argc, char** argv) {
  using namespace mirvak;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() >= 3 && arguments[0] == "--child") return Child(arguments);

  HarnessOptions options;
  options.Self = OwnExecutable();
  std::vector<std::pair<BenchDocument, std::string>> documents;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--mirvak" && hasValue) {
      options.Mirvak = arguments[++i];
    } else if (argument == "--swipl" && hasValue) {
      options.Swipl = arguments[++i];
    } else if (argument == "--literal-seconds" && hasValue) {
      options.LiteralSeconds = std::atof(arguments[++i].c_str());
    } else if (argument == "--literal-megabytes" && hasValue) {
      options.LiteralMegabytes = std::atol(arguments[++i].c_str());
    } else if (argument == "--idle-seconds" && hasValue) {
      options.IdleSeconds = std::max(0.0, std::atof(arguments[++i].c_str()));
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
  std::string taxonomyPath;
  for (const auto& [document, path] : documents) {
    if (document == BenchDocument::LargeTaxonomy) {
      if (taxonomyPath.empty()) {
        report.Table.AddRow({"T → M", "", "T not measured before M"});
        report.MeasurementFailed = true;
      } else {
        MeasureTaxonomyGrowth(options, taxonomyPath, path, report);
      }
      continue;
    }
    MeasureDocument(options, document, path, report);
    if (document == BenchDocument::Taxonomy) {
      taxonomyPath = path;
      MeasureAgainstProlog(options, path, report);
    }
  }
  std::printf("%s\n%s", report.Table.Render().c_str(), report.Details.c_str());
  std::printf("Load average (1, 5, 15 min) before: %s; after: %s; %ld processors\n",
              loadBefore.c_str(), LoadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  std::string missed;
  for (const std::string& row : report.Missed) missed += (missed.empty() ? "" : "; ") + row;
  std::printf("%s\n", missed.empty() ? "Every target met." : ("Targets missed: " + missed).c_str());
  if (report.MeasurementFailed) std::printf("Some measurement failed; see above.\n");
  return report.MeasurementFailed ? 1 : 0;
}

// mirvak_bench: measures the benchmark documents and prints one table.
//
//   mirvak_bench [--mirvak PATH] [--literal-seconds S] [--literal-megabytes M]
//                [--idle-seconds S] DOC=FILE ...
//
// DOC is T, L, C, P, Y, H, W, X or G (see README.md; H is measured against W, which must come
// before it). Every figure comes from a process of its own: the same executable started as
// `mirvak_bench --child MODE FILE` (see MeasuringChildren.h and LiteralModel.h), or `mirvak` and
// `wc` themselves (CommandComparison.h). DocumentMeasurement.h says what is measured per
// document; this file reads the command line and prints the report.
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

namespace mirvak {

namespace {

int Usage() {
  std::fprintf(stderr,
               "Usage: mirvak_bench [--mirvak PATH] [--literal-seconds S] "
               "[--literal-megabytes M] [--idle-seconds S] DOC=FILE...\n"
               "       DOC is T, L, C, P, Y, H, W, X or G\n");
  return 2;
}

int Child(const std::vector<std::string>& arguments) {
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
  for (const auto& [document, path] : documents) MeasureDocument(options, document, path, report);
  std::printf("%s\n%s", report.Table.Render().c_str(), report.Details.c_str());
  std::printf("Load average (1, 5, 15 min) before: %s; after: %s; %ld processors\n",
              loadBefore.c_str(), LoadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  return report.AllPassed ? 0 : 1;
}

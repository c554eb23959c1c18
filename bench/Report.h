// What the harness prints: one Markdown table with a row per document, the details of every
// document below it, and whether every target was met. A missed target is a figure like any other
// and the harness still succeeds; only a measurement that could not be made, or answers that
// differ where they must agree, make its exit status 1.
//
// The figures are written as people read them (µs, ms or s; kB or MB; thousands grouped), so the
// table can be pasted into a README as it stands.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/Documents.h"
#include "bench/TextTable.h"

namespace mirvak {

std::string Duration(double seconds);
std::string Megabytes(double bytes);
std::string Grouped(std::uint64_t value);
std::string Ratio(double ratio);
// `value` by a printf format of one double ("%.0f").
std::string Format(const char* format, double value);

// "met" or "missed".
std::string TargetMet(bool met);

struct Report {
  TextTable Table{{"Document", "Size", "Time", "Peak memory", "Target", "Result", "Cold",
                   "Cold / warm", "Literal", "Literal / fast"}};
  std::string Details;
  std::vector<std::string> Missed;  // the rows with a missed target, each once
  bool MeasurementFailed = false;   // a measurement not made, or answers that differ
  // End-to-end best times of the documents measured so far, for targets relative to another.
  std::map<BenchDocument, double> BestSeconds;

  void Note(const std::string& line) { Details += line + "\n"; }
  void Miss(const std::string& row) {
    if (std::find(Missed.begin(), Missed.end(), row) == Missed.end()) Missed.push_back(row);
  }
};

// A line of progress on standard error, so a long run shows where it is.
void Progress(const std::string& text);

// The machine's load (1, 5 and 15 minutes), from /proc/loadavg: other work on the machine
// lengthens every wall time.
std::string LoadAverage();

}  // namespace mirvak

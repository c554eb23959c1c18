/*
 * Turns raw figures into the short texts of the table and notes, choosing the unit or number of
 * decimals by size. The formatters return their text and keep no state, while Progress writes to
 * standard error, apart from the report.
 */
#include "bench/Report.h"

#include <cstdio>
#include <fstream>

namespace mirvak {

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
    // A comma goes where a multiple of three digits remains: 1234567 gets one before i = 1 and i =
    // 4, giving "1,234,567". The test on i keeps 123456 from starting with one.
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::string Ratio(double ratio) {
  // The cast drops the fraction, so 1234.9 reads "1,234×".
  if (ratio >= 1000) return Grouped(static_cast<std::uint64_t>(ratio)) + "×";
  if (ratio >= 100) return Format("%.0f×", ratio);
  if (ratio >= 10) return Format("%.1f×", ratio);
  return Format("%.2f×", ratio);
}

std::string TargetMet(bool met) { return met ? "met" : "missed"; }

void Progress(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(in >> one >> five >> fifteen)) return "unknown";
  return one + " " + five + " " + fifteen;
}

}  // namespace mirvak

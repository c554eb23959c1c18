#include "bench/PrologMeasurement.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/ChildOutput.h"
#include "bench/ChildProcess.h"
#include "bench/CommandComparison.h"
#include "bench/PrologTranslation.h"

namespace mirvak {

namespace {

constexpr int kRepeats = 3;
constexpr double kMinSpeedUp = 5.0;
const char* const kRow = "T, SWI-Prolog";
const char* const kTarget = "mirvak ≥ 5× faster";

// The path with its extension (from the last '.' after the last '/') replaced.
std::string WithExtension(const std::string& path, const std::string& extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + extension;
}

// The path as a quoted Prolog atom.
std::string QuotedAtom(const std::string& text) {
  std::string atom = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') atom.push_back('\\');
    atom.push_back(c);
  }
  return atom + "'";
}

// The verdict letters of the lines of a run's output, in order; lines without a verdict skipped.
std::vector<char> Verdicts(const ChildRun& run) {
  std::vector<char> verdicts;
  for (const std::string& line : run.Lines) {
    if (const char verdict = VerdictOfLine(line); verdict != '\0') verdicts.push_back(verdict);
  }
  return verdicts;
}

void Skip(Report& report, const std::string& size, const std::string& why) {
  report.Table.AddRow({kRow, size, "not measured: " + why, "", kTarget, "skipped"});
  report.Note(std::string(kRow) + ": not measured: " + why);
}

void Fail(Report& report, const std::string& size, const std::string& why) {
  report.Table.AddRow({kRow, size, "failed: " + why, "", kTarget, "not measured"});
  report.Note(std::string(kRow) + ": failed: " + why);
  report.MeasurementFailed = true;
}

}  // namespace

void MeasureAgainstProlog(const HarnessOptions& options, const std::string& path, Report& report) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(report, "", "cannot read " + path);
  const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string size = Megabytes(static_cast<double>(document.size()));
  if (options.Mirvak.empty()) return Skip(report, size, "no mirvak binary");

  ChildOptions quiet;
  quiet.CaptureOutput = true;
  const ChildRun version = RunChild({options.Swipl, "--version"}, quiet);
  if (!version.Started) {
    return Skip(report, size, options.Swipl + " is not installed (Debian: swi-prolog-nox)");
  }

  PrologProgram program;
  std::string error;
  if (!TranslateTaxonomy(document, program, error)) return Fail(report, size, error);
  size += ", " + Grouped(program.Statements) + " statements, " + Grouped(program.Questions) +
          " questions";
  const std::string source = WithExtension(path, ".pl");
  const std::string compiled = WithExtension(path, ".qlf");
  std::remove(compiled.c_str());
  {
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out << program.Text;
    if (!out.flush()) return Fail(report, size, "cannot write " + source);
  }
  Progress(std::string(kRow) + ": qcompile " + source);
  const ChildRun compile = RunChild(
      {options.Swipl, "-q", "-g", "qcompile(" + QuotedAtom(source) + ")", "-t", "halt"}, quiet);
  if (!Succeeded(compile) || !std::ifstream(compiled).good()) {
    return Fail(report, size, "swipl could not qcompile " + source + ": " + Describe(compile));
  }

  // The verdicts of both, question by question, before anything is timed.
  Progress(std::string(kRow) + ": the answers of both");
  const ChildRun prologAnswers =
      RunChild({options.Swipl, "-q", "-g", "answer_all", "-t", "halt", compiled}, quiet);
  const ChildRun mirvakAnswers = RunChild({options.Mirvak, "--answers", path}, quiet);
  if (!Succeeded(prologAnswers)) return Fail(report, size, "swipl: " + Describe(prologAnswers));
  if (!Succeeded(mirvakAnswers)) return Fail(report, size, "mirvak: " + Describe(mirvakAnswers));
  const std::vector<char> prolog = Verdicts(prologAnswers);
  const std::vector<char> mirvak = Verdicts(mirvakAnswers);
  std::size_t differ = 0;
  std::size_t firstDifference = 0;
  for (std::size_t q = 0; q < std::min(prolog.size(), mirvak.size()); ++q) {
    if (prolog[q] != mirvak[q] && differ++ == 0) firstDifference = q;
  }
  if (prolog.size() != program.Questions || mirvak.size() != program.Questions || differ > 0) {
    return Fail(report, size,
                "the answers differ: " + Grouped(prolog.size()) + " from swipl, " +
                    Grouped(mirvak.size()) + " from mirvak, " + Grouped(program.Questions) +
                    " questions; " + Grouped(differ) + " different verdicts" +
                    (differ > 0 ? " (first: question " + std::to_string(firstDifference + 1) + ")"
                                : ""));
  }
  report.Note(std::string(kRow) + " (" + (version.Lines.empty() ? options.Swipl : version.Lines[0]) +
              "): swipl's verdicts equal mirvak's on all " + Grouped(program.Questions) +
              " questions (the program: " + source + ")");

  Progress(std::string(kRow) + ": mirvak, swipl answering and swipl loading, " +
           std::to_string(kRepeats) + " runs each");
  const PrologComparison times =
      CompareWithProlog(options.Mirvak, path, options.Swipl, compiled, kRepeats);
  if (!times.Ok) return Fail(report, size, times.Failure);
  const bool met = times.Ratio >= kMinSpeedUp;
  if (!met) report.Miss(kRow);
  const auto peak = [](const CommandTimes& t) {
    return Megabytes(static_cast<double>(t.PeakKilobytes) * 1024);
  };
  report.Table.AddRow({kRow, size,
                       "mirvak " + Duration(times.Mirvak.BestSeconds) + ", swipl " +
                           Duration(times.Prolog.BestSeconds) + " (loading the .qlf alone " +
                           Duration(times.PrologLoad.BestSeconds) + ")",
                       "mirvak " + peak(times.Mirvak) + ", swipl " + peak(times.Prolog), kTarget,
                       Verdict(met) + " (" + Ratio(times.Ratio) + ")"});
  report.Note("  swipl -q -g answer_all -t halt " + compiled + " > /dev/null: best of " +
              std::to_string(kRepeats) + " " + Duration(times.Prolog.BestSeconds) + ", peak " +
              peak(times.Prolog) + "; swipl -q -g halt (loading alone): " +
              Duration(times.PrologLoad.BestSeconds) + "; mirvak FILE > /dev/null: " +
              Duration(times.Mirvak.BestSeconds) + ", peak " + peak(times.Mirvak) +
              "; swipl over mirvak " + Ratio(times.Ratio));
}

}  // namespace mirvak

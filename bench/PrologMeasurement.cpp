/*
 * Puts a row for SWI-Prolog against mirvak into the report, in two halves that run in separate
 * processes. MeasureAgainstProlog starts the harness's own binary as a child, which reaches
 * ChildProlog; the two share nothing but the facts printed on standard output and the files left
 * beside the document. The child has to finish first, since the timing runs the .qlf whose path it
 * reports. Each way out of MeasureAgainstProlog adds exactly one table row, be it a result, a skip
 * or a failure.
 */
#include "bench/PrologMeasurement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
// kTarget spells this bound out as text, so the two must change together.
constexpr double kMinSpeedUp = 5.0;
const char* const kRow = "T, SWI-Prolog";
const char* const kTarget = "mirvak ≥ 5× faster";

// The path with its extension (from the last '.' after the last '/') replaced.
std::string WithExtension(const std::string& path, const std::string& extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "out.d/tax" has its dot at 3 and its slash
  // at 5, so nothing is cut and ".pl" gives "out.d/tax.pl".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + extension;
}

// The text as a quoted Prolog atom.
std::string QuotedAtom(const std::string& text) {
  std::string atom = "'";
  for (char c : text) {
    // An unescaped quote would end the atom early and a backslash would start an escape sequence,
    // so a path holding either would name another file or break the goal.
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

// Goes to standard output as a fact, where the harness looks for it before the exit status, so the
// row shows this reason rather than a bare description of the exit.
int ChildFailure(const std::string& why) {
  std::printf("failure %s\n", why.c_str());
  return 1;
}

}  // namespace

int ChildProlog(const std::string& path, const std::string& swipl, const std::string& mirvak) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ChildFailure("cannot read " + path);
  const std::string document((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());

  // Only whether the program could be started matters here. Not being installed is a skip with
  // exit status 0, unlike the failures below.
  const ChildRun version = RunChild({swipl, "--version"}, {});
  if (!version.Started) {
    std::printf("skipped %s is not installed (Debian: swi-prolog-nox)\n", swipl.c_str());
    return 0;
  }
  PrologProgram program;
  std::string error;
  if (!TranslateTaxonomy(document, program, error)) return ChildFailure(error);
  const std::string source = WithExtension(path, ".pl");
  const std::string compiled = WithExtension(path, ".qlf");
  // A .qlf left by an earlier run would satisfy the existence check below even if this compilation
  // wrote nothing.
  std::remove(compiled.c_str());
  {
    // The block closes the file before swipl reads it, and the explicit flush brings a write error
    // to light while it can still be reported.
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out << program.Text;
    if (!out.flush()) return ChildFailure("cannot write " + source);
  }
  const ChildRun compile =
      RunChild({swipl, "-q", "-g", "qcompile(" + QuotedAtom(source) + ")", "-t", "halt"}, {});
  if (!Succeeded(compile) || !std::ifstream(compiled).good()) {
    return ChildFailure("swipl could not qcompile " + source + ": " + Describe(compile));
  }

  const ChildRun prologAnswers =
      RunChild({swipl, "-q", "-g", "answer_all", "-t", "halt", compiled}, {});
  const ChildRun mirvakAnswers = RunChild({mirvak, "--answers", path}, {});
  if (!Succeeded(prologAnswers)) return ChildFailure("swipl: " + Describe(prologAnswers));
  if (!Succeeded(mirvakAnswers)) return ChildFailure("mirvak: " + Describe(mirvakAnswers));
  const std::vector<char> prolog = Verdicts(prologAnswers);
  const std::vector<char> engine = Verdicts(mirvakAnswers);
  std::size_t differ = 0;
  std::size_t firstDifference = 0;
  // Compares the common length only; the counts are checked below. For y s m against y m m, only q
  // = 1 differs, so differ becomes 1 and the message names question 2, counting from one.
  for (std::size_t q = 0; q < std::min(prolog.size(), engine.size()); ++q) {
    if (prolog[q] != engine[q] && differ++ == 0) firstDifference = q;
  }
  // Both counts must equal the number of translated questions, otherwise two outputs cut short at
  // the same place would pass as agreeing.
  if (prolog.size() != program.Questions || engine.size() != program.Questions || differ > 0) {
    return ChildFailure(
        "the answers differ: " + Grouped(prolog.size()) + " from swipl, " + Grouped(engine.size()) +
        " from mirvak, " + Grouped(program.Questions) + " questions; " + Grouped(differ) +
        " different verdicts" +
        (differ > 0 ? " (first: question " + std::to_string(firstDifference + 1) + ")" : ""));
  }
  std::printf("statements %zu\nquestions %zu\nprogram %s\ncompiled %s\nversion %s\n",
              program.Statements, program.Questions, source.c_str(), compiled.c_str(),
              version.Lines.empty() ? swipl.c_str() : version.Lines[0].c_str());
  return 0;
}

void MeasureAgainstProlog(const HarnessOptions& options, const std::string& path, Report& report) {
  std::string size;
  // Captures `size` by reference, so rows added before the child's facts are read have an empty
  // size. Unlike `fail`, it leaves MeasurementFailed alone.
  const auto skip = [&](const std::string& why) {
    report.Table.AddRow({kRow, size, "not measured: " + why, "", kTarget, "skipped"});
    report.Note(std::string(kRow) + ": not measured: " + why);
  };
  const auto fail = [&](const std::string& why) {
    report.Table.AddRow({kRow, size, "failed: " + why, "", kTarget, "not measured"});
    report.Note(std::string(kRow) + ": failed: " + why);
    report.MeasurementFailed = true;
  };
  if (options.Mirvak.empty()) return skip("no mirvak binary");

  Progress(std::string(kRow) + ": the program, its .qlf, and the answers of both");
  const ChildRun prepared =
      RunChild({options.Self, "--child", "prolog", path, options.Swipl, options.Mirvak}, {});
  auto facts = Facts(prepared);
  // The order matters: a skipping child exits with 0 and would pass for a success, and a failing
  // one has a more precise reason in its facts than in its exit status.
  if (facts.count("skipped") != 0) return skip(facts["skipped"]);
  if (facts.count("failure") != 0) return fail(facts["failure"]);
  if (!Succeeded(prepared)) return fail("the prolog child: " + Describe(prepared));
  const auto questions = std::strtoull(facts["questions"].c_str(), nullptr, 10);
  size = Grouped(std::strtoull(facts["statements"].c_str(), nullptr, 10)) + " statements, " +
         Grouped(questions) + " questions";
  report.Note(std::string(kRow) + " (" + facts["version"] +
              "): swipl's verdicts equal mirvak's on all " + Grouped(questions) +
              " questions (the program: " + facts["program"] + ")");

  Progress(std::string(kRow) + ": mirvak, swipl answering and swipl loading, " +
           std::to_string(kRepeats) + " runs each");
  const PrologComparison times =
      CompareWithProlog(options.Mirvak, path, options.Swipl, facts["compiled"], kRepeats);
  if (!times.Ok) return fail(times.Failure);
  // A ratio of exactly 5 still meets the target. A miss is recorded by row name only and does not
  // set MeasurementFailed.
  const bool met = times.Ratio >= kMinSpeedUp;
  if (!met) report.Miss(kRow);
  // Kilobytes here are units of 1024 bytes while Megabytes divides by powers of ten: 100000
  // becomes 102400000 bytes, shown as "102.4 MB".
  const auto peak = [](const CommandTimes& t) {
    return Megabytes(static_cast<double>(t.PeakKilobytes) * 1024);
  };
  report.Table.AddRow({kRow, size,
                       "mirvak " + Duration(times.Mirvak.BestSeconds) + ", swipl " +
                           Duration(times.Prolog.BestSeconds) + " (loading the .qlf alone " +
                           Duration(times.PrologLoad.BestSeconds) + ")",
                       "mirvak " + peak(times.Mirvak) + ", swipl " + peak(times.Prolog), kTarget,
                       TargetMet(met) + " (" + Ratio(times.Ratio) + ")"});
  report.Note("  swipl -q -g answer_all -t halt " + facts["compiled"] + " > /dev/null: best of " +
              std::to_string(kRepeats) + " " + Duration(times.Prolog.BestSeconds) + ", peak " +
              peak(times.Prolog) +
              "; swipl -q -g halt (loading alone): " + Duration(times.PrologLoad.BestSeconds) +
              "; mirvak FILE > /dev/null: " + Duration(times.Mirvak.BestSeconds) + ", peak " +
              peak(times.Mirvak) + "; swipl over mirvak " + Ratio(times.Ratio));
}

}  // namespace mirvak

// How a measuring child tells the harness what it measured: one fact a line on its standard
// output, "name value" (a value may hold spaces), and one line per question,
// "question INDEX SECONDS VERDICT BOUNDED RECORDS" (VERDICT is y, s or m; BOUNDED is 1 when the
// search was cut short at a bound, or the literal expansion met a rule too long). Both sides of
// that format live here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/ChildProcess.h"
#include "engine/Reasoner.h"

namespace mirvak {

struct QuestionLine {
  std::size_t Index = 0;
  double Seconds = 0;
  char Verdict = '?';
  bool Bounded = false;
  std::uint64_t Records = 0;
};

// The child's side.
char VerdictLetter(Verdict verdict);
void PrintQuestionLine(const QuestionLine& question);

// The harness's side. Facts maps each fact's name to its value (empty for a line of one word);
// question lines are not facts.
std::map<std::string, std::string> Facts(const ChildRun& run);
double FactSeconds(const std::map<std::string, std::string>& facts, const std::string& name);
std::vector<QuestionLine> QuestionLines(const ChildRun& run);

// How the child ended, for a failure message ("exit code 1", "killed at its deadline").
std::string Describe(const ChildRun& run);
bool Succeeded(const ChildRun& run);

}  // namespace mirvak

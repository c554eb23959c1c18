/*
 * Turns a measuring child's results into lines of text, and a finished run's captured lines back
 * into values. PrintQuestionLine and QuestionLines hold the same field order and must change
 * together. Facts takes the remaining lines as names and values, from which FactSeconds reads
 * numbers.
 */
#include "bench/ChildOutput.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mirvak {

char VerdictLetter(Verdict verdict) {
  switch (verdict) {
    case Verdict::Yes:
      return 'y';
    case Verdict::Sometimes:
      return 's';
    case Verdict::Maybe:
      return 'm';
  }
  return '?';
}

void PrintQuestionLine(const QuestionLine& question) {
  std::printf("question %zu %.9f %c %d %" PRIu64 "\n", question.Index, question.Seconds,
              question.Verdict, question.Bounded ? 1 : 0, question.Records);
}

std::map<std::string, std::string> Facts(const ChildRun& run) {
  std::map<std::string, std::string> facts;
  for (const std::string& line : run.Lines) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) {
      facts[line];
    } else if (line.compare(0, space, "question") != 0) {
      // The whole first word was compared, so `questions 12` is stored as a fact while `question 0
      // ...` is left out; a repeated name keeps its later value.
      facts[line.substr(0, space)] = line.substr(space + 1);
    }
  }
  return facts;
}

double FactSeconds(const std::map<std::string, std::string>& facts, const std::string& name) {
  const auto found = facts.find(name);
  return found == facts.end() ? 0 : std::atof(found->second.c_str());
}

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
  // A child killed at its deadline has also ended by a signal, so this test must come before the
  // signal text.
  if (run.TimedOut) return "killed at its deadline";
  if (run.Exited) return "exit code " + std::to_string(run.ExitCode);
  return std::string("killed by signal ") + strsignal(run.Signal);
}

bool Succeeded(const ChildRun& run) { return run.Started && run.Exited && run.ExitCode == 0; }

}  // namespace mirvak

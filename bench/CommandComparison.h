// Programs timed against each other as whole processes: `mirvak FILE` against `LC_ALL=C wc -w
// FILE` (the floor for a document of prose: reading the bytes and finding the words), and
// `mirvak --explain FILE` against `mirvak FILE` (what explanations cost), and SWI-Prolog answering
// a taxonomy's questions from its precompiled program against `mirvak FILE`.
//
// The commands take turns and each figure is the best of its runs, so a change in the machine's
// load weighs on all alike. Output goes to /dev/null.
#pragma once

#include <string>

namespace mirvak {

// A command's wall time, best of its runs, and the largest peak memory among them.
struct CommandTimes {
  bool Ok = true;
  std::string Failure;
  double BestSeconds = 0;
  long PeakKilobytes = 0;
  int Runs = 0;
};

struct ProseComparison {
  bool Ok = true;
  std::string Failure;
  CommandTimes Mirvak;  // back to back with the run before
  CommandTimes Wc;
  CommandTimes MirvakCold;  // each run after `idleSeconds` idle
  double Ratio = 0;         // Mirvak over Wc
};

ProseComparison CompareWithWc(const std::string& mirvak, const std::string& path, int repeats,
                              double idleSeconds);

struct ExplainComparison {
  bool Ok = true;
  std::string Failure;
  CommandTimes Explained;
  CommandTimes Plain;
  double Ratio = 0;  // Explained over Plain
};

ExplainComparison CompareExplained(const std::string& mirvak, const std::string& path, int repeats);

struct PrologComparison {
  bool Ok = true;
  std::string Failure;
  CommandTimes Mirvak;      // mirvak FILE
  CommandTimes Prolog;      // swipl loading the .qlf and answering every question
  CommandTimes PrologLoad;  // swipl loading the .qlf and stopping
  double Ratio = 0;         // Prolog over Mirvak
};

// `swipl -q -g answer_all -t halt QLF` (see PrologTranslation.h), `swipl -q -g halt QLF` and
// `mirvak FILE` in turns.
PrologComparison CompareWithProlog(const std::string& mirvak, const std::string& path,
                                   const std::string& swipl, const std::string& qlf, int repeats);

}  // namespace mirvak

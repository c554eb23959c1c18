// The command line of mirvak: `mirvak [OPTIONS] [FILE]`.
//
// Options may stand before or after FILE; "--" ends them, so a file whose name begins with "-"
// can still be named. FILE absent or "-" means standard input, which cannot be written in place;
// an empty FILE names no file and is a usage problem.
// `mirvak lsp` serves documents to an editor instead (see cli/LanguageServer.h); a file called
// "lsp" is then named "./lsp" or "-- lsp".
// A parse yields exactly one of: a run, the language server, the help, the version, or a usage
// problem.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Reasoner.h"

namespace mirvak {

enum class CommandAction { Run, ServeLanguage, ShowHelp, ShowVersion, BadUsage };

// What a run writes to standard output.
enum class OutputKind {
  Document,     // the whole document after the run (nothing with --in-place)
  AnswerLines,  // one line per question: the question, " - ", the answer
  Json,         // a JSON array with one object per question
};

struct CommandLine {
  CommandAction Action = CommandAction::Run;
  bool InPlace = false;
  OutputKind Output = OutputKind::Document;
  unsigned Jobs = 0;  // threads that answer the questions; 0 for one per core
  // The work the run may spend on its searches (RunControl::Budget); kNoRunBudget for none.
  std::uint64_t Budget = kDefaultRunBudget;
  bool Explain = false;  // each answer printed is followed by its explanation
  bool Check = false;    // print the document's warnings instead of running it
  bool Verify = false;   // tell whether a run would change FILE, without writing it
  std::string File;      // empty when the document comes from standard input
  std::string Problem;   // what is wrong with the arguments, for BadUsage
};

// `arguments` are the program's arguments without the program name.
CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

// The most threads --jobs may ask for: more than any machine this runs on has cores, and few
// enough that starting them cannot exhaust the process.
inline constexpr unsigned kMaxJobs = 1024;

// The first line of the help, repeated under a usage problem.
inline constexpr std::string_view kUsageLine = "Usage: mirvak [OPTIONS] [FILE]\n       mirvak lsp";

// The whole help text, ending with a line break.
std::string HelpText();

}  // namespace mirvak

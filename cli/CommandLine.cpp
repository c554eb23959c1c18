#include "cli/CommandLine.h"

namespace {

CommandLine BadUsage(std::string problem) {
  CommandLine commandLine;
  commandLine.Action = CommandAction::BadUsage;
  commandLine.Problem = std::move(problem);
  return commandLine;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLine commandLine;
  bool answersGiven = false;
  bool jsonGiven = false;
  bool optionsEnded = false;
  std::vector<std::string_view> files;

  for (std::string_view argument : arguments) {
    // A lone "-" is the name of standard input, not an option.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      commandLine.Action = CommandAction::ShowHelp;
      return commandLine;
    } else if (argument == "--version") {
      commandLine.Action = CommandAction::ShowVersion;
      return commandLine;
    } else if (argument == "-i" || argument == "--in-place") {
      commandLine.InPlace = true;
    } else if (argument == "--answers") {
      answersGiven = true;
    } else if (argument == "--json") {
      jsonGiven = true;
    } else if (argument == "--explain") {
      commandLine.Explain = true;
    } else if (argument == "--check") {
      commandLine.Check = true;
    } else {
      return BadUsage("unknown option \"" + std::string(argument) + "\"");
    }
  }

  if (answersGiven && jsonGiven) return BadUsage("--answers and --json cannot be used together");
  if (commandLine.Check && (commandLine.InPlace || answersGiven || commandLine.Explain)) {
    return BadUsage("--check cannot be used together with --in-place, --answers or --explain");
  }
  if (answersGiven) commandLine.Output = OutputKind::AnswerLines;
  if (jsonGiven) commandLine.Output = OutputKind::Json;

  if (files.size() > 1) {
    return BadUsage("only one FILE may be given, not \"" + std::string(files[1]) + "\" as well");
  }
  if (!files.empty() && files[0] != "-") commandLine.File = std::string(files[0]);
  if (commandLine.InPlace && commandLine.File.empty()) {
    return BadUsage("--in-place needs a FILE; standard input cannot be written back");
  }
  return commandLine;
}

std::string HelpText() {
  std::string text(kUsageLine);
  text +=
      "\n"
      "Reads the statements and questions of a document, answers every question with\n"
      "\"yes\", \"sometimes\" or \"maybe\", and writes the document with its answers below\n"
      "the line \"--------answers---------\" (older answers there are replaced).\n"
      "The document comes from FILE, or from standard input when FILE is absent or \"-\".\n"
      "\n"
      "Options:\n"
      "  -i, --in-place  write the result back to FILE, in its own encoding and line\n"
      "                  breaks, instead of printing it\n"
      "      --answers   print only one line per question: the question, \" - \", the answer\n"
      "      --json      print the answers as a JSON array of objects with the fields\n"
      "                  \"line\", \"question\", \"answer\" and \"cut_short\"\n"
      "      --explain   follow each answer with why it was given: the statements that\n"
      "                  rewrote the question and the one that decided it (with --json,\n"
      "                  an \"explanation\" field); never written into FILE\n"
      "      --check     print warnings about sentences that mislead, one per line as\n"
      "                  FILE:LINE:COLUMN: warning: TEXT (with --json, as a JSON array),\n"
      "                  without running the document\n"
      "  -h, --help      print this help and exit\n"
      "      --version   print the version and exit\n"
      "  --              end of options: the next argument is FILE\n"
      "\n"
      "Exit status: 0 on success, 1 when a file cannot be read or written, 2 on bad usage.\n";
  return text;
}

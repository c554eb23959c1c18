#include "cli/CommandLine.h"

#include <charconv>
#include <cstdint>

namespace mirvak {

namespace {

CommandLine BadUsage(std::string problem) {
  CommandLine commandLine;
  commandLine.Action = CommandAction::BadUsage;
  commandLine.Problem = std::move(problem);
  return commandLine;
}

// The value of --jobs: a whole number from 0 to kMaxJobs, digits only (no sign, no spaces).
bool ParseJobs(std::string_view value, unsigned& jobs) {
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  unsigned parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (error != std::errc() || end != value.data() + value.size() || parsed > kMaxJobs) return false;
  jobs = parsed;
  return true;
}

CommandLine BadJobs(std::string_view value) {
  return BadUsage("--jobs takes a whole number from 0 to " + std::to_string(kMaxJobs) + ", not \"" +
                  std::string(value) + "\"");
}

// The value of --budget: digits, optionally followed by k, M or G (thousands, millions,
// billions); 0 for no budget.
bool ParseBudget(std::string_view value, std::uint64_t& budget) {
  std::uint64_t scale = 1;
  if (!value.empty()) {
    switch (value.back()) {
      case 'k':
        scale = 1'000;
        break;
      case 'M':
        scale = 1'000'000;
        break;
      case 'G':
        scale = 1'000'000'000;
        break;
      default:
        break;
    }
    if (scale != 1) value.remove_suffix(1);
  }
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  std::uint64_t parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (error != std::errc() || end != value.data() + value.size()) return false;
  if (parsed > kNoRunBudget / scale) return false;
  budget = parsed == 0 ? kNoRunBudget : parsed * scale;
  return true;
}

CommandLine BadBudget(std::string_view value) {
  return BadUsage("--budget takes a whole number, optionally followed by k, M or G, not \"" +
                  std::string(value) + "\"");
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLine commandLine;
  bool answersGiven = false;
  bool jsonGiven = false;
  bool optionsEnded = false;
  bool jobsValueNext = false;
  bool budgetValueNext = false;
  std::vector<std::string_view> files;

  for (std::string_view argument : arguments) {
    // The argument after --jobs, -j or --budget is its value, whatever it looks like.
    if (jobsValueNext) {
      if (!ParseJobs(argument, commandLine.Jobs)) return BadJobs(argument);
      jobsValueNext = false;
      continue;
    }
    if (budgetValueNext) {
      if (!ParseBudget(argument, commandLine.Budget)) return BadBudget(argument);
      budgetValueNext = false;
      continue;
    }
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
    } else if (argument == "-j" || argument == "--jobs") {
      jobsValueNext = true;
    } else if (argument.starts_with("--jobs=") || argument.starts_with("-j")) {
      const std::string_view value = argument.substr(argument[1] == 'j' ? 2 : 7);
      if (!ParseJobs(value, commandLine.Jobs)) return BadJobs(value);
    } else if (argument == "--budget") {
      budgetValueNext = true;
    } else if (argument.starts_with("--budget=")) {
      const std::string_view value = argument.substr(9);
      if (!ParseBudget(value, commandLine.Budget)) return BadBudget(value);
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

  if (jobsValueNext) return BadUsage("--jobs needs a number");
  if (budgetValueNext) return BadUsage("--budget needs a number");
  if (answersGiven && jsonGiven) return BadUsage("--answers and --json cannot be used together");
  if (commandLine.Check && (commandLine.InPlace || answersGiven || commandLine.Explain)) {
    return BadUsage("--check cannot be used together with --in-place, --answers or --explain");
  }
  if (answersGiven) commandLine.Output = OutputKind::AnswerLines;
  if (jsonGiven) commandLine.Output = OutputKind::Json;

  if (files.size() > 1) {
    return BadUsage("only one FILE may be given, not \"" + std::string(files[1]) + "\" as well");
  }
  if (!files.empty() && files[0].empty()) {
    return BadUsage("the FILE name is empty; name standard input \"-\"");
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
      "  -j, --jobs N    answer the questions on N threads at once (N from 1 to 1024);\n"
      "                  0, the default, means one per core. The answers are the same\n"
      "                  for every N\n"
      "      --budget N  let the run's searches do at most N steps of work in all\n"
      "                  (k, M and G after N multiply it by a thousand, a million and a\n"
      "                  billion; 0 means no budget; the default is 1G). Once it is spent,\n"
      "                  the questions not yet searched are answered maybe and reported as\n"
      "                  cut short. Work is counted, not time, so the answers are the same\n"
      "                  on every machine and for every --jobs\n"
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
      "Exit status: 0 on success, 1 when a file cannot be read or written, 2 on bad usage,\n"
      "128 plus the signal's number when an interrupt (Ctrl+C) or SIGTERM stopped the run\n"
      "(nothing is written then).\n"
      "A question whose search was cut short (by one of its own bounds or by the run's\n"
      "budget) is answered maybe, and a note on standard error names it as\n"
      "FILE:LINE:COLUMN.\n";
  return text;
}

}  // namespace mirvak

/*
 * Turns the program's arguments into a CommandLine in one pass from left to right, and holds the
 * help text. Each argument is a pending option's value, a file name, a long option or a group of
 * short ones; both kinds of option are looked up in kOptions and applied by the same lambda. Rules
 * about combinations and the file wait until the pass is over, so the order of the options doesn't
 * matter to them. Help and version end the pass at once and skip those rules.
 */
#include "cli/CommandLine.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include "document/RunBudget.h"

namespace mirvak {

namespace {

// Starts from a fresh CommandLine, so whatever options were parsed before the mistake are dropped
// and the caller sees the action and the problem alone.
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
  // A number too large for unsigned, such as 99999999999, is reported through `error` while
  // `parsed` stays 0, so without that test it would pass as 0, one thread per core. `jobs` is
  // written on success alone.
  if (error != std::errc() || end != value.data() + value.size() || parsed > kMaxJobs) return false;
  jobs = parsed;
  return true;
}

CommandLine BadJobs(std::string_view value) {
  return BadUsage("--jobs takes a whole number from 0 to " + std::to_string(kMaxJobs) + ", not \"" +
                  std::string(value) + "\"");
}

// The value of --budget, as the window's setting takes it too.
bool ParseBudget(std::string_view value, std::uint64_t& budget) {
  const std::optional<std::uint64_t> parsed = ParseRunBudget(value);
  // On a value that can't be read, `budget` keeps what it held.
  if (parsed) budget = *parsed;
  return parsed.has_value();
}

CommandLine BadBudget(std::string_view value) {
  return BadUsage("--budget takes a whole number, optionally followed by k, M or G, not \"" +
                  std::string(value) + "\"");
}

}  // namespace

namespace {

// The options, by their long names; a short name where there is one.
enum class Option { InPlace, Answers, Json, Jobs, Budget, Explain, Check, Verify, Help, Version };

// `name` is without its dashes, and a `shortName` of 0 means there is none. `takesValue` decides
// whether "=" is allowed after the long name and whether a short option swallows the rest of its
// argument.
struct OptionName {
  std::string_view name;
  char shortName;
  Option option;
  bool takesValue;
};

// Both lookups read this table, so a new option needs a row here as well as a case in the switch
// of ParseCommandLine. The order of the rows is the order in which an ambiguous name's candidates
// are listed.
constexpr OptionName kOptions[] = {
    {"in-place", 'i', Option::InPlace, false}, {"answers", 0, Option::Answers, false},
    {"json", 0, Option::Json, false},          {"jobs", 'j', Option::Jobs, true},
    {"budget", 0, Option::Budget, true},       {"explain", 0, Option::Explain, false},
    {"check", 0, Option::Check, false},        {"verify", 0, Option::Verify, false},
    {"help", 'h', Option::Help, false},        {"version", 'v', Option::Version, false},
};

// The option a long name stands for: the one of that name, else the only one that begins with
// it, as getopt_long allows. Nothing, with `problem` set, when there is none or more than one.
const OptionName* FindLongOption(std::string_view name, std::string& problem) {
  const OptionName* found = nullptr;
  int beginning = 0;  // the options whose names begin with `name`
  std::string candidates;
  for (const OptionName& option : kOptions) {
    // An exact name wins at once, so an option stays reachable even if a longer name begins with
    // it.
    if (option.name == name) return &option;
    if (!option.name.starts_with(name)) continue;
    ++beginning;
    // Holds the latest match, which is why it is returned only when `beginning` is 1. "--ans"
    // matches answers alone; "--ver" matches two and is reported with "--verify, --version". An
    // empty name, as in "--=5", begins them all and so is ambiguous too.
    found = &option;
    candidates += candidates.empty() ? "--" : ", --";
    candidates += option.name;
  }
  if (beginning == 1) return found;
  problem = beginning == 0
                ? "unknown option \"--" + std::string(name) + "\""
                : "option \"--" + std::string(name) + "\" is ambiguous: it may be " + candidates;
  return nullptr;
}

const OptionName* FindShortOption(char name) {
  for (const OptionName& option : kOptions) {
    // The test against 0 keeps a NUL character in an argument from matching an option that has no
    // short name.
    if (option.shortName != 0 && option.shortName == name) return &option;
  }
  return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLine commandLine;
  // Only the first argument is compared, so "lsp" after an option or after "--" is an ordinary
  // file name.
  if (!arguments.empty() && arguments[0] == "lsp") {
    // Editors' clients add --stdio, the only channel the server has.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      if (arguments[i] != "--stdio") {
        return BadUsage("lsp takes no argument but --stdio, not \"" + std::string(arguments[i]) +
                        "\"");
      }
    }
    commandLine.Action = CommandAction::ServeLanguage;
    return commandLine;
  }
  // These two are noted rather than written to Output right away; otherwise the later one would
  // silently replace the earlier and the clash could not be detected after the pass.
  bool answersGiven = false;
  bool jsonGiven = false;
  bool optionsEnded = false;
  // The option whose value is the next argument, whatever that looks like.
  const OptionName* valueNext = nullptr;
  std::vector<std::string_view> files;

  // Takes an option; `value` is its value when it has one and it was given in the same argument.
  // False, with `problem` set, when it cannot be taken.
  std::string problem;
  bool stop = false;  // --help or --version: nothing after it matters
  // Called a second time for the same option when its value comes in the next argument: the first
  // call, without a value, only sets `valueNext`. A repeated option simply overwrites, so "-j2
  // -j3" gives 3 jobs.
  const auto take = [&](const OptionName& option, std::optional<std::string_view> value) {
    switch (option.option) {
      case Option::InPlace:
        commandLine.InPlace = true;
        break;
      case Option::Answers:
        answersGiven = true;
        break;
      case Option::Json:
        jsonGiven = true;
        break;
      case Option::Explain:
        commandLine.Explain = true;
        break;
      case Option::Check:
        commandLine.Check = true;
        break;
      case Option::Verify:
        commandLine.Verify = true;
        break;
      case Option::Help:
        commandLine.Action = CommandAction::ShowHelp;
        stop = true;
        break;
      case Option::Version:
        commandLine.Action = CommandAction::ShowVersion;
        stop = true;
        break;
      case Option::Jobs:
        if (value && !ParseJobs(*value, commandLine.Jobs)) {
          // Only the wording is taken from BadJobs; the caller wraps it in a BadUsage result of
          // its own.
          problem = BadJobs(*value).Problem;
          return false;
        }
        break;
      case Option::Budget:
        if (value && !ParseBudget(*value, commandLine.Budget)) {
          problem = BadBudget(*value).Problem;
          return false;
        }
        break;
    }
    // A missing value is no error yet, since the next argument may supply it; the check after the
    // loop catches the case where none follows.
    if (option.takesValue && !value) valueNext = &option;
    return true;
  };

  for (std::string_view argument : arguments) {
    // Comes before every other test, so in "-j -i" the "-i" is read as the number and refused. The
    // pointer is cleared as it is read, or the following argument would be taken for a value as
    // well.
    if (valueNext != nullptr) {
      const OptionName& option = *std::exchange(valueNext, nullptr);
      if (!take(option, argument)) return BadUsage(problem);
      continue;
    }
    // A lone "-" is the name of standard input, not an option.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      // An empty argument also lands here, because it is shorter than 2 characters, and is refused
      // after the loop.
      files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument.starts_with("--")) {
      // In "--jobs=4" the sign is at 6, so the name is the 4 characters from 2, "jobs", and the
      // value is "4". The argument starts with "--", so `equals` is at least 2 and the subtraction
      // can't wrap; without a sign, npos as the count takes the whole rest.
      const std::size_t equals = argument.find('=');
      const std::string_view name =
          argument.substr(2, equals == std::string_view::npos ? equals : equals - 2);
      const OptionName* option = FindLongOption(name, problem);
      if (option == nullptr) return BadUsage(problem);
      std::optional<std::string_view> value;
      if (equals != std::string_view::npos) {
        if (!option->takesValue) {
          return BadUsage("--" + std::string(option->name) + " takes no value");
        }
        // "--jobs=" yields an empty value, not a missing one, so it is refused instead of taking
        // the next argument.
        value = argument.substr(equals + 1);
      }
      if (!take(*option, value)) return BadUsage(problem);
    } else {
      // Short options may share one argument (-ij2); a value takes the rest of it, or the next.
      for (std::size_t k = 1; k < argument.size() && !stop; ++k) {
        const OptionName* option = FindShortOption(argument[k]);
        if (option == nullptr) {
          return BadUsage("unknown option \"-" + std::string(1, argument[k]) + "\"");
        }
        std::optional<std::string_view> value;
        // In "-ij2", i is taken at k = 1, then j at k = 2 with "2" as its value. When j is the
        // last character, `value` stays empty and the next argument is used.
        if (option->takesValue && k + 1 < argument.size()) value = argument.substr(k + 1);
        if (!take(*option, value)) return BadUsage(problem);
        // What follows the option was its value, so it must not be read as more short options.
        if (option->takesValue) break;
      }
    }
    // Mistakes before --help are still reported, but a clash such as "--answers --json --help" is
    // not, since the checks below are never reached.
    if (stop) return commandLine;
  }

  if (valueNext != nullptr)
    return BadUsage("--" + std::string(valueNext->name) + " needs a number");
  if (answersGiven && jsonGiven) return BadUsage("--answers and --json cannot be used together");
  // --json is left out on purpose from this test: warnings can be printed as JSON too.
  if (commandLine.Check && (commandLine.InPlace || answersGiven || commandLine.Explain)) {
    return BadUsage("--check cannot be used together with --in-place, --answers or --explain");
  }
  if (commandLine.Verify && (commandLine.Check || commandLine.InPlace || answersGiven ||
                             jsonGiven || commandLine.Explain)) {
    return BadUsage(
        "--verify cannot be used together with --check, --in-place, --answers, --json or "
        "--explain");
  }
  // At most one of the two is set by now; with neither, Output keeps its default.
  if (answersGiven) commandLine.Output = OutputKind::AnswerLines;
  if (jsonGiven) commandLine.Output = OutputKind::Json;

  if (files.size() > 1) {
    return BadUsage("only one FILE may be given, not \"" + std::string(files[1]) + "\" as well");
  }
  // Without this check an empty name would leave File empty, which below means standard input, and
  // the program would read from there instead.
  if (!files.empty() && files[0].empty()) {
    return BadUsage("the FILE name is empty; name standard input \"-\"");
  }
  // For "-" File stays empty, just as when no file was named, so the two checks that follow cover
  // both cases.
  if (!files.empty() && files[0] != "-") commandLine.File = std::string(files[0]);
  if (commandLine.InPlace && commandLine.File.empty()) {
    return BadUsage("--in-place needs a FILE; standard input cannot be written back");
  }
  if (commandLine.Verify && commandLine.File.empty()) return BadUsage("--verify needs a FILE");
  return commandLine;
}

// The text is written by hand and not built from kOptions, so a change to an option, to the limit
// of --jobs or to the default budget has to be repeated here.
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
      "                  (k, M and G after N multiply it by a thousand, a million\n"
      "                  and a billion; 0 means no budget; the default is 1G). Once\n"
      "                  it is spent, the questions not yet searched are answered\n"
      "                  maybe and reported as cut short. Work is counted, not time,\n"
      "                  so the answers are the same on every machine and --jobs\n"
      "      --explain   follow each answer with why it was given: the statements that\n"
      "                  rewrote the question and the one that decided it (with --json,\n"
      "                  an \"explanation\" field); never written into FILE\n"
      "      --check     print warnings about sentences that mislead, one per line as\n"
      "                  FILE:LINE:COLUMN: warning: TEXT (with --json, as a JSON array),\n"
      "                  without running the document; exit with 1 when there is one\n"
      "      --verify    tell whether the answers in FILE are up to date, without\n"
      "                  writing it: exit with 0 when a run would not change FILE, and\n"
      "                  with 1, printing the lines it would change, when it would\n"
      "  -h, --help      print this help and exit\n"
      "  -v, --version   print the version and exit\n"
      "  lsp [--stdio]   serve documents to an editor as a language server (Language\n"
      "                  Server Protocol) over standard input and output: warnings,\n"
      "                  answers, explanations, completion, renaming; a FILE called\n"
      "                  \"lsp\" is named ./lsp\n"
      "  --              end of options: the next argument is FILE\n"
      "Short options may share an argument (-ij2); a long option may be shortened to\n"
      "any beginning that names no other (--ans).\n"
      "\n"
      "Exit status: 0 on success, 1 when a file cannot be read or written (and for\n"
      "--check and --verify as above), 2 on bad usage,\n"
      "128 plus the signal's number when an interrupt (Ctrl+C) or SIGTERM stopped the run\n"
      "(nothing is written then).\n"
      "A question whose search was cut short (by one of its own bounds or by the run's\n"
      "budget) is answered maybe, and a note on standard error names it as\n"
      "FILE:LINE:COLUMN.\n";
  return text;
}

}  // namespace mirvak

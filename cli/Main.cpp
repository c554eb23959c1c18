// mirvak: runs a document through the run command, as the window's "Run" would on a new engine,
// and prints the document after the run, its answers, or writes it back in place.
//
// Only I/O lives here; loading, the run command and the encodings are the shared document code.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/AnswerOutput.h"
#include "cli/CommandLine.h"
#include "document/Document.h"
#include "document/LineList.h"
#include "document/RunCommand.h"
#include "engine/Mirvak2.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFileFailure = 1;
constexpr int kExitBadUsage = 2;

int ReportFailure(const std::string& message) {
  std::cerr << "mirvak: " << FailureText(message) << '\n';
  return kExitFileFailure;
}

int WriteStandardOutput(std::string_view bytes) {
  std::cout.flush();
  if (!WriteAllToFd(STDOUT_FILENO, bytes)) {
    return ReportFailure(std::string("Cannot write standard output. ") + std::strerror(errno));
  }
  return kExitSuccess;
}

bool LoadInput(const CommandLine& commandLine, Document& document) {
  std::string error;
  if (!commandLine.File.empty()) {
    if (LoadDocument(commandLine.File, document, error)) return true;
    ReportFailure(error);
    return false;
  }
  std::string bytes;
  errno = 0;
  if (!ReadAllFromFd(STDIN_FILENO, bytes)) {
    std::string message = "Cannot read standard input";
    if (errno != 0) message += std::string(". ") + std::strerror(errno);
    ReportFailure(message);
    return false;
  }
  document = ParseDocument(bytes);
  return true;
}

// The document's lines, each followed by `lineBreak`, in its own encoding.
bool EncodeLines(Document& document, std::string lineBreak, std::string& bytes) {
  const std::string fileBreak = std::exchange(document.LineBreak, std::move(lineBreak));
  std::string error;
  const bool encoded = EncodeDocument(document, /*breakAfterLast=*/true, bytes, error);
  document.LineBreak = fileBreak;
  if (encoded) return true;
  ReportFailure(error);
  return false;
}

int Run(const CommandLine& commandLine) {
  Document document;
  if (!LoadInput(commandLine, document)) return kExitFileFailure;

  VectorLineList lines(std::move(document.Lines));
  TMirvak2 engine;
  const RunSummary summary = RunCommand(engine, lines);
  document.Lines = std::move(lines.Lines);

  for (const QuestionOutcome& outcome : summary.Outcomes) {
    if (outcome.Answer.CutShort) std::cerr << FormatCutShortNotice(outcome, document.Encoding);
  }
  std::cerr.flush();

  if (commandLine.InPlace) {
    std::string bytes;
    if (!EncodeLines(document, document.LineBreak, bytes)) return kExitFileFailure;
    std::string error;
    if (!WriteFileAtomically(commandLine.File, bytes, error)) return ReportFailure(error);
  }

  switch (commandLine.Output) {
    case OutputKind::Document: {
      if (commandLine.InPlace) return kExitSuccess;
      std::string bytes;
      if (!EncodeLines(document, "\n", bytes)) return kExitFileFailure;
      return WriteStandardOutput(bytes);
    }
    case OutputKind::AnswerLines:
      return WriteStandardOutput(FormatAnswerLines(summary.Outcomes, document.Encoding));
    case OutputKind::Json:
      return WriteStandardOutput(FormatAnswersJson(summary.Outcomes));
  }
  return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const CommandLine commandLine = ParseCommandLine(arguments);
  switch (commandLine.Action) {
    case CommandAction::ShowHelp:
      std::cout << HelpText() << std::flush;
      return kExitSuccess;
    case CommandAction::ShowVersion:
      std::cout << "mirvak " << MIRVAK_VERSION << '\n' << std::flush;
      return kExitSuccess;
    case CommandAction::BadUsage:
      std::cerr << "mirvak: " << commandLine.Problem << '\n'
                << kUsageLine << "\nTry \"mirvak --help\" for more information.\n";
      return kExitBadUsage;
    case CommandAction::Run:
      break;
  }
  return Run(commandLine);
}

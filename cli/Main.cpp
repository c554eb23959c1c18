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
#include "document/DocumentCheck.h"
#include "document/HugePageHeap.h"
#include "document/RunCommand.h"
#include "engine/Explanation.h"
#include "engine/Mirvak2.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFileFailure = 1;
constexpr int kExitBadUsage = 2;

int ReportFailure(const std::string& message) {
  std::cerr << "mirvak: " << FailureText(message) << '\n';
  return kExitFileFailure;
}

int ReportWriteFailure() {
  return ReportFailure(std::string("Cannot write standard output. ") + std::strerror(errno));
}

int WriteStandardOutput(std::string_view bytes) {
  std::cout.flush();
  if (!WriteAllToFd(STDOUT_FILENO, bytes)) return ReportWriteFailure();
  return kExitSuccess;
}

// The document's lines, each followed by a line feed, in its own encoding.
int WriteDocumentToStandardOutput(const DocumentText& document) {
  std::cout.flush();
  std::string error;
  if (document.Lines.WriteLinesToFd(STDOUT_FILENO, "\n", document.Encoding, error)) {
    return kExitSuccess;
  }
  return error.empty() ? ReportWriteFailure() : ReportFailure(error);
}

bool LoadInput(const CommandLine& commandLine, DocumentText& document) {
  std::string error;
  if (!commandLine.File.empty()) {
    if (LoadDocumentText(commandLine.File, document, error)) return true;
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
  document = ParseDocumentText(std::move(bytes));
  return true;
}

// --check: the warnings of the document as it stands; nothing is run or written.
int Check(const CommandLine& commandLine) {
  DocumentText document;
  if (!LoadInput(commandLine, document)) return kExitFileFailure;
  const std::vector<DocumentWarning> warnings = CheckDocument(document.Lines.Text());
  if (commandLine.Output == OutputKind::Json) return WriteStandardOutput(FormatWarningsJson(warnings));
  const std::string file = commandLine.File.empty() ? "<stdin>" : commandLine.File;
  return WriteStandardOutput(FormatWarnings(file, warnings, document.Encoding));
}

int Run(const CommandLine& commandLine) {
  if (commandLine.Check) return Check(commandLine);
  DocumentText document;
  if (!LoadInput(commandLine, document)) return kExitFileFailure;

  TMirvak2 engine;
  std::vector<TmExplanation> explanations;
  TmRunControl control;
  control.Explanations = &explanations;
  const RunSummary summary =
      RunCommand(engine, document.Lines, commandLine.Explain ? &control : nullptr);
  std::vector<TmExplanation>().swap(explanations);  // described in the summary now
  const ExplainedRun* explained = commandLine.Explain ? &summary.Explanations : nullptr;

  for (const QuestionOutcome& outcome : summary.Outcomes) {
    if (outcome.Answer.CutShort) std::cerr << FormatCutShortNotice(outcome, document.Encoding);
  }
  std::cerr.flush();

  if (commandLine.InPlace) {
    std::string error;
    if (!WriteDocumentTextFile(commandLine.File, document, error)) return ReportFailure(error);
  }

  switch (commandLine.Output) {
    case OutputKind::Document:
      // The explanations go to standard output only, also with --in-place.
      if (explained != nullptr) {
        std::cout.flush();
        const bool written = WriteExplainedDocument(
            document.Lines.Text(), summary.Outcomes, *explained, document.Encoding,
            [](std::string_view bytes) { return WriteAllToFd(STDOUT_FILENO, bytes); });
        return written ? kExitSuccess : ReportWriteFailure();
      }
      if (commandLine.InPlace) return kExitSuccess;
      return WriteDocumentToStandardOutput(document);
    case OutputKind::AnswerLines:
      return WriteStandardOutput(FormatAnswerLines(summary.Outcomes, document.Encoding, explained));
    case OutputKind::Json:
      return WriteStandardOutput(FormatAnswersJson(summary.Outcomes, explained));
  }
  return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  RestartWithHugePageHeap(argv);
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

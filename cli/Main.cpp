// mirvak: runs a document through the run command, as the window's "Run" would on a new engine,
// and prints the document after the run, its answers, or writes it back in place.
//
// Only I/O lives here; loading, the run command and the encodings are the shared document code.
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/AnswerOutput.h"
#include "cli/CommandLine.h"
#include "document/Document.h"
#include "document/Platform.h"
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

int ReportWriteFailure(int errorCode) {
  return ReportFailure("Cannot write standard output. " + SystemErrorText(errorCode));
}

int PrintToStandardOutput(std::string_view bytes) {
  const PlatformResult written = WriteStandardOutput(bytes);
  if (!written.Ok()) return ReportWriteFailure(written.ErrorCode);
  return kExitSuccess;
}

// The document as -i would write it to its file: its byte-order mark, each line followed by the
// document's own line break, in its own encoding.
int WriteDocumentToStandardOutput(const DocumentText& document) {
  int writeError = 0;
  const ByteWriter write = [&writeError](std::string_view bytes) {
    const PlatformResult written = WriteStandardOutput(bytes);
    writeError = written.ErrorCode;
    return written.Ok();
  };
  std::string error;
  if (document.Lines.WriteLines(write, document.LineBreak, document.Encoding, error)) {
    return kExitSuccess;
  }
  return error.empty() ? ReportWriteFailure(writeError) : ReportFailure(error);
}

bool LoadInput(const CommandLine& commandLine, DocumentText& document) {
  std::string error;
  if (!commandLine.File.empty()) {
    if (LoadDocumentText(commandLine.File, document, error)) return true;
    ReportFailure(error);
    return false;
  }
  std::string bytes;
  const PlatformResult read = ReadStandardInput(bytes);
  if (!read.Ok()) {
    ReportFailure("Cannot read standard input. " + SystemErrorText(read.ErrorCode));
    return false;
  }
  std::optional<DocumentText> parsed = ParseDocumentText(std::move(bytes));
  if (!parsed) {
    ReportFailure("Cannot read standard input. " + std::string(kNotValidUtf16));
    return false;
  }
  document = std::move(*parsed);
  return true;
}

int Run(const CommandLine& commandLine) {
  DocumentText document;
  if (!LoadInput(commandLine, document)) return kExitFileFailure;

  TMirvak2 engine;
  const RunSummary summary = RunCommand(engine, document.Lines);

  for (const QuestionOutcome& outcome : summary.Outcomes) {
    if (outcome.Answer.CutShort) std::cerr << FormatCutShortNotice(outcome, document.Encoding);
  }
  std::cerr.flush();

  if (commandLine.InPlace) {
    std::string error;
    if (WriteDocumentTextFile(commandLine.File, document, error) != WriteResult::Written) {
      return ReportFailure(error);
    }
  }

  switch (commandLine.Output) {
    case OutputKind::Document:
      if (commandLine.InPlace) return kExitSuccess;
      return WriteDocumentToStandardOutput(document);
    case OutputKind::AnswerLines:
      return PrintToStandardOutput(FormatAnswerLines(summary.Outcomes, document.Encoding));
    case OutputKind::Json:
      return PrintToStandardOutput(FormatAnswersJson(summary.Outcomes));
  }
  return kExitSuccess;
}

int Main(int argc, char** argv) {
  const std::vector<std::string> given = ProgramArguments(argc, argv);
  const std::vector<std::string_view> arguments(given.begin() + (given.empty() ? 0 : 1),
                                                given.end());
  const CommandLine commandLine = ParseCommandLine(arguments);
  switch (commandLine.Action) {
    case CommandAction::ShowHelp:
      return PrintToStandardOutput(HelpText());
    case CommandAction::ShowVersion:
      return PrintToStandardOutput("mirvak " MIRVAK_VERSION "\n");
    case CommandAction::BadUsage:
      std::cerr << "mirvak: " << commandLine.Problem << '\n'
                << kUsageLine << "\nTry \"mirvak --help\" for more information.\n";
      return kExitBadUsage;
    case CommandAction::Run:
      break;
  }
  return Run(commandLine);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // Said without allocating: there may be no memory left to build a message in.
    WriteStandardError("mirvak: out of memory\n");
    return kExitFileFailure;
  }
}

// mirvak: runs a document through the run command, as the window's "Run" would on a new engine,
// and prints the document after the run, its answers, or writes it back in place; or serves
// documents to an editor (`mirvak lsp`).
//
// Only I/O lives here; loading, the run command and the encodings are the shared document code.
#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/AnswerOutput.h"
#include "cli/CommandLine.h"
#include "cli/LanguageServer.h"
#include "document/Document.h"
#include "document/DocumentCheck.h"
#include "document/LineDiff.h"
#include "document/Platform.h"
#include "document/RunCommand.h"
#include "document/TextCodec.h"
#include "engine/Explanation.h"
#include "engine/Reasoner.h"

namespace mirvak {

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFileFailure = 1;
constexpr int kExitBadUsage = 2;
// --check found a warning, or --verify found answers that a run would change.
constexpr int kExitWarnings = 1;
// Like a shell reports a program a signal ended: 128 plus the signal's number.
constexpr int kExitStoppedBySignal = 128;
constexpr int kInterruptSignal = 2;

// mirvak: NAME: REASON, as grep, sed and jq report a file they cannot use. NAME is the file as
// the user named it, or "standard input" or "standard output".
int ReportFileFailure(std::string_view name, std::string_view reason) {
  std::string line = "mirvak: ";
  line.append(name).append(": ").append(reason).append("\n");
  WriteStandardError(line);
  return kExitFileFailure;
}

constexpr std::string_view kStandardInput = "standard input";
constexpr std::string_view kStandardOutput = "standard output";

int ReportWriteFailure(int errorCode) {
  return ReportFileFailure(kStandardOutput, SystemReason(errorCode));
}

// A write to standard output failed: for want of room (`writeError`), or, with `error`, because
// the document's encoding cannot hold its text.
int ReportOutputFailure(const std::string& error, int writeError) {
  return error.empty() ? ReportWriteFailure(writeError) : ReportFileFailure(kStandardOutput, error);
}

int PrintToStandardOutput(std::string_view bytes) {
  const PlatformResult written = WriteStandardOutput(bytes);
  if (!written.Ok()) return ReportWriteFailure(written.ErrorCode);
  return kExitSuccess;
}

// Standard output as a ByteWriter; `writeError` keeps the reason of a failed write.
ByteWriter StandardOutputWriter(int& writeError) {
  return [&writeError](std::string_view bytes) {
    const PlatformResult written = WriteStandardOutput(bytes);
    writeError = written.ErrorCode;
    return written.Ok();
  };
}

bool LoadInput(const CommandLine& commandLine, Document& document) {
  std::string error;
  if (!commandLine.File.empty()) {
    if (LoadDocument(commandLine.File, document, error)) return true;
    ReportFileFailure(commandLine.File, FailureReason(error));
    return false;
  }
  std::string bytes;
  const PlatformResult read = ReadStandardInput(bytes);
  if (!read.Ok()) {
    ReportFileFailure(kStandardInput, SystemReason(read.ErrorCode));
    return false;
  }
  std::optional<Document> parsed = ParseDocument(std::move(bytes));
  if (!parsed) {
    ReportFileFailure(kStandardInput, kNotValidUtf16);
    return false;
  }
  document = std::move(*parsed);
  return true;
}

// While it lives, SIGINT and SIGTERM ask the run to stop instead of ending the process.
class StopOnSignal {
 public:
  StopOnSignal() { BeginStopOnSignal(&stop_); }
  ~StopOnSignal() { EndStopOnSignal(); }
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

  const std::atomic<bool>* Flag() const { return &stop_; }

 private:
  std::atomic<bool> stop_{false};
};

// The control of a run: stopped by `stop`, answered on as many threads as --jobs asks for.
RunControl RunControlOf(const CommandLine& commandLine, const StopOnSignal& stop) {
  RunControl control;
  control.Cancel = stop.Flag();
  control.Jobs = commandLine.Jobs;
  control.Budget = commandLine.Budget;
  return control;
}

// A stopped run writes nothing; the exit status tells the shell which signal stopped it.
int ReportStopped() {
  WriteStandardError("mirvak: Run stopped; nothing was written.\n");
  const int signalNumber = StopSignal();
  return kExitStoppedBySignal + (signalNumber != 0 ? signalNumber : kInterruptSignal);
}

// The document's name where a message names a place in it.
std::string NameInMessages(const CommandLine& commandLine) {
  return commandLine.File.empty() ? "<stdin>" : commandLine.File;
}

// --check: the warnings of the document as it stands; nothing is run or written.
int Check(const CommandLine& commandLine) {
  Document document;
  if (!LoadInput(commandLine, document)) return kExitFileFailure;
  const std::vector<DocumentWarning> warnings = CheckDocument(document.Lines.Text());
  const int printed = PrintToStandardOutput(
      commandLine.Output == OutputKind::Json
          ? FormatWarningsJson(NameInMessages(commandLine), warnings)
          : FormatWarnings(NameInMessages(commandLine), warnings, document.Encoding));
  if (printed != kExitSuccess) return printed;
  // So that a script, a CI job or a commit hook can fail on a warning.
  return warnings.empty() ? kExitSuccess : kExitWarnings;
}

// The run command over the document, each answer kept in `answers` and, with `explained`, each
// question's explanation there, stopped by SIGINT and SIGTERM; false when a stop came, before the
// last answer or after it. The lines then hold the user's lines and the marker line.
bool RunKeepingAnswers(const CommandLine& commandLine, Document& document, Reasoner& engine,
                       std::vector<QuestionAnswer>& answers, ExplainedRun* explained = nullptr) {
  std::vector<Explanation> explanations;
  RunSummary summary;
  // Only around the run: while standard input is read, an interrupt ends the process at once
  // (a read from a terminal would otherwise go on waiting), which writes nothing either.
  {
    const StopOnSignal stop;
    RunControl control = RunControlOf(commandLine, stop);
    if (explained != nullptr) control.Explanations = &explanations;
    const AnswerSink keep = [&answers, &engine](std::span<const QuestionAnswer> chunk) {
      if (answers.empty()) answers.reserve(engine.Questions.size());
      answers.insert(answers.end(), chunk.begin(), chunk.end());
    };
    summary = RunCommand(engine, document.Lines, keep, &control);
  }
  if (explained != nullptr) *explained = std::move(summary.Explanations);
  // A signal after the last question still stops before anything is written; from here on a
  // signal ends the process as usual (the in-place write removes its temporary file first).
  return !summary.Cancelled && StopSignal() == 0;
}

// How many questions' outcomes a printout describes at a time, where it needs not have them all.
constexpr std::size_t kOutcomesAtATime = 4096;

// The run and whatever the options ask to be written of it: the notes of questions cut short,
// the in-place write, then the document after the run, its answer lines or the JSON array, with
// or without explanations. The answers are handed on by the run one byte each, and the lines
// they make are written a piece at a time from the engine's questions, so that the report is
// never held beside the document; the outcomes are read a few at a time where a printout allows.
// The answers are kept until the last one, since a stopped run writes nothing.
int RunDocument(const CommandLine& commandLine, Document& document) {
  // The outcomes view the engine's question texts, so it lives as long as they are printed.
  Reasoner engine;
  std::vector<QuestionAnswer> answers;
  ExplainedRun explanations;
  const ExplainedRun* explained = commandLine.Explain ? &explanations : nullptr;
  if (!RunKeepingAnswers(commandLine, document, engine, answers,
                         commandLine.Explain ? &explanations : nullptr)) {
    return ReportStopped();
  }

  std::vector<QuestionOutcome> outcomes;
  if (std::any_of(answers.begin(), answers.end(), [](QuestionAnswer a) { return a.CutShort; })) {
    OutcomeReader reader(engine, document.Lines.Text(), answers);
    while (reader.Next(kOutcomesAtATime, outcomes)) {
      for (const QuestionOutcome& outcome : outcomes) {
        if (outcome.Answer.CutShort) {
          WriteStandardError(
              FormatCutShortNotice(NameInMessages(commandLine), outcome, document.Encoding));
        }
      }
    }
  }

  const auto answerLines = [&](const ByteWriter& write) {
    return WriteAnswerLines(engine, answers, document.LineBreak, document.Encoding, write);
  };
  if (commandLine.InPlace) {
    std::string error;
    if (WriteDocumentFile(commandLine.File, document, answerLines, error) != WriteResult::Written) {
      return ReportFileFailure(commandLine.File, FailureReason(error));
    }
  }

  int writeError = 0;
  const ByteWriter write = StandardOutputWriter(writeError);
  switch (commandLine.Output) {
    case OutputKind::Document: {
      // The explanations go to standard output only, also with --in-place.
      if (explained != nullptr) {
        AppendAnswerLines(engine, answers, document.Lines, &outcomes);
        if (WriteExplainedDocument(document.Lines.Text(), outcomes, *explained, document.Encoding,
                                   document.LineBreak, write)) {
          return kExitSuccess;
        }
        return ReportWriteFailure(writeError);
      }
      if (commandLine.InPlace) return kExitSuccess;
      std::string error;
      if (!document.Lines.WriteLines(write, document.LineBreak, document.Encoding, error)) {
        return ReportOutputFailure(error, writeError);
      }
      return answerLines(write) ? kExitSuccess : ReportWriteFailure(writeError);
    }
    case OutputKind::AnswerLines:
    case OutputKind::Json: {
      // Written as they are made: with explanations they can be far larger than the document.
      // The explanations and the JSON array are numbered by question, so they take the outcomes
      // all at once.
      const bool whole = explained != nullptr || commandLine.Output == OutputKind::Json;
      OutcomeReader reader(engine, document.Lines.Text(), answers);
      if (whole) {
        // The answers are printed from the engine's copy of the questions; the document need
        // not stay alongside them.
        engine.HoldQuestionTexts();
        reader.Next(answers.size(), outcomes);
        document.Lines = TextLineList();
      }
      if (commandLine.Output == OutputKind::Json) {
        return WriteAnswersJson(outcomes, explained, write) ? kExitSuccess
                                                            : ReportWriteFailure(writeError);
      }
      if (whole) {
        return WriteOutcomeLines(outcomes, document.Encoding, explained, write)
                   ? kExitSuccess
                   : ReportWriteFailure(writeError);
      }
      while (reader.Next(kOutcomesAtATime, outcomes)) {
        if (!WriteOutcomeLines(outcomes, document.Encoding, nullptr, write)) {
          return ReportWriteFailure(writeError);
        }
      }
      return kExitSuccess;
    }
  }
  return kExitSuccess;
}

// --verify: whether a run would change FILE. Nothing is written to FILE; standard output gets
// the lines a run would change, when it would.
int Verify(const CommandLine& commandLine, Document& document) {
  std::string before;
  {
    FileStamp stamp;
    std::string error;
    if (!ReadWholeFile(commandLine.File, before, stamp, error)) {
      return ReportFileFailure(commandLine.File, FailureReason(error));
    }
  }
  Reasoner engine;
  std::vector<QuestionAnswer> answers;
  if (!RunKeepingAnswers(commandLine, document, engine, answers)) return ReportStopped();
  // The very bytes that --in-place would write.
  std::string after;
  const ByteWriter collect = [&after](std::string_view bytes) {
    after += bytes;
    return true;
  };
  std::string error;
  if (!document.Lines.WriteLines(collect, document.LineBreak, document.Encoding, error) ||
      !WriteAnswerLines(engine, answers, document.LineBreak, document.Encoding, collect)) {
    return ReportFileFailure(commandLine.File, error);
  }
  if (after == before) return kExitSuccess;
  std::string changed;
  if (ExtendsAscii(document.Encoding)) {
    changed = ShortLineDiff(before, after);
  } else {
    // A UTF-16 file's bytes are not cut into lines at its breaks' bytes: its lines are compared
    // and shown in UTF-8, as its answer lines are printed.
    const std::optional<DecodedText> old = DecodeFileBytes(before);
    const std::optional<DecodedText> now = DecodeFileBytes(after);
    changed = ShortLineDiff(old ? old->Utf8 : before, now ? now->Utf8 : after);
  }
  const int printed =
      PrintToStandardOutput(commandLine.File + ": a run would change these lines:\n" + changed);
  return printed != kExitSuccess ? printed : kExitWarnings;
}

int Run(const CommandLine& commandLine) {
  if (commandLine.Check) return Check(commandLine);
  Document document;
  if (!LoadInput(commandLine, document)) return kExitFileFailure;
  if (commandLine.Verify) return Verify(commandLine, document);
  return RunDocument(commandLine, document);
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
      WriteStandardError("mirvak: " + commandLine.Problem + "\n" + std::string(kUsageLine) +
                         "\nTry \"mirvak --help\" for more information.\n");
      return kExitBadUsage;
    case CommandAction::ServeLanguage:
      return RunLanguageServer();
    case CommandAction::Run:
      break;
  }
  return Run(commandLine);
}

}  // namespace

}  // namespace mirvak

int main(int argc, char** argv) {
  using namespace mirvak;
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // Said without allocating: there may be no memory left to build a message in.
    WriteStandardError("mirvak: out of memory\n");
    return kExitFileFailure;
  } catch (const std::exception& failure) {
    // Whatever the system refused, the user is told why, and the exit status says it failed.
    WriteStandardError("mirvak: " + std::string(failure.what()) + "\n");
    return kExitFileFailure;
  } catch (...) {
    WriteStandardError("mirvak: the run failed for a reason the system did not give\n");
    return kExitFileFailure;
  }
}

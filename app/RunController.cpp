#include "app/RunController.h"

#include <Qsci/qsciscintilla.h>

#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <optional>
#include <span>
#include <vector>

#include "app/EditorText.h"
#include "app/RunMarks.h"
#include "document/DocumentCheck.h"
#include "document/RunBudget.h"
#include "document/TextLineList.h"
#include "engine/Reasoner.h"

namespace mirvak {

namespace {

// How often the status bar shows how far a run has got.
constexpr int kProgressMilliseconds = 50;

// Keeps one undo action open for its lifetime, so everything done within it undoes in one step.
class UndoAction {
 public:
  explicit UndoAction(QsciScintilla& editor) : editor_(editor) { editor_.beginUndoAction(); }
  ~UndoAction() { editor_.endUndoAction(); }
  UndoAction(const UndoAction&) = delete;
  UndoAction& operator=(const UndoAction&) = delete;

 private:
  QsciScintilla& editor_;
};

}  // namespace

// One run, shared by the controller and the run's thread. The thread owns every field but the
// atomics until it has posted FinishRun; from then on the controller owns the run's results
// (Summary to Failure) and the thread keeps the check's (Text, Warnings, CheckFailure), which the
// controller reads only after joining it.
struct RunController::RunState {
  std::string Bytes;  // the editor's buffer when the run started
  std::uint64_t Budget = kDefaultRunBudget;
  std::string LineEnd;
  std::chrono::steady_clock::time_point Started;

  std::atomic<bool> Cancel{false};
  std::atomic<std::size_t> Index{0};
  std::atomic<std::size_t> Total{0};

  RunSummary Summary;  // with an outcome per question
  // The marker's line (0-based) when the document had one; else the number of lines, where the
  // marker goes.
  int MarkerLine = 0;
  bool MarkerFound = false;
  // The editor's new text from the marker's line on (from the buffer's end, after a line end,
  // where there was no marker): the marker and the answers, in the editor's line ends.
  std::string Answers;
  std::exception_ptr Failure;

  std::string Text;  // what the run read: the lines above the marker and the marker, CR LF
  std::vector<DocumentWarning> Warnings;
  std::exception_ptr CheckFailure;
};

RunController::RunController(QsciScintilla& editor, Reasoner& engine, RunMarks& marks,
                             QObject* parent)
    : QObject(parent), editor_(editor), engine_(engine), marks_(marks) {
  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(kProgressMilliseconds);
  connect(progressTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });
}

RunController::~RunController() { CancelAndWait(); }

void RunController::CancelAndWait() {
  if (run_) run_->Cancel.store(true);
  Join();
}

namespace {

// The budget as mirvak's --budget writes it ("1G"), so that the settings file reads as the
// command line does.
constexpr char kBudgetKey[] = "run/budget";

}  // namespace

std::uint64_t RunController::Budget() {
  const QString saved = QSettings().value(QLatin1String(kBudgetKey)).toString();
  const std::optional<std::uint64_t> budget = ParseRunBudget(saved.toStdString());
  return budget ? *budget : kDefaultRunBudget;
}

void RunController::SetBudget(std::uint64_t budget) {
  const std::string text = RunBudgetText(budget);
  QSettings().setValue(QLatin1String(kBudgetKey), QString::fromStdString(text));
}

void RunController::Join() {
  if (worker_.joinable()) worker_.join();
}

void RunController::Start() {
  // The engine is about to change: the last run's check, which reads it, ends first.
  FinishCheck();
  Join();
  auto run = std::make_shared<RunState>();
  run->Started = std::chrono::steady_clock::now();
  // One copy of the buffer, taken while nothing can change it; the run owns it from here.
  run->Bytes = EditorBytes(editor_);
  run->LineEnd = std::string(EditorLineEnd(editor_));
  run->Budget = Budget();

  Reasoner* engine = &engine_;
  worker_ = std::thread([this, engine, run] {
    try {
      AnswerDocument(*engine, std::move(run->Bytes), *run);
    } catch (...) {
      run->Failure = std::current_exception();
    }
    const bool answered = !run->Failure && !run->Summary.Cancelled;
    QMetaObject::invokeMethod(
        this, [this, run] { Finish(run); }, Qt::QueuedConnection);
    if (!answered) return;
    // The answers are on their way to the editor; the warnings follow them.
    try {
      run->Warnings = CheckDocument(run->Text, engine);
    } catch (...) {
      run->CheckFailure = std::current_exception();
    }
    QMetaObject::invokeMethod(
        this,
        [this, run] {
          if (check_ == run) FinishCheck();
        },
        Qt::QueuedConnection);
  });

  // From here until Finish (which the thread's end reaches through the event loop, so never
  // before this) the document stays exactly as it is: keys are refused, not queued.
  run_ = run;
  editor_.setReadOnly(true);
  editor_.SendScintilla(QsciScintillaBase::SCI_SETCURSOR,
                        static_cast<unsigned long>(QsciScintillaBase::SC_CURSORWAIT));
  progressTimer_->start();
}

void RunController::AnswerDocument(Reasoner& engine, std::string bytes, RunState& run) {
  TextLineList lines = TextLineList::FromFileText(std::move(bytes));
  RunControl control;
  control.Cancel = &run.Cancel;
  // One thread per core, as mirvak answers unless told otherwise.
  control.Jobs = 0;
  control.Budget = run.Budget;
  RunState* state = &run;
  control.Progress = [state](std::size_t index, std::size_t total) {
    state->Total.store(total, std::memory_order_relaxed);
    state->Index.store(index, std::memory_order_relaxed);
  };
  std::vector<QuestionAnswer> answers;
  const AnswerSink keep = [&answers](std::span<const QuestionAnswer> chunk) {
    answers.insert(answers.end(), chunk.begin(), chunk.end());
  };
  // The streamed run leaves the lines as the user's lines and the marker line; the answer lines
  // are made once below, already in the editor's line ends, for the region that changes alone.
  run.Summary = RunCommand(engine, lines, keep, &control);
  if (run.Summary.Cancelled) return;
  // The run deleted the lines from the marker on, if there was one, and put the marker last: so
  // the marker's line is the same before and after.
  run.MarkerLine = run.Summary.Marker.Line;
  run.MarkerFound = run.Summary.Marker.Found;
  // The outcomes view the question texts, which then outlive the lines' text.
  engine.HoldQuestionTexts();
  OutcomeReader(engine, lines.Text(), answers).Next(answers.size(), run.Summary.Outcomes);

  std::string& region = run.Answers;
  const std::string_view lineEnd = run.LineEnd;
  // A document with no lines keeps an empty one above the marker, where the caret stays: what the
  // user types next is then a line of their own, not part of the marker.
  if (!run.MarkerFound) region += lineEnd;
  // The marker line as the run put it, then every answer line followed by a line end, as mirvak
  // writes the file, so that a saved run holds the same bytes on both roads.
  const auto append = [&region](std::string_view piece) {
    region += piece;
    return true;
  };
  assert(run.MarkerLine == lines.Count() - 1);
  region += lines.LastLine();
  region += lineEnd;
  WriteAnswerLines(engine, answers, lineEnd, TextEncoding::Utf8, append);
  run.Text = lines.TakeText();
}

void RunController::Stop() {
  if (run_) run_->Cancel.store(true);
}

void RunController::StopAndFinish() {
  if (!run_) return;
  run_->Cancel.store(true);
  Join();
  Finish(run_);
}

void RunController::ShowProgress() {
  if (!run_ || run_->Cancel.load()) return;
  const std::size_t total = run_->Total.load(std::memory_order_relaxed);
  if (total == 0) return;
  const std::size_t question = std::min(run_->Index.load(std::memory_order_relaxed) + 1, total);
  emit Progress(QStringLiteral("Answering question %1 of %2\u2026").arg(question).arg(total));
}

void RunController::Finish(std::shared_ptr<RunState> run) {
  // A run that has been finished already (on closing) posts its end once more.
  if (run_ != run) return;
  run_.reset();
  progressTimer_->stop();
  editor_.setReadOnly(false);
  editor_.SendScintilla(QsciScintillaBase::SCI_SETCURSOR,
                        static_cast<unsigned long>(QsciScintillaBase::SC_CURSORNORMAL));
  try {
    if (run->Failure) std::rethrow_exception(run->Failure);
    // A stop asked for just as the run ended still leaves the document as it was.
    if (run->Summary.Cancelled || run->Cancel.load()) {
      // The note of the last run's cut-short answers would read as the stopped run's.
      marks_.Drop(true);
      if (Stopped) Stopped();
    } else {
      ApplyRun(*run);
      // From here on an edit finishes the check first.
      check_ = run;
      if (Answered) Answered(run->Summary, std::chrono::steady_clock::now() - run->Started);
    }
  } catch (...) {
    if (Failed) Failed();
  }
  // A run without answers has no check: its thread ends now.
  if (!check_) Join();
  if (Ended) Ended();
}

void RunController::FinishCheck() {
  if (!check_) return;
  const std::shared_ptr<RunState> run = std::move(check_);
  check_.reset();
  Join();
  try {
    if (run->CheckFailure) std::rethrow_exception(run->CheckFailure);
    marks_.MarkWarnings(std::move(run->Warnings));
    if (Checked) Checked(std::move(run->Text));
  } catch (...) {
    if (CheckFailed) CheckFailed();
  }
  if (CheckEnded) CheckEnded();
}

void RunController::ApplyRun(RunState& run) {
  int caretLine = 0;
  int caretIndex = 0;
  editor_.getCursorPosition(&caretLine, &caretIndex);
  const long firstVisible = editor_.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
  const long xOffset = editor_.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET);

  marks_.Drop(false);
  // The editor is as the run read it, and cuts lines as the run's lines were cut, so the marker
  // stands on the same line.
  const long length = editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  const long from = run.MarkerFound
                        ? editor_.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                static_cast<unsigned long>(run.MarkerLine))
                        : length;
  assert(from >= 0 && from <= length);
  {
    UndoAction undo(editor_);
    ReplaceChangedText(editor_, run.Answers, from);
  }
  run.Answers = std::string();

  // Above the marker the lines are the user's and stay as they were, so the caret goes back to
  // its line and column; in the answers it keeps its line number, as far as there are lines.
  const int line = std::min(caretLine, std::max(0, editor_.lines() - 1));
  const long lineStart = editor_.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  const long lineEnd = editor_.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
  const long caret = std::min(lineStart + (caretLine == line ? caretIndex : 0), lineEnd);
  editor_.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION,
                        static_cast<unsigned long>(caret));
  editor_.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                        static_cast<unsigned long>(firstVisible));
  editor_.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, static_cast<unsigned long>(xOffset));

  marks_.MarkCutShort(run.Summary.Outcomes);
}

}  // namespace mirvak

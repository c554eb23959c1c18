// The run command over the editor's document: a run works on a copy of the editor's bytes on a
// thread of its own, so the window stays responsive; meanwhile the editor is read-only, and Stop
// (or closing the window) cancels the run, leaving the document exactly as it was. A finished run
// replaces only the part of the editor's text from the answers marker on that changed, in one
// undoable step, and leaves the caret and the view where the user had them; the lines above the
// marker are never read back or rewritten. Its cut-short answers are marked (RunMarks).
//
// Once the answers are in the editor, the run's thread checks the document for sentences that
// mislead; the warnings are marked when that check ends (FinishCheck): the answers are drawn
// without waiting for it. Invariant: the engine changes only on the run's thread, from Start
// until it posts the run's end; after that both threads only read it, until FinishCheck has
// joined the thread. Whatever needs the check's results before it has ended (an edit, a tooltip,
// the Why panel, the completion list, the next run) finishes it first, so the warnings always
// land on the text the run read.
//
// The window learns of each step through the callbacks below, and does the rest: its status
// bar, its button, its explanations and its completion list.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "document/RunCommand.h"

class QTimer;
class QsciScintilla;

namespace mirvak {

class RunMarks;
class Reasoner;

class RunController : public QObject {
  Q_OBJECT

 public:
  RunController(QsciScintilla& editor, Reasoner& engine, RunMarks& marks, QObject* parent);
  ~RunController() override;

  bool IsRunning() const { return run_ != nullptr; }
  // The last run's answers are shown, its check for warnings is still going.
  bool IsChecking() const { return check_ != nullptr; }

  // Starts a run over the editor's text, once the last run's check has ended.
  void Start();
  // Asks the run that is going to stop; it ends through the callbacks as any run does.
  void Stop();
  // Stops the run that is going and ends it at once: the document is as it was before it.
  void StopAndFinish();
  // Ends the check of the last run, if it is going: waits for the run's thread, marks the
  // warnings and hands over what the run read.
  void FinishCheck();
  // Cancels a run and waits for its thread, telling no one: for a window that is going away.
  void CancelAndWait();

  // The work budget of a run (RunControl::Budget), kept in the settings: mirvak's default
  // until the user chooses another, which every later run and every later start of the window
  // takes.
  static std::uint64_t Budget();
  static void SetBudget(std::uint64_t budget);

  // A run answered: its summary (whose outcomes the callee may take) and how long it took.
  std::function<void(RunSummary& summary, std::chrono::nanoseconds elapsed)> Answered;
  std::function<void()> Stopped;
  // The run failed; called inside the catch block, so the failure can be shown.
  std::function<void()> Failed;
  // After Answered, Stopped or Failed: the editor is writable again.
  std::function<void()> Ended;
  // The check ended: the warnings are marked; `text` is what the run read (the lines above the
  // marker and the marker, joined by CR LF).
  std::function<void(std::string text)> Checked;
  // The check failed; called inside the catch block.
  std::function<void()> CheckFailed;
  // After Checked or CheckFailed.
  std::function<void()> CheckEnded;

 signals:
  // How far the run has got, for the status bar.
  void Progress(const QString& text);

 private:
  struct RunState;

  // The run's thread: runs `bytes` (the editor's buffer) through `engine` into `run`'s answers
  // region and outcomes, or a cancelled summary.
  static void AnswerDocument(Reasoner& engine, std::string bytes, RunState& run);
  void Finish(std::shared_ptr<RunState> run);
  void ApplyRun(RunState& run);
  void ShowProgress();
  void Join();

  QsciScintilla& editor_;
  Reasoner& engine_;
  RunMarks& marks_;
  // The run that is going, shared with its thread; null between runs.
  std::shared_ptr<RunState> run_;
  // The answered run whose check is going on its thread; null when there is none.
  std::shared_ptr<RunState> check_;
  // The thread of the last run, joinable until it has been waited for.
  std::thread worker_;
  QTimer* progressTimer_ = nullptr;
};

}  // namespace mirvak

// The main window: the document editor, the toolbar with the "Run" button, F9, the completion
// list, the menus.
//
// MainWindow builds its components, then CreateEditor creates the one engine, the editor with its
// highlighter and completion list, and last loads the document file, so a file that cannot
// be opened leaves everything else in place (and the window without a file).
//
// The run command (StartOrStopRun) is the only road into the engine; RunController runs it on a
// thread of its own, so the window stays responsive. Meanwhile the button reads "Stop", and Stop,
// Escape or closing the window cancel the run, leaving the document exactly as it was; the editor
// is read-only meanwhile, which the status bar says, and says again on a key that would edit. When
// the run's check of the document ends, the window can explain the answers, and the run's new words
// join the completion list. Whatever needs the check's results before it has ended (an edit, a
// tooltip, the Why panel, the completion list, the next run) finishes it first (FinishCheck), so
// the warnings always land on the text the run read.
//
// The Why panel explains the question or answer under the caret from the engine's state after the
// last run (the same search as the run's, for that question alone), as long as the text is the
// run's; hovering over an answer shows its explanation, and Ctrl+click or a double click on an
// answer takes the caret to its question. Warnings are squiggles under their sentences, counted in
// the status bar, their messages shown on hover. The Problems panel lists the warnings and the
// answers whose search was cut short, by line; F8 and Shift+F8 go from one to the next. Each
// problem is marked on its line and goes with it: an edit that takes away or changes an answer's
// line (an undo of the run), or removes a warning's squiggle, drops the problem; a stopped run
// drops the cut-short notes of the run before it.
//
// The document's file (which one, its encoding and line breaks, saved or not, the watch on disk,
// load, save and Save As) is DocumentFile's; the window shows its name and state, and asks
// before it closes with unsaved changes.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/RunExplanations.h"
#include "app/WhyFollower.h"
#include "app/WhyPanel.h"
#include "document/Document.h"
#include "document/DocumentCheck.h"
#include "document/QuestionExplanation.h"
#include "document/RunCommand.h"
#include "engine/Reasoner.h"

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QsciScintilla;

namespace mirvak {

class CompletionList;
class DocumentFile;
class FileFormatButtons;
class LiveAnswers;
class MenuBar;
class ProblemsPanel;
class RunController;
class RunMarks;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window for the document file `fileName` (relative names are resolved against the
  // working directory; an empty name is an untitled document) and runs CreateEditor. Sets
  // theMainWindow to the new window.
  explicit MainWindow(std::string fileName, QWidget* parent = nullptr);
  ~MainWindow() override;

  void CreateEditor();
  // The run command, bound to RunButton and to RunAction (F9): starts a run, or stops the one that
  // is going.
  void StartOrStopRun();
  // Asks the run that is going to stop; the window learns that it has through RunFinished.
  void StopRun();
  bool IsRunning() const;
  // The last run's answers are shown, its check for warnings is still going (RunChecked ends it).
  bool IsChecking() const;

  // Writes the document to its file (asks for one when the window has none); on failure says
  // why and keeps the unsaved state. Writes nothing when there are no unsaved changes.
  bool Save();
  // The document has changes that its file does not hold: edits since it was read or written, or
  // a file that another program has removed.
  bool IsModified() const;
  // Asks for a file name, an encoding and a line break (the one Save As dialog), then writes the
  // document there; the window then belongs to that file.
  bool SaveAs();

  // The document's file, resolved against the working directory; empty when the window has none.
  std::string FileName() const;
  // The document as the user knows it: its file's full path, or "Untitled".
  QString DocumentName() const;
  // The status bar's text.
  QString StatusText() const;
  // The status bar's note of the questions whose search was cut short; empty when there are none.
  QString CutShortText() const;
  // The status bar's count of the last run's warnings; empty when there are none.
  QString WarningsText() const;
  // What hovering over `position` of the editor shows: the warnings there and, on an answer line,
  // the answer's explanation; empty when there is nothing to say.
  QString EditorTipAt(long position);

  QFrame* EditorPanel = nullptr;
  // The toolbar above the text: the run command's button, then the Why and Problems panels.
  QToolBar* RunToolBar = nullptr;
  QPushButton* RunButton = nullptr;
  QObject* RunActions = nullptr;
  QAction* RunAction = nullptr;
  // The menus, the find bar and the other editor actions.
  MenuBar* Menus = nullptr;
  // The document's file: which one, its encoding and line break, saved or not, watched on disk.
  DocumentFile* File = nullptr;
  // The file's encoding and line breaks in the status bar, changeable there.
  FileFormatButtons* Format = nullptr;
  // The Why panel, docked below the editor.
  WhyPanel* Why = nullptr;
  // The Problems panel: the last run's warnings and cut-short answers.
  ProblemsPanel* Problems = nullptr;
  // The marks of the last run on the text, and its problems.
  RunMarks* Marks = nullptr;
  // The run command: its thread, stopping, and the answers put in the editor.
  RunController* Runs = nullptr;
  // Each question's verdict beside it while the user edits (View > Live Answers).
  LiveAnswers* Live = nullptr;

  // Puts the caret on the next problem after its line (`step` 1) or the one before (`step` -1),
  // around the end of the document, and shows it in the Problems panel.
  void GoToProblem(int step);
  // Shows the Problems panel.
  void ShowProblemsPanel();

 signals:
  // A run has ended: answered, stopped or failed. The editor is writable again.
  void RunFinished();
  // The check of an answered run has ended: its warnings are shown and its answers can be
  // explained.
  void RunChecked();
  // The window has looked at a change of its file on disk.
  void FileChecked();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOut();
  void PlaceWindow();
  void SetUpEditor();
  void LoadDocumentFile();
  void StartRun();
  // A run deletes the lines below the answers marker that are not answers: asks first, in the
  // words of the document check, whether to go on. True when there are none or the user goes on.
  bool MayDeleteLinesBelowMarker();
  // Connects the run command's steps to what the window shows of them.
  void FollowRuns();
  // Ends the check of the last run, if it is going: waits for the run's thread, then shows the
  // warnings and sets up the explanations.
  void FinishCheck();
  void OfferVocabulary();
  void ShowEditorTip(int position, int x, int y);

  // Shows in the Why panel, while it is open, what the caret's line has to explain.
  void UpdateWhy();
  // The last run's explanations go; the Why panel says `note` where it has nothing else to show.
  void DropExplanations(const QString& note);
  // Puts the caret on the words of question `q`.
  void GoToQuestion(std::size_t q);
  // Puts the caret at the start of editor line `line` (1-based) and gives the editor the keys.
  void GoToLine(int line);
  // Ctrl+click or a double click at `viewportPoint`: on an answer, goes to its question.
  bool FollowAnswerAt(const QPoint& viewportPoint);

  void UpdateModified();
  void UpdateTitle();

  int Scaled(int pixels) const;

  std::unique_ptr<Reasoner> Engine;
  QsciScintilla* Editor = nullptr;
  CompletionList* Completions = nullptr;

  // The file named when the window was made, a full path; empty for an untitled start.
  std::string startFile_;

  // Entries of the engine's Words that are already in the completion list.
  std::size_t wordsOffered_ = 0;
  double scale_ = 1.0;
  QWidget* client_ = nullptr;
  QLabel* status_ = nullptr;
  QToolButton* cutShort_ = nullptr;
  QToolButton* warnings_ = nullptr;
  // Shown while a run has the editor read-only.
  QLabel* locked_ = nullptr;

  // Where the keyboard was when the run started; it goes back there when the run ends.
  QPointer<QWidget> focusBeforeRun_;

  // The last run's answers, while they explain the text.
  RunExplanations explained_;
  // What the Why panel shows of the caret's line, from the run or the live answers.
  std::unique_ptr<WhyFollower> whyFollower_;
  // The note of paused live answers last put in the status bar.
  QString pauseNoteShown_;

  friend class TestMainWindow;
  friend class TestEditor;
  friend class MenuBar;
  friend class WindowFixture;
  friend class WindowBench;
};

// Names the application "Mirvak" (organisation, name and the name shown in titles and boxes),
// which is also where its settings are kept. Call once the application object exists.
void SetApplicationNames();

// The main window once it exists.
extern MainWindow* theMainWindow;

}  // namespace mirvak

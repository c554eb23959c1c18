// The main window: the document editor, the "Run" button and F9, the completion list, the menus.
//
// TForm1 builds its components, then FormCreate creates the one engine, the editor with its
// highlighter and completion list, and last loads the document file, so a file that cannot
// be opened leaves everything else in place (and the window without a file).
//
// The run command (Button1Click) is the only road into the engine. A run works on a copy of the
// editor's lines on a thread of its own, so the window stays responsive; meanwhile the editor is
// read-only, the button reads "Stop", and Stop, Escape or closing the window cancel the run,
// leaving the document exactly as it was. Invariant: the engine is used by one thread at a time:
// by the run's thread from StartRun until FinishRun has joined it, else by the window's thread.
// A finished run replaces only the part of the editor's text that changed, in one undoable step,
// and leaves the caret and the view where the user had them.
//
// The window saves the document to the file it came from, in that file's encoding and line
// breaks; it watches that file, never writes over changes made to it elsewhere without asking,
// and asks before it closes with unsaved changes.
#pragma once

#include <QMainWindow>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/Document.h"
#include "document/RunCommand.h"
#include "engine/Mirvak2.h"

class CompletionList;
class MenuBar;
class QAction;
class QFileSystemWatcher;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QsciScintilla;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window for the document file `fileName` (relative names are resolved against the
  // working directory) and runs FormCreate. Sets Form1 to the new form.
  explicit TForm1(std::string fileName, QWidget* parent = nullptr);
  ~TForm1() override;

  void FormCreate();
  // The run command, bound to Button1 and to Action1 (F9): starts a run, or stops the one that
  // is going.
  void Button1Click();
  // Asks the run that is going to stop; the window learns that it has through RunFinished.
  void StopRun();
  bool IsRunning() const { return run_ != nullptr; }

  // Writes the document to its file (asks for one when the window has none); on failure says
  // why and keeps the unsaved state. Writes nothing when there are no unsaved changes.
  bool Save();
  // Asks for a file name, then writes the document there; the window then belongs to that file.
  bool SaveAs();

  // The document's file, resolved against the working directory; empty when the window has none.
  const std::string& FileName() const { return fileName_; }
  // The status bar's text.
  QString StatusText() const;
  // The status bar's note of the questions whose search was cut short; empty when there are none.
  QString CutShortText() const;

  QFrame* Panel1 = nullptr;
  QPushButton* Button1 = nullptr;
  QObject* ActionManager1 = nullptr;
  QAction* Action1 = nullptr;
  // The menus, the find bar and the other editor actions.
  MenuBar* Menus = nullptr;

 signals:
  // A run has ended: answered, stopped or failed. The editor is writable again.
  void RunFinished();
  // The window has looked at a change of its file on disk.
  void FileChecked();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct RunState;

  void LayOut();
  void PlaceWindow();
  void SetUpEditor();
  void LoadDocumentFile();
  void StartRun();
  void FinishRun(std::shared_ptr<RunState> run);
  void ApplyRun(RunState& run);
  void ShowProgress();
  void OfferVocabulary();
  void ShowRunSummary(const RunState& run, std::chrono::nanoseconds elapsed);
  void MarkCutShort(const RunState& run);
  void ShowCutShortList();
  bool ShowCutShortTip(const QPoint& viewportPoint, const QPoint& globalPoint);

  void SetFile(const std::string& fileName);
  void UpdateTitle();
  FileStamp CurrentStamp() const;
  void WatchFile();
  void CheckFile();
  // Looks at the file again once control is back in the event loop, if a change came in while
  // the window could not look at it.
  void CheckFileLater();
  void ShowReloaded();
  bool ReloadFile();
  // Writes the editor's text to `fileName`. With `readStamp`, the file is replaced only while it
  // still has that stamp; otherwise the user chooses to overwrite, reload or cancel.
  bool WriteTo(const std::string& fileName, const FileStamp* readStamp);
  bool OfferSaveAs(const QString& message);

  int Scaled(int pixels) const;

  std::unique_ptr<TMirvak2> Engine;
  QsciScintilla* Editor = nullptr;
  CompletionList* Proposal = nullptr;

  // The document's file, a full path; empty when the window has none.
  std::string fileName_;
  // The file's encoding and line break, kept for saving; its lines live in the editor.
  Document file_;
  // The file as it was when the window last read or wrote it (its identity, size and
  // modification time); a save replaces the file only while it still has this stamp.
  FileStamp stamp_;
  QFileSystemWatcher* watcher_ = nullptr;
  bool fileCheckPending_ = false;
  bool checkingFile_ = false;

  // Entries of the engine's Words that are already in the completion list.
  std::size_t wordsOffered_ = 0;
  double scale_ = 1.0;
  QWidget* client_ = nullptr;
  QLabel* status_ = nullptr;
  QToolButton* cutShort_ = nullptr;

  // The run that is going, shared with its thread; null between runs.
  std::shared_ptr<RunState> run_;
  std::thread worker_;
  QTimer* progressTimer_ = nullptr;

  // The answers cut short by the last run: the editor's marker handle and what its tooltip says.
  struct CutShortMark {
    int Handle = -1;
    int Number = 0;
    QString Question;
    QString Bound;
  };
  std::vector<CutShortMark> cutShortMarks_;

  friend class TestMainWindow;
  friend class TestEditor;
  friend class MenuBar;
  friend class WindowFixture;
  friend class WindowBench;
};

// Names the application "Mirvak" (organisation, name and the name shown in titles and boxes),
// which is also where its settings are kept. Call once the application object exists.
void SetApplicationNames();

// The main form once it exists.
extern TForm1* Form1;

// The main window: the document editor, the "Run" button and F9, the completion list.
//
// TForm1 builds its components, then FormCreate creates the one engine, the editor with its
// Pascal highlighter and completion list, and last loads the document file, so a file that cannot
// be opened leaves everything else in place. The run command (Button1Click) is the only road into
// the engine; each run is one undoable change of the document. The window saves the document to
// the file it came from, in that file's encoding and line breaks, and asks before it closes with
// unsaved changes.
#pragma once

#include <QMainWindow>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "document/Document.h"
#include "document/RunCommand.h"
#include "engine/Mirvak2.h"

class CompletionList;
class MenuBar;
class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QsciScintilla;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window for the document file `fileName` (relative names are resolved against the
  // working directory) and runs FormCreate. Sets Form1 to the new form.
  explicit TForm1(std::string fileName, QWidget* parent = nullptr);
  ~TForm1() override;

  void FormCreate();
  // The run command, bound to Button1 and to Action1 (F9).
  void Button1Click();
  // Writes the document to its file; on failure says why and keeps the unsaved state.
  bool Save();

  const std::string& FileName() const { return fileName_; }
  // The status bar's text.
  QString StatusText() const;

  QFrame* Panel1 = nullptr;
  QPushButton* Button1 = nullptr;
  QObject* ActionManager1 = nullptr;
  QAction* Action1 = nullptr;
  // The menus, the find bar and the other editor actions.
  MenuBar* Menus = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOut();
  void SetUpEditor();
  void LoadDocumentFile();
  void OfferVocabulary();
  void ShowRunSummary(const RunSummary& summary, std::chrono::nanoseconds elapsed);
  int Scaled(int pixels) const;

  std::unique_ptr<TMirvak2> Engine;
  QsciScintilla* Editor = nullptr;
  CompletionList* Proposal = nullptr;

  std::string fileName_;
  // The file's encoding and line break, kept for saving; its lines live in the editor.
  Document file_;
  // Entries of the engine's Words that are already in the completion list.
  std::size_t wordsOffered_ = 0;
  double scale_ = 1.0;
  QWidget* client_ = nullptr;
  QLabel* status_ = nullptr;

  friend class TestMainWindow;
  friend class TestEditor;
  friend class MenuBar;
  friend class AppBenchmark;
  friend class EditorBenchmark;
};

// The main form once it exists.
extern TForm1* Form1;

// The window's menu bar and every action in it: File, Edit, Run, View and Help, with the usual
// keys of a desktop editor; the find bar under the editor; opening a file dropped on the window.
//
// Each action's tooltip names its key. The file actions work on the window's document and ask
// before they drop unsaved changes. Save As writes through the document layer in the encoding and
// line break the user picks, and the window then belongs to that file. The recent files (the last
// 8 opened, from the command line too, or saved, newest first; a file that is gone drops out), the
// highlighting, line numbers, word wrap and whether the Why panel shows are kept in the settings.
// Dialogs that ask for a file can be replaced by hooks, so a test gives the answer a user would.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "document/TextCodec.h"

class QAction;
class QActionGroup;
class QMenu;

namespace mirvak {

class FindBar;
class MainWindow;

// What Save As asks for: where, in which encoding, with which line break ("\r\n" or "\n").
struct SaveAsChoice {
  QString Path;
  TextEncoding Encoding = TextEncoding::Utf8;
  std::string LineBreak = "\n";
};

// When set, called in place of the Open dialog; an empty answer cancels.
extern std::function<QString()> ChooseFileToOpenHook;
// When set, called in place of the Save As dialog with what it would offer; no answer cancels.
extern std::function<std::optional<SaveAsChoice>(const SaveAsChoice& offered)> ChooseSaveAsHook;

class MenuBar : public QObject {
  Q_OBJECT

 public:
  // Builds the menus on `window`'s menu bar and the find bar under its editor.
  explicit MenuBar(MainWindow& window);

  // Opens the document in `path`, after asking about unsaved changes; false when it does not.
  bool OpenFile(const QString& path);
  bool SaveDocumentAs(const SaveAsChoice& choice);
  // Asks where, in which encoding and with which line break, then saves there; the file joins
  // the recent files.
  bool SaveAs();
  // The recent files, newest first.
  QStringList RecentFiles() const;

  FindBar* Find() const { return findBar_; }
  QMenu* RecentMenu() const { return recentMenu_; }

  QAction* UndoAction = nullptr;
  QAction* RedoAction = nullptr;
  QAction* CutAction = nullptr;
  QAction* CopyAction = nullptr;
  QAction* NewAction = nullptr;
  QAction* BudgetAction = nullptr;
  QAction* OpenAction = nullptr;
  QAction* SaveAction = nullptr;
  QAction* SaveAsAction = nullptr;
  QAction* ReloadAction = nullptr;
  QAction* QuitAction = nullptr;
  QAction* FindAction = nullptr;
  QAction* FindNextAction = nullptr;
  QAction* FindPreviousAction = nullptr;
  QAction* ReplaceAction = nullptr;
  QAction* GoToLineAction = nullptr;
  QAction* CompleteWordAction = nullptr;
  QAction* StopAction = nullptr;
  QAction* NextProblemAction = nullptr;
  QAction* PreviousProblemAction = nullptr;
  QAction* LineNumbersAction = nullptr;
  QAction* WordWrapAction = nullptr;
  QAction* LiveAnswersAction = nullptr;
  QAction* ZoomInAction = nullptr;
  QAction* ZoomOutAction = nullptr;
  QAction* ZoomResetAction = nullptr;
  QAction* WhyPanelAction = nullptr;
  QAction* ProblemsPanelAction = nullptr;
  QAction* MirvakHighlightingAction = nullptr;
  QAction* PascalHighlightingAction = nullptr;
  QAction* LanguageGuideAction = nullptr;
  QAction* ShortcutsAction = nullptr;
  QAction* AboutAction = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* AddAction(QMenu* menu, const QString& text, const QList<QKeySequence>& keys);
  void BuildFileMenu();
  void BuildEditMenu();
  void BuildRunMenu();
  // Asks for the work budget of later runs, again until it is one or the user cancels.
  void AskForBudget();
  void BuildViewMenu();
  void BuildHelpMenu();

  // True when there are no unsaved changes, or the user saved or dropped them.
  bool MayDropChanges();
  // Opens `path` without asking.
  bool OpenChecked(const QString& path);
  bool LoadInto(const QString& path);
  void New();
  void Open();
  bool SaveDocument();
  void Reload();
  void RememberRecent(const QString& path);
  void FillRecentMenu();
  // Greys Undo, Redo, Cut and Copy when they would do nothing.
  void UpdateEditActions();
  void ShareDockWidth();
  void ShowLineNumbers(bool show);
  void UpdateLineNumberWidth();
  void SetHighlighting(bool pascal);
  void ShowLanguageGuide();
  void ShowShortcuts();
  void ShowAbout();
  QString CurrentPath() const;

  MainWindow& window_;
  FindBar* findBar_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QList<QAction*> actions_;  // every action with a key, for the list of keyboard shortcuts
};

}  // namespace mirvak

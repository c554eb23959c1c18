/*
 * Builds the main window's menus, with their shortcuts and tooltips, and carries out the commands
 * behind them. The constructor runs the five builders on an already furnished window and then
 * filters drag events, so a dropped file takes the same path as a recent one: unsaved changes are
 * asked about first, then the file is loaded, then it joins the recent files. Commands that
 * replace the text wait for that question and are refused while a run is going. View choices are
 * restored by checking their actions, whose slots do the work and store the setting again. Signals
 * from the editor, the file and the run keep the enabled states in step.
 */
#include "app/MenuBar.h"

#include <Qsci/qsciglobal.h>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/CompletionList.h"
#include "app/DocumentFile.h"
#include "app/EditorText.h"
#include "app/FindBar.h"
#include "app/GoToLine.h"
#include "app/Highlighting.h"
#include "app/LiveAnswers.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/ProblemsPanel.h"
#include "app/RunController.h"
#include "app/RunMarks.h"
#include "app/WhyPanel.h"
#include "document/Document.h"
#include "document/RunBudget.h"

namespace mirvak {

// When set, Open calls this in place of the file dialog. An empty path counts as a cancelled
// dialog.
std::function<QString()> ChooseFileToOpenHook;
// When set, MenuBar::SaveAs calls this in place of AskSaveAs, with the same offered values. No
// value, or an empty path, means that nothing is written.
std::function<std::optional<SaveAsChoice>(const SaveAsChoice& offered)> ChooseSaveAsHook;

namespace {

// Eight also keeps the numbers that FillRecentMenu puts before the names to one digit, so each can
// be the entry's key.
constexpr int kRecentFiles = 8;
// The keys below are read through QSettings objects made without arguments, which find their store
// by the application's names, so those names must be set before the menus are built. This one
// holds a list of paths, newest first.
const QString kRecentKey = QStringLiteral("File/Recent");
const QString kLineNumbersKey = QStringLiteral("View/LineNumbers");
const QString kWordWrapKey = QStringLiteral("View/WordWrap");
const QString kWhyPanelKey = QStringLiteral("View/WhyPanel");
const QString kLiveAnswersKey = QStringLiteral("View/LiveAnswers");
// A document is plain text; *.mirvak is its own type (text/x-mirvak), *.txt what most are called.
const QString kTextFiles = QStringLiteral("Mirvak documents (*.mirvak *.txt);;All files (*)");

QString PlainText(QString text) {
  text.remove(QLatin1Char('&'));
  text.remove(QStringLiteral("\u2026"));
  return text;
}

// File names are kept as bytes in the file system's encoding on the document side and as QString
// on the Qt side. This and PathText are the two directions, and a path must cross by them, not by
// a plain UTF-8 conversion.
std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// A resource that cannot be opened gives an empty string, so the caller's window comes up without
// text instead of failing.
QString ReadResource(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The Save As dialog: Qt's own file dialog with two more rows, the encoding and the line breaks.
std::optional<SaveAsChoice> AskSaveAs(const SaveAsChoice& offered, QWidget* parent) {
  QFileDialog dialog(parent, QStringLiteral("Save As"), offered.Path, kTextFiles);
  dialog.setObjectName(QStringLiteral("SaveAsDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The rows below go into the dialog's own grid layout, which just Qt's widget dialog has; a
  // native dialog is drawn by the platform and has no place for them.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(offered.Path);
  auto* encoding = new QComboBox(&dialog);
  encoding->addItem(QStringLiteral("UTF-8"));
  encoding->addItem(QStringLiteral("Windows-1252"));
  encoding->setCurrentIndex(offered.Encoding == TextEncoding::Windows1252 ? 1 : 0);
  auto* lineBreak = new QComboBox(&dialog);
  lineBreak->addItem(QStringLiteral("LF (Linux, macOS)"));
  lineBreak->addItem(QStringLiteral("CR LF (Windows)"));
  // A box has two choices, so a line break other than CR LF shows as LF, just as an encoding other
  // than Windows-1252 shows as UTF-8.
  lineBreak->setCurrentIndex(offered.LineBreak == "\r\n" ? 1 : 0);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    // The row count is read once, before anything is added, because it grows with each row. With 4
    // rows there, the encoding goes to row 4 and the line breaks to row 5, below what Qt laid out.
    const int row = grid->rowCount();
    // Each label's key leads to its box.
    auto* encodingLabel = new QLabel(QStringLiteral("&Encoding:"), &dialog);
    encodingLabel->setBuddy(encoding);
    auto* lineBreakLabel = new QLabel(QStringLiteral("&Line breaks:"), &dialog);
    lineBreakLabel->setBuddy(lineBreak);
    grid->addWidget(encodingLabel, row, 0);
    grid->addWidget(encoding, row, 1);
    grid->addWidget(lineBreakLabel, row + 1, 0);
    grid->addWidget(lineBreak, row + 1, 1);
  }
  // Cancelling returns no value, which callers must keep apart from a choice. The boxes are read
  // after this point, while the dialog that owns them still exists.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  SaveAsChoice choice;
  choice.Path = dialog.selectedFiles().first();
  choice.Encoding = encoding->currentIndex() == 1 ? TextEncoding::Windows1252 : TextEncoding::Utf8;
  choice.LineBreak = lineBreak->currentIndex() == 1 ? "\r\n" : "\n";
  return choice;
}

// Gives the first local file among the dragged URLs: of a web link and two files, the first file.
// Further files are ignored, and no URLs, or web links alone, give an empty string, by which the
// event filter leaves the drag to the editor.
QString LocalFileOf(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

// Shows a window that does not block the editor, one for each object name. Closing hides the
// dialog without deleting it, so the next call finds it again among the parent's direct children.
// The markdown is set when the dialog is made; a later call with other text brings back the first
// text.
void ShowTextWindow(QWidget* parent, const QString& objectName, const QString& title,
                    const QString& markdown) {
  auto* window = parent->findChild<QDialog*>(objectName, Qt::FindDirectChildrenOnly);
  if (window == nullptr) {
    window = new QDialog(parent);
    window->setObjectName(objectName);
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window);
    auto* browser = new QTextBrowser(window);
    browser->setOpenExternalLinks(true);
    browser->setMarkdown(markdown);
    layout->addWidget(browser);
    auto* close = new QPushButton(QStringLiteral("Close"), window);
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The size is taken from the parent when the dialog is made: a parent of 1200 by 800 gives 800
    // by 640. After that the user's own size stays.
    window->resize(parent->width() * 2 / 3, parent->height() * 4 / 5);
  }
  // For a dialog that is already open behind the main window, show changes nothing; raising and
  // activating bring it to the front.
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

// The window's editor, editor panel, run button and action, toolbar, file, panels and live answers
// must exist before this runs, since the builders connect to them or restore settings through
// them. The window is the parent object, so it deletes this one.
MenuBar::MenuBar(MainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("MenuBar"));
  findBar_ = new FindBar(*window_.Editor, window_.EditorPanel);
  window_.EditorPanel->layout()->addWidget(findBar_);

  BuildFileMenu();
  BuildEditMenu();
  BuildRunMenu();
  BuildViewMenu();
  BuildHelpMenu();

  window_.RunButton->setToolTip(QStringLiteral("Run (F9)"));
  // The file the window was started on is one of the files opened.
  if (!CurrentPath().isEmpty()) RememberRecent(CurrentPath());
  window_.setAcceptDrops(true);
  // A drag over the text goes to the editor's viewport, not to the window, so a filter on the
  // window alone would miss it and the editor would handle the dropped file as its own.
  window_.installEventFilter(this);
  window_.Editor->installEventFilter(this);
  window_.Editor->viewport()->installEventFilter(this);
}

// Makes an action owned by the window and puts it in the menu. The first key goes into the
// tooltip: on Linux the Redo action reads "Redo (Ctrl+Shift+Z)" though Ctrl+Y works too. An action
// with keys also joins actions_, from which ShowShortcuts makes its table, so the order of the
// builders is the order of its rows.
QAction* MenuBar::AddAction(QMenu* menu, const QString& text, const QList<QKeySequence>& keys) {
  auto* action = new QAction(text, &window_);
  if (!keys.isEmpty()) {
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(QStringLiteral("%1 (%2)").arg(
        PlainText(text), keys.first().toString(QKeySequence::NativeText)));
    actions_.append(action);
  } else {
    action->setToolTip(PlainText(text));
  }
  menu->addAction(action);
  // Being on the window as well as in the menu, the action answers its shortcut even where the
  // menu itself is not shown.
  window_.addAction(action);
  return action;
}

void MenuBar::BuildFileMenu() {
  QMenu* menu = window_.menuBar()->addMenu(QStringLiteral("&File"));
  menu->setToolTipsVisible(true);
  NewAction = AddAction(menu, QStringLiteral("&New"), {QKeySequence::New});
  OpenAction = AddAction(menu, QStringLiteral("&Open\u2026"), {QKeySequence::Open});
  recentMenu_ = menu->addMenu(QStringLiteral("Open &Recent"));
  recentMenu_->setObjectName(QStringLiteral("RecentMenu"));
  recentMenu_->setToolTipsVisible(true);
  // Filled anew on each opening, because files may have been deleted and other documents opened
  // since. The call below gives the menu its entries before that first signal comes.
  connect(recentMenu_, &QMenu::aboutToShow, this, &MenuBar::FillRecentMenu);
  FillRecentMenu();
  menu->addSeparator();
  SaveAction = AddAction(menu, QStringLiteral("&Save"), {QKeySequence::Save});
  SaveAsAction = AddAction(menu, QStringLiteral("Save &As\u2026"),
                           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
  ReloadAction = AddAction(menu, QStringLiteral("Re&load"), {});
  menu->addSeparator();
  QuitAction = AddAction(menu, QStringLiteral("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});

  connect(NewAction, &QAction::triggered, this, &MenuBar::New);
  connect(OpenAction, &QAction::triggered, this, &MenuBar::Open);
  connect(SaveAction, &QAction::triggered, this, [this] { SaveDocument(); });
  connect(SaveAsAction, &QAction::triggered, this, [this] { SaveAs(); });
  connect(ReloadAction, &QAction::triggered, this, &MenuBar::Reload);
  // Quit closes the window like its close button, so the close event can still ask about unsaved
  // changes or cancel a run.
  connect(QuitAction, &QAction::triggered, &window_, &QWidget::close);
}

void MenuBar::BuildEditMenu() {
  QsciScintilla* editor = window_.Editor;
  QMenu* menu = window_.menuBar()->addMenu(QStringLiteral("&Edit"));
  menu->setToolTipsVisible(true);
  UndoAction = AddAction(menu, QStringLiteral("&Undo"), {QKeySequence::Undo});
  RedoAction = AddAction(
      menu, QStringLiteral("&Redo"),
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  menu->addSeparator();
  CutAction = AddAction(menu, QStringLiteral("Cu&t"), {QKeySequence::Cut});
  CopyAction = AddAction(menu, QStringLiteral("&Copy"), {QKeySequence::Copy});
  QAction* paste = AddAction(menu, QStringLiteral("&Paste"), {QKeySequence::Paste});
  QAction* selectAll = AddAction(menu, QStringLiteral("Select &All"), {QKeySequence::SelectAll});
  menu->addSeparator();
  FindAction = AddAction(menu, QStringLiteral("&Find\u2026"), {QKeySequence::Find});
  FindNextAction = AddAction(menu, QStringLiteral("Find &Next"), {QKeySequence(Qt::Key_F3)});
  FindPreviousAction =
      AddAction(menu, QStringLiteral("Find Pre&vious"), {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
  ReplaceAction =
      AddAction(menu, QStringLiteral("R&eplace\u2026"), {QKeySequence(Qt::CTRL | Qt::Key_H)});
  GoToLineAction =
      AddAction(menu, QStringLiteral("&Go to Line\u2026"), {QKeySequence(Qt::CTRL | Qt::Key_G)});
  menu->addSeparator();
  CompleteWordAction =
      AddAction(menu, QStringLiteral("Complete &Word"), {QKeySequence(Qt::CTRL | Qt::Key_Space)});

  connect(UndoAction, &QAction::triggered, editor, &QsciScintilla::undo);
  connect(RedoAction, &QAction::triggered, editor, &QsciScintilla::redo);
  connect(CutAction, &QAction::triggered, editor, &QsciScintilla::cut);
  connect(CopyAction, &QAction::triggered, editor, &QsciScintilla::copy);
  // The actions that would do nothing are greyed: each change of the text, the selection, the
  // saved state (an opened file has nothing to undo) or the run (which locks the text) says so.
  connect(editor, &QsciScintilla::textChanged, this, &MenuBar::UpdateEditActions);
  connect(editor, &QsciScintilla::selectionChanged, this, &MenuBar::UpdateEditActions);
  connect(window_.File, &DocumentFile::ModifiedChanged, this, &MenuBar::UpdateEditActions);
  // UpdateEditActions reads the editor's read-only state at the moment it is called, and Qt calls
  // slots in the order they were connected. The window must therefore have connected its own run
  // slot before these two, or Undo and Cut would be set from the state before the run.
  connect(window_.RunAction, &QAction::triggered, this, &MenuBar::UpdateEditActions);
  connect(window_.RunButton, &QPushButton::clicked, this, &MenuBar::UpdateEditActions);
  connect(&window_, &MainWindow::RunFinished, this, &MenuBar::UpdateEditActions);
  connect(menu, &QMenu::aboutToShow, this, &MenuBar::UpdateEditActions);
  // No signal has come yet, so the first state is set here. Undo, Redo, Cut and Copy must have
  // been made by now, as the slot uses them without a check.
  UpdateEditActions();
  connect(paste, &QAction::triggered, editor, &QsciScintilla::paste);
  // The lambda is needed: selectAll takes a bool, and a direct connection would hand it the
  // action's unchecked state, false, which clears the selection.
  connect(selectAll, &QAction::triggered, editor, [editor] { editor->selectAll(true); });
  connect(FindAction, &QAction::triggered, this, [this] { findBar_->Open(false); });
  connect(ReplaceAction, &QAction::triggered, this, [this] { findBar_->Open(true); });
  connect(FindNextAction, &QAction::triggered, this, [this] {
    // F3 works with the bar closed: it is opened first, so that the search text can be seen and
    // typed. Open(false) is what Find uses and Open(true) what Replace uses.
    if (findBar_->isHidden()) findBar_->Open(false);
    findBar_->FindNext();
  });
  connect(FindPreviousAction, &QAction::triggered, this, [this] {
    if (findBar_->isHidden()) findBar_->Open(false);
    findBar_->FindPrevious();
  });
  connect(GoToLineAction, &QAction::triggered, this,
          [this] { AskAndGoToLine(*window_.Editor, &window_); });
  connect(CompleteWordAction, &QAction::triggered, this, [this] {
    // The command may come while the keyboard is in the find bar or a panel; it goes to the text
    // first, so that typing reaches the word being completed.
    window_.Editor->setFocus();
    window_.Completions->Activate();
  });
}

void MenuBar::BuildRunMenu() {
  QMenu* menu = window_.menuBar()->addMenu(QStringLiteral("&Run"));
  menu->setToolTipsVisible(true);
  // The run command's own action, F9, is the menu's Run.
  window_.RunAction->setText(QStringLiteral("&Run"));
  window_.RunAction->setToolTip(QStringLiteral("Run (F9)"));
  menu->addAction(window_.RunAction);
  // The window made this action, not AddAction, so it is added to the shortcut table by hand;
  // without this F9 would be left out.
  actions_.append(window_.RunAction);
  StopAction = AddAction(menu, QStringLiteral("&Stop"), {QKeySequence(Qt::Key_Escape)});
  // A disabled action does not take its shortcut, so while no run is going Escape stays free for
  // the find bar and the completion list, which close on it.
  StopAction->setEnabled(false);
  connect(StopAction, &QAction::triggered, &window_, &MainWindow::StopRun);
  menu->addSeparator();
  NextProblemAction = AddAction(menu, QStringLiteral("Next &Problem"), {QKeySequence(Qt::Key_F8)});
  PreviousProblemAction =
      AddAction(menu, QStringLiteral("Previous Pro&blem"), {QKeySequence(Qt::SHIFT | Qt::Key_F8)});
  connect(NextProblemAction, &QAction::triggered, this, [this] { window_.GoToProblem(1); });
  connect(PreviousProblemAction, &QAction::triggered, this, [this] { window_.GoToProblem(-1); });
  menu->addSeparator();
  BudgetAction = AddAction(menu, QStringLiteral("Work B&udget..."), {});
  connect(BudgetAction, &QAction::triggered, this, &MenuBar::AskForBudget);
  // Stop can be chosen while a run is going: the run starts on F9 or the button, and says when
  // it has finished.
  const auto followRun = [this] {
    // One slot serves start, stop and end, since it asks for the state instead of keeping one. The
    // window must already count as not running when it emits RunFinished, or Stop would stay
    // enabled and keep Escape.
    StopAction->setEnabled(window_.IsRunning());
    window_.RunButton->setToolTip(window_.IsRunning() ? QStringLiteral("Stop (Escape)")
                                                      : QStringLiteral("Run (F9)"));
  };
  connect(window_.RunAction, &QAction::triggered, this, followRun);
  connect(window_.RunButton, &QPushButton::clicked, this, followRun);
  connect(&window_, &MainWindow::RunFinished, this, followRun);
}

// Asks until the text can be read as a budget or the user cancels, which leaves the budget as it
// was.
void MenuBar::AskForBudget() {
  const QString label =
      QStringLiteral(
          "The work that the searches of one run may do in all, in steps. Once it is spent, the "
          "questions not yet searched are answered maybe.\nA whole number, optionally followed by "
          "k, M or G (thousands, millions, billions); 0 for no budget. The default is %1.")
          .arg(QString::fromStdString(RunBudgetText(kDefaultRunBudget)));
  QString value = QString::fromStdString(RunBudgetText(RunController::Budget()));
  for (;;) {
    const std::optional<QString> given = AskText(label, value, &window_);
    if (!given) return;
    // Spaces around the text do not matter: " 20k " is read as "20k". Zero is a valid answer, so
    // the test below is whether there is a value, not whether it is non-zero.
    const std::optional<std::uint64_t> budget = ParseRunBudget(given->trimmed().toStdString());
    if (budget) {
      RunController::SetBudget(*budget);
      // The live answers get the same number as the run command, so both work to one budget.
      window_.Live->SetBudget(*budget);
      return;
    }
    ShowFailure(QStringLiteral("\"%1\" is not a work budget: write a whole number, optionally "
                               "followed by k, M or G, or 0 for no budget")
                    .arg(*given)
                    .toStdString(),
                &window_);
    // The question comes back with what was typed, untrimmed, so that a slip can be corrected
    // without typing it all again.
    value = *given;
  }
}

void MenuBar::BuildViewMenu() {
  QsciScintilla* editor = window_.Editor;
  QSettings settings;
  QMenu* menu = window_.menuBar()->addMenu(QStringLiteral("&View"));
  menu->setToolTipsVisible(true);
  LineNumbersAction = AddAction(menu, QStringLiteral("&Line Numbers"), {});
  LineNumbersAction->setCheckable(true);
  WordWrapAction = AddAction(menu, QStringLiteral("&Word Wrap"), {});
  WordWrapAction->setCheckable(true);
  LiveAnswersAction = AddAction(menu, QStringLiteral("Li&ve Answers"), {});
  LiveAnswersAction->setCheckable(true);
  LiveAnswersAction->setToolTip(
      QStringLiteral("Each question's answer beside it, updated as you type; F9 writes them"));
  menu->addSeparator();
  // On many keyboards plus is Shift with the equals key; Ctrl and equals spares the user the
  // Shift.
  ZoomInAction = AddAction(menu, QStringLiteral("Zoom &In"),
                           {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence::ZoomIn});
  ZoomOutAction =
      AddAction(menu, QStringLiteral("Zoom &Out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  ZoomResetAction =
      AddAction(menu, QStringLiteral("&Reset Zoom"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
  menu->addSeparator();
  WhyPanelAction =
      AddAction(menu, QStringLiteral("Wh&y Panel"), {QKeySequence(Qt::CTRL | Qt::Key_I)});
  // The same action goes into the menu and, below, onto the toolbar, so the two show one checked
  // state.
  WhyPanelAction->setCheckable(true);
  ProblemsPanelAction = AddAction(menu, QStringLiteral("Pro&blems Panel"), {});
  ProblemsPanelAction->setCheckable(true);
  // The panels that explain a run sit next to the run command.
  window_.RunToolBar->addAction(WhyPanelAction);
  window_.RunToolBar->addAction(ProblemsPanelAction);
  QMenu* highlighting = menu->addMenu(QStringLiteral("&Highlighting"));
  highlighting->setToolTipsVisible(true);
  auto* group = new QActionGroup(this);
  MirvakHighlightingAction = AddAction(highlighting, QStringLiteral("&Mirvak"), {});
  PascalHighlightingAction = AddAction(highlighting, QStringLiteral("&Pascal"), {});
  // The group is exclusive, so checking one of the two unchecks the other and both cannot be on
  // together.
  for (QAction* action : {MirvakHighlightingAction, PascalHighlightingAction}) {
    action->setCheckable(true);
    group->addAction(action);
  }
  (StoredHighlighting() == Highlighting::Pascal ? PascalHighlightingAction
                                                : MirvakHighlightingAction)
      ->setChecked(true);

  connect(LineNumbersAction, &QAction::toggled, this, &MenuBar::ShowLineNumbers);
  connect(WordWrapAction, &QAction::toggled, this, [editor](bool wrap) {
    editor->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    QSettings().setValue(kWordWrapKey, wrap);
  });
  // The editor overloads zoomIn and zoomOut with a step count; the lambdas pick the forms without
  // one. Zoom is counted from the font's own size, so zoomTo(0) resets it.
  connect(ZoomInAction, &QAction::triggered, editor, [editor] { editor->zoomIn(); });
  connect(ZoomOutAction, &QAction::triggered, editor, [editor] { editor->zoomOut(); });
  connect(ZoomResetAction, &QAction::triggered, editor, [editor] { editor->zoomTo(0); });
  // Following one action is enough: whichever is chosen, the Pascal action toggles, to true for
  // Pascal and to false for Mirvak. The stored choice was checked before this connection, so
  // building the menu does not apply or store the highlighting again.
  connect(PascalHighlightingAction, &QAction::toggled, this, &MenuBar::SetHighlighting);
  // The margin's width is a fixed number of pixels, so it has to be worked out again when the line
  // count may have gained a digit, and below when zooming changes the size of the digits.
  connect(editor, &QsciScintilla::linesChanged, this, &MenuBar::UpdateLineNumberWidth);
  connect(editor, &QsciScintilla::SCN_ZOOM, this, &MenuBar::UpdateLineNumberWidth);

  // Showing, hiding and storing happen here alone: the menu, the toolbar, the stored setting and
  // the panel's own close button all work by toggling the action.
  connect(WhyPanelAction, &QAction::toggled, this, [this](bool show) {
    window_.Why->setVisible(show);
    if (show) window_.Why->raise();
    // A panel's list would take every spare line of the window; the editor keeps them.
    if (show) window_.resizeDocks({window_.Why}, {window_.Why->sizeHint().height()}, Qt::Vertical);
    if (show) ShareDockWidth();
    QSettings().setValue(kWhyPanelKey, show);
  });
  // Unchecking the action brings the slot above into play, which stores the panel as hidden. If
  // the action is already unchecked nothing is emitted, so the two cannot call each other without
  // end.
  connect(window_.Why, &WhyPanel::Closed, this, [this] { WhyPanelAction->setChecked(false); });
  // Works like the Why panel's slot, except that the state is not stored: the action starts
  // unchecked each time the menus are built.
  connect(ProblemsPanelAction, &QAction::toggled, this, [this](bool show) {
    window_.Problems->setVisible(show);
    if (show) {
      window_.Problems->raise();
      window_.resizeDocks({window_.Problems}, {window_.Problems->sizeHint().height()},
                          Qt::Vertical);
      ShareDockWidth();
    }
  });
  connect(window_.Problems, &ProblemsPanel::Closed, this,
          [this] { ProblemsPanelAction->setChecked(false); });

  // The settings are applied by checking the actions, so the slots must be connected first. A new
  // action is unchecked and toggled comes just on a change: a stored true runs the slot, a stored
  // false does not.
  LineNumbersAction->setChecked(settings.value(kLineNumbersKey, true).toBool());
  WhyPanelAction->setChecked(settings.value(kWhyPanelKey, false).toBool());
  // Called directly for the case of a stored false, where checking changed nothing and the margin
  // would keep the editor's own default width.
  ShowLineNumbers(LineNumbersAction->isChecked());
  WordWrapAction->setChecked(settings.value(kWordWrapKey, false).toBool());
  connect(LiveAnswersAction, &QAction::toggled, this, [this](bool on) {
    window_.Live->SetEnabled(on);
    QSettings().setValue(kLiveAnswersKey, on);
  });
  // Live answers are on when nothing is stored. The connection above has to come first, or the
  // action would be checked while the answers had not been told.
  LiveAnswersAction->setChecked(settings.value(kLiveAnswersKey, true).toBool());
}

void MenuBar::BuildHelpMenu() {
  QMenu* menu = window_.menuBar()->addMenu(QStringLiteral("&Help"));
  menu->setToolTipsVisible(true);
  LanguageGuideAction =
      AddAction(menu, QStringLiteral("&Writing a knowledge base"), {QKeySequence::HelpContents});
  ShortcutsAction = AddAction(menu, QStringLiteral("&Keyboard Shortcuts"), {});
  menu->addSeparator();
  AboutAction = AddAction(menu, QStringLiteral("&About Mirvak"), {});
  connect(LanguageGuideAction, &QAction::triggered, this, &MenuBar::ShowLanguageGuide);
  connect(ShortcutsAction, &QAction::triggered, this, &MenuBar::ShowShortcuts);
  connect(AboutAction, &QAction::triggered, this, &MenuBar::ShowAbout);
}

// Needs both panels on screen. A panel also counts as not visible while the window itself is not
// shown yet, so a call during building changes nothing.
void MenuBar::ShareDockWidth() {
  // Side by side below the editor, the Why panel and the Problems panel each get half the width;
  // otherwise the list of the one shown first would leave the other a sliver.
  if (!window_.Why->isVisible() || !window_.Problems->isVisible()) return;
  // What matters is that the two numbers are equal: a width of 1001 asks for 500 each, and the
  // layout shares out what is left.
  const int half = window_.width() / 2;
  window_.resizeDocks({window_.Why, window_.Problems}, {half, half}, Qt::Horizontal);
}

// An untitled document gives an empty string, which callers test before they use the path.
QString MenuBar::CurrentPath() const {
  const std::string fileName = window_.FileName();
  return fileName.empty() ? QString() : PathText(fileName);
}

// True means that the caller may replace the text. Choosing Save gives the result of saving, so a
// failed write, or no file name given, keeps the document open with its changes. A value outside
// the three choices counts as Cancel.
bool MenuBar::MayDropChanges() {
  if (!window_.IsModified()) return true;
  switch (AskToSave(window_.DocumentName(), &window_)) {
    case SaveChoice::Save:
      return SaveDocument();
    case SaveChoice::Discard:
      return true;
    case SaveChoice::Cancel:
      return false;
  }
  return false;
}

bool MenuBar::LoadInto(const QString& path) {
  // An open completion list belongs to the text that is about to go, so it closes before the load.
  // The marks of the last run go after it, and only if it worked: a file that cannot be opened
  // leaves the old document with its marks.
  window_.Completions->Close();
  if (!window_.File->Open(FullPath(PathBytes(path)))) return false;
  window_.Marks->Drop(false);
  return true;
}

// The road for recent and dropped files. Open calls OpenChecked itself, because it has asked about
// changes before showing its dialog and would otherwise ask twice.
bool MenuBar::OpenFile(const QString& path) { return MayDropChanges() && OpenChecked(path); }

bool MenuBar::OpenChecked(const QString& path) {
  // During a run the document is the run's.
  if (window_.IsRunning() || !LoadInto(path)) return false;
  // The path is read back from the window after the load, so the list holds the resolved full
  // path, not the text that was passed in.
  RememberRecent(CurrentPath());
  window_.status_->setText(QStringLiteral("Opened \"%1\".").arg(CurrentPath()));
  return true;
}

void MenuBar::New() {
  // The run is tested first, so during one the user is not asked about changes for a command that
  // would then do nothing.
  if (window_.IsRunning() || !MayDropChanges()) return;
  window_.Completions->Close();
  window_.Marks->Drop(false);
  window_.File->New();
  window_.status_->clear();
}

void MenuBar::Open() {
  if (!MayDropChanges()) return;
  // The dialog starts in the folder of the present document, or in the working directory for an
  // untitled one.
  const QString folder =
      CurrentPath().isEmpty() ? QDir::currentPath() : QFileInfo(CurrentPath()).absolutePath();
  const QString path =
      ChooseFileToOpenHook
          ? ChooseFileToOpenHook()
          : QFileDialog::getOpenFileName(&window_, QStringLiteral("Open"), folder, kTextFiles);
  // An empty path is a cancelled dialog. If the user chose to discard changes and then cancels
  // here, the text is still untouched, since nothing is dropped before the load.
  if (!path.isEmpty()) OpenChecked(path);
}

bool MenuBar::SaveDocument() { return window_.Save(); }

bool MenuBar::SaveAs() {
  // Offers the file's present path, encoding and line break; an untitled document is offered as
  // untitled.txt in the working directory.
  SaveAsChoice offered;
  offered.Path = CurrentPath().isEmpty()
                     ? QDir::current().absoluteFilePath(QStringLiteral("untitled.txt"))
                     : CurrentPath();
  offered.Encoding = window_.File->Encoding();
  // The dialog knows two line breaks, so a file with any other, a lone CR for one, is offered LF.
  offered.LineBreak = window_.File->LineBreak() == "\r\n" ? "\r\n" : "\n";
  const std::optional<SaveAsChoice> choice =
      ChooseSaveAsHook ? ChooseSaveAsHook(offered) : AskSaveAs(offered, &window_);
  // False covers a cancelled dialog, an empty path and a failed write alike; MayDropChanges relies
  // on such a result to keep the text when saving is what was asked.
  return choice && !choice->Path.isEmpty() && SaveDocumentAs(*choice);
}

bool MenuBar::SaveDocumentAs(const SaveAsChoice& choice) {
  // The dialog has asked before a file of that name is replaced.
  if (!window_.File->SaveAs(FullPath(PathBytes(choice.Path)), choice.Encoding, choice.LineBreak)) {
    return false;
  }
  // After a successful write the window belongs to the new file, so CurrentPath names that one. A
  // failed write has returned above and leaves the recent files alone.
  RememberRecent(CurrentPath());
  return true;
}

void MenuBar::Reload() {
  // An untitled document has nothing to read again. The question comes last, and if the user
  // chooses Save there, the file is written first and the reload reads that text back.
  if (CurrentPath().isEmpty() || window_.IsRunning() || !MayDropChanges()) return;
  // One undoable step, so the text before the reload can be had back.
  if (window_.File->Reload()) {
    window_.status_->setText(QStringLiteral("Reloaded \"%1\".").arg(CurrentPath()));
  }
}

// While a run has the text locked, the actions that would change it are off, but Copy needs just a
// selection and stays on.
void MenuBar::UpdateEditActions() {
  const QsciScintilla& editor = *window_.Editor;
  const bool writable = !editor.isReadOnly();
  UndoAction->setEnabled(writable && editor.isUndoAvailable());
  RedoAction->setEnabled(writable && editor.isRedoAvailable());
  CopyAction->setEnabled(editor.hasSelectedText());
  CutAction->setEnabled(writable && editor.hasSelectedText());
}

// Filters the list on reading and leaves the store as it is; RememberRecent and FillRecentMenu
// write the shortened list back.
QStringList MenuBar::RecentFiles() const {
  QStringList recent = QSettings().value(kRecentKey).toStringList();
  // A file that is gone is no longer offered.
  recent.removeIf([](const QString& path) { return !QFileInfo::exists(path); });
  return recent;
}

// Puts the path first and drops its older entry: a, b, c with c opened becomes c, a, b. A ninth
// file pushes out the last. Paths are compared as text, so one file reached by two paths takes two
// entries.
void MenuBar::RememberRecent(const QString& path) {
  QStringList recent = RecentFiles();
  recent.removeAll(path);
  recent.prepend(path);
  while (recent.size() > kRecentFiles) recent.removeLast();
  QSettings().setValue(kRecentKey, recent);
}

void MenuBar::FillRecentMenu() {
  // Clearing also deletes the old entries, and their connections go with them, so filling again
  // leaves no second slot behind.
  recentMenu_->clear();
  const QStringList recent = RecentFiles();
  // The list is stored without the files that were missing just now, so one that comes back later
  // is not offered until it is opened again.
  QSettings().setValue(kRecentKey, recent);
  for (int i = 0; i < recent.size(); ++i) {
    const QString path = recent[i];
    // The entry reads "&1 notes.txt", so 1 opens it from the keyboard. The name is filled in last,
    // so a "%1" in a file name is not taken for a place to fill. The full path, which tells files
    // of the same name apart, is the tooltip.
    QAction* action =
        recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
    action->setToolTip(path);
    action->setData(path);
    connect(action, &QAction::triggered, this, [this, path] { OpenFile(path); });
  }
  if (recent.isEmpty()) {
    // A disabled line says that the list is empty, and the return leaves out Clear Menu, which
    // would have nothing to clear.
    recentMenu_->addAction(QStringLiteral("No recent files"))->setEnabled(false);
    return;
  }
  recentMenu_->addSeparator();
  QAction* clear = recentMenu_->addAction(QStringLiteral("&Clear Menu"));
  // Removes just the stored list; the entries go when the menu is filled on its next opening.
  connect(clear, &QAction::triggered, this, [] { QSettings().remove(kRecentKey); });
}

// Called by the action's toggle and once directly while the View menu is built, so it has to give
// the same result when repeated.
void MenuBar::ShowLineNumbers(bool show) {
  QSettings().setValue(kLineNumbersKey, show);
  window_.Editor->setMarginType(0, QsciScintilla::NumberMargin);
  window_.Editor->setMarginLineNumbers(0, show);
  UpdateLineNumberWidth();
}

void MenuBar::UpdateLineNumberWidth() {
  QsciScintilla& editor = *window_.Editor;
  // A width of 0 hides the margin. The null test covers a call before the View menu has made the
  // action.
  if (LineNumbersAction == nullptr || !LineNumbersAction->isChecked()) {
    editor.setMarginWidth(0, 0);
    return;
  }
  // Room for the largest line number and one digit more, at least four digits.
  const int digits = std::max(4, static_cast<int>(QString::number(editor.lines()).size()) + 1);
  // The margin is made as wide as a row of nines: 120 lines give "9999", 12345 lines give six
  // nines. Measured as text, the width follows the zoomed font, and the spare digit keeps it from
  // jumping as soon as the count reaches the next power of ten.
  editor.setMarginWidth(0, QString(digits, QLatin1Char('9')));
}

// Takes the font and paper from the present lexer before ApplyHighlighting changes the
// highlighting, so the switch keeps the editor's look. Without a lexer the editor's own font and
// paper serve.
void MenuBar::SetHighlighting(bool pascal) {
  QsciScintilla& editor = *window_.Editor;
  const Highlighting highlighting = pascal ? Highlighting::Pascal : Highlighting::Mirvak;
  StoreHighlighting(highlighting);
  const QsciLexer* current = editor.lexer();
  const QFont font = current != nullptr ? current->defaultFont() : editor.font();
  const QColor paper = current != nullptr ? current->defaultPaper() : editor.paper();
  ApplyHighlighting(editor, highlighting, font, paper);
}

void MenuBar::ShowLanguageGuide() {
  ShowTextWindow(&window_, QStringLiteral("LanguageGuide"),
                 QStringLiteral("Writing a knowledge base"),
                 ReadResource(QStringLiteral(":/docs/language.md")));
}

// Makes the table from the live actions, so a shortcut changed in a builder shows here by itself.
// Redo gives the row "| Redo | Ctrl+Shift+Z, Ctrl+Y |" on Linux.
void MenuBar::ShowShortcuts() {
  QString markdown = QStringLiteral("| Action | Keys |\n|---|---|\n");
  for (const QAction* action : actions_) {
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts()) {
      keys.append(key.toString(QKeySequence::NativeText));
    }
    markdown += QStringLiteral("| %1 | %2 |\n").arg(PlainText(action->text()), keys.join(", "));
  }
  // These keys are handled by the completion list and the find bar and are not actions, so the
  // table cannot find them. The text has to be changed by hand along with them.
  markdown += QStringLiteral(
      "\nIn the completion list: typing narrows it; Up, Down, Page Up, Page Down, Home and End "
      "move the selection; Enter, Tab, a space, a bracket or a full stop take the word; Escape "
      "closes the list.\n\nIn the find bar: Enter finds the next match, Shift+Enter the previous "
      "one, Escape closes the bar.\n");
  ShowTextWindow(&window_, QStringLiteral("KeyboardShortcuts"),
                 QStringLiteral("Keyboard Shortcuts"), markdown);
}

void MenuBar::ShowAbout() {
  // The Qt version is that of the library loaded at run time; the QScintilla version is that of
  // the headers the program was built with.
  QMessageBox::about(&window_, QStringLiteral("About Mirvak"),
                     QStringLiteral("<p><b>Mirvak %1</b></p><p>A small reasoner over plain "
                                    "English.</p><p>Qt %2<br>QScintilla %3</p>")
                         .arg(QStringLiteral(MIRVAK_VERSION), QString::fromLatin1(qVersion()),
                              QStringLiteral(QSCINTILLA_VERSION_STR)));
}

// Takes just drags that carry a local file. Others fall through to the base class and on to the
// watched widget, so dragging text within the editor still works.
bool MenuBar::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so the one cast fits both cases. Both have to
      // be accepted, or the drop would not be offered.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (LocalFileOf(drag->mimeData()).isEmpty()) break;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = LocalFileOf(drop->mimeData());
      if (path.isEmpty()) break;
      // The drop is accepted before the file is opened, since that may stop to ask about unsaved
      // changes. It counts as handled even if the user then cancels or the file cannot be opened,
      // so the editor does not insert the path as text.
      drop->acceptProposedAction();
      OpenFile(path);
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace mirvak

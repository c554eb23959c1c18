#include "app/MainWindow.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <vector>

#include "app/CompletionList.h"
#include "app/DocumentFile.h"
#include "app/Duration.h"
#include "app/EditorAccessibility.h"
#include "app/EditorMarks.h"
#include "app/EditorText.h"
#include "app/FileFormatButtons.h"
#include "app/Highlighting.h"
#include "app/LiveAnswers.h"
#include "app/MenuBar.h"
#include "app/MessageBox.h"
#include "app/ProblemsPanel.h"
#include "app/RunController.h"
#include "app/RunMarks.h"
#include "app/ShownText.h"
#include "document/RunCommand.h"
#include "document/TextLineList.h"
#include "engine/Explanation.h"

namespace mirvak {

MainWindow* theMainWindow = nullptr;

void SetApplicationNames() {
  QCoreApplication::setOrganizationName(QStringLiteral("Mirvak"));
  QCoreApplication::setApplicationName(QStringLiteral("Mirvak"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Mirvak"));
}

namespace {

// The window's sizes are given in pixels at this many pixels per inch.
constexpr double kDesignDpi = 120.0;
constexpr int kClientWidth = 1059;
constexpr int kClientHeight = 635;
constexpr int kCompletionWidth = 260;
constexpr int kEditorFontPoints = 10;
constexpr int kRightMarginColumn = 80;
constexpr int kTabWidth = 8;
// The caret's line is the paper with one part in this many of the selection colour.
constexpr int kCaretLineShare = 8;
// Room left around the window for the frame the window manager draws, so that a window of the
// largest size still shows whole.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 48;

// How long the mouse rests over the text before its tooltip shows.
constexpr int kDwellMilliseconds = 500;
// The steps of a chain that a tooltip shows, and the length of its rows.
constexpr std::size_t kTipSteps = 8;
constexpr qsizetype kTipRowLength = 160;

constexpr int kSymbolMargin = 1;
constexpr int kSymbolMarginWidth = 14;

const char* const kGeometryKey = "window/geometry";

const char* const kLockedNote =
    "The document is locked while the run answers it: wait for the answers, or press Escape to "
    "stop the run.";
// How long the note stays in the status bar after a key the locked editor did not take.
constexpr int kLockedNoteMilliseconds = 5000;

// Whether `key` would change the text of an editor that took it: a character, or a key that
// deletes or breaks a line.
bool EditsText(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return true;
    default:
      break;
  }
  const Qt::KeyboardModifiers modifiers =
      key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  return modifiers == Qt::NoModifier && !key.text().isEmpty() && key.text().front().isPrint();
}

}  // namespace

MainWindow::MainWindow(std::string fileName, QWidget* parent) : QMainWindow(parent) {
  theMainWindow = this;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    scale_ = screen->logicalDotsPerInch() / kDesignDpi;
  }

  // The window speaks in the system's user-interface font at its normal size, which it has from
  // the application; only the editor has a font of its own.
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  // Docked panels take their own height; the editor's area grows with the window.
  client_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setCentralWidget(client_);

  EditorPanel = new QFrame(client_);
  EditorPanel->setObjectName(QStringLiteral("EditorPanel"));
  EditorPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* panelLayout = new QVBoxLayout(EditorPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);

  // The run command and the panels that explain a run sit together on the toolbar above the text.
  RunToolBar = new QToolBar(QStringLiteral("Run"), this);
  RunToolBar->setObjectName(QStringLiteral("RunToolBar"));
  RunToolBar->setMovable(false);
  RunToolBar->setFloatable(false);
  RunToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  addToolBar(Qt::TopToolBarArea, RunToolBar);

  RunButton = new QPushButton(QStringLiteral("Run"), RunToolBar);
  RunButton->setObjectName(QStringLiteral("RunButton"));
  RunToolBar->addWidget(RunButton);
  // A click leaves the keyboard with the editor, and a space typed there never runs.
  RunButton->setFocusPolicy(Qt::NoFocus);
  connect(RunButton, &QPushButton::clicked, this, [this] { StartOrStopRun(); });

  RunActions = new QObject(this);
  RunActions->setObjectName(QStringLiteral("RunActions"));
  RunAction = new QAction(QStringLiteral("RunAction"), RunActions);
  RunAction->setObjectName(QStringLiteral("RunAction"));
  RunAction->setShortcut(QKeySequence(Qt::Key_F9));
  // A window shortcut reaches the main window before the focused editor sees the key.
  RunAction->setShortcutContext(Qt::WindowShortcut);
  addAction(RunAction);
  connect(RunAction, &QAction::triggered, this, [this] { StartOrStopRun(); });

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("StatusText"));
  statusBar()->addWidget(status_, 1);
  // The cut-short note has a place of its own, so other messages do not push it out.
  cutShort_ = new QToolButton(this);
  cutShort_->setObjectName(QStringLiteral("CutShort"));
  cutShort_->setAutoRaise(true);
  cutShort_->setFocusPolicy(Qt::NoFocus);
  cutShort_->setToolTip(
      QStringLiteral("Answered maybe without knowing. Click for the Problems panel (F8 goes to "
                     "the next problem)."));
  cutShort_->hide();
  statusBar()->addPermanentWidget(cutShort_);
  connect(cutShort_, &QToolButton::clicked, this, &MainWindow::ShowProblemsPanel);
  warnings_ = new QToolButton(this);
  warnings_->setObjectName(QStringLiteral("WarningCount"));
  warnings_->setAutoRaise(true);
  warnings_->setFocusPolicy(Qt::NoFocus);
  warnings_->setToolTip(
      QStringLiteral("Sentences the last run read otherwise than they seem to say: each is "
                     "underlined, and hovering over it tells why. Click for the Problems panel "
                     "(F8 goes to the next problem)."));
  warnings_->hide();
  statusBar()->addPermanentWidget(warnings_);
  connect(warnings_, &QToolButton::clicked, this, &MainWindow::ShowProblemsPanel);

  // While a run answers the document, the editor is read-only; the status bar says so for as long
  // as it lasts, and a key that would have changed the text says it again.
  locked_ = new QLabel(QStringLiteral("Locked while answering"), this);
  locked_->setObjectName(QStringLiteral("DocumentLocked"));
  locked_->setToolTip(QString::fromUtf8(kLockedNote));
  locked_->hide();
  statusBar()->addPermanentWidget(locked_);

  client_->installEventFilter(this);
  client_->resize(Scaled(kClientWidth), Scaled(kClientHeight));
  LayOut();

  if (!fileName.empty()) startFile_ = FullPath(fileName);
  UpdateTitle();
  try {
    CreateEditor();
  } catch (...) {
    ShowCurrentFailure();
  }
  if (Editor != nullptr) {
    Why = new WhyPanel(this);
    whyFollower_ = std::make_unique<WhyFollower>(explained_, *Why);
    addDockWidget(Qt::BottomDockWidgetArea, Why);
    Why->hide();
    connect(Why, &WhyPanel::LineChosen, this, &MainWindow::GoToLine);
    connect(Why, &QDockWidget::visibilityChanged, this, [this](bool visible) {
      if (visible) UpdateWhy();
    });
    DropExplanations(
        QStringLiteral("No run yet: run the document (F9), then put the caret on a "
                       "question or an answer to see why it got its answer."));
    Problems = new ProblemsPanel(this);
    addDockWidget(Qt::BottomDockWidgetArea, Problems);
    Problems->hide();
    Marks = new RunMarks(*Editor, *Problems, *cutShort_, *warnings_);
    FollowRuns();
    connect(Marks, &RunMarks::Status, status_, &QLabel::setText);
    connect(Marks, &RunMarks::PanelWanted, this, &MainWindow::ShowProblemsPanel);
    Live = new LiveAnswers(*Editor, this);
    Live->SetBudget(RunController::Budget());
    whyFollower_->SetLive(Live);
    connect(Live, &LiveAnswers::Updated, this, [this] {
      // The note stays while live answers are paused, and goes when they go on.
      if (!Live->PauseNote().isEmpty()) {
        status_->setText(Live->PauseNote());
      } else if (status_->text() == pauseNoteShown_) {
        status_->clear();
      }
      pauseNoteShown_ = Live->PauseNote();
      // The panel looks again at the caret's line, which may hold other answers now.
      whyFollower_->LiveChanged();
      UpdateWhy();
    });
    connect(Live, &LiveAnswers::Explained, this,
            [this](std::size_t question, const QString& plain, const std::vector<WhyRow>& rows) {
              whyFollower_->ShowLiveExplanation(question, plain, rows);
            });
    connect(Editor, &QsciScintilla::textChanged, this, [this] { whyFollower_->LiveChanged(); });
    Menus = new MenuBar(*this);
  }
  // Placed once the menu bar is there, since it takes its height from the window.
  PlaceWindow();
}

MainWindow::~MainWindow() {
  // The live answers' thread goes before the editor whose text it answers.
  delete Live;
  Live = nullptr;
  // The run's thread uses the engine, which goes with the window.
  if (Runs != nullptr) Runs->CancelAndWait();
  // The completion list watches the editor, so it goes first.
  delete Completions;
  Completions = nullptr;
  if (theMainWindow == this) theMainWindow = nullptr;
}

int MainWindow::Scaled(int pixels) const { return static_cast<int>(std::lround(pixels * scale_)); }

QString MainWindow::StatusText() const { return status_->text(); }

QString MainWindow::CutShortText() const {
  return cutShort_->isHidden() ? QString() : cutShort_->text();
}

QString MainWindow::WarningsText() const {
  return warnings_->isHidden() ? QString() : warnings_->text();
}

void MainWindow::PlaceWindow() {
  const QSize designed(Scaled(kClientWidth),
                       Scaled(kClientHeight) + menuBar()->sizeHint().height() +
                           RunToolBar->sizeHint().height() + statusBar()->sizeHint().height());
  const QSettings settings;
  const QByteArray saved = settings.value(QLatin1String(kGeometryKey)).toByteArray();
  if (saved.isEmpty() || !restoreGeometry(saved)) resize(designed);
  // Never larger than the screen can show; where it goes is the window manager's choice, or
  // where the user left it last time.
  if (const QScreen* shown = screen()) {
    const QSize available = shown->availableGeometry().size() -
                            QSize(Scaled(kFrameAllowanceWidth), Scaled(kFrameAllowanceHeight));
    resize(size().boundedTo(available.expandedTo(QSize(1, 1))));
  }
}

void MainWindow::CreateEditor() {
  Engine = std::make_unique<Reasoner>();

  Editor = new QsciScintilla(EditorPanel);
  Editor->setObjectName(QStringLiteral("Editor"));
  EditorPanel->layout()->addWidget(Editor);
  // Tab moves the focus on from the editor, and Escape stops a run; the window sees the keys first.
  Editor->installEventFilter(this);
  Editor->viewport()->installEventFilter(this);

  SetUpEditor();

  Completions = new CompletionList(*Editor, this, Scaled(kCompletionWidth));
  // The words of the last run join the list when its check ends; asked for sooner, they come now.
  Completions->BeforeActivate = [this] { FinishCheck(); };
  // An explanation is worked out from the engine once the run's check has ended.
  explained_.BeforeExplain = [this] { FinishCheck(); };

  Editor->setFocus();

  LoadDocumentFile();
}

void MainWindow::SetUpEditor() {
  ReportToAssistiveTechnologyOnlyWhileListening(*Editor);
  Editor->setUtf8(true);
  Editor->setEolMode(QsciScintilla::EolUnix);

  // The system's own fixed-width font, at the editor's size.
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(kEditorFontPoints);
  // The text sits on the theme's paper for text, apart from the window's own ground.
  const QColor paper = palette().color(QPalette::Base);

  ApplyHighlighting(*Editor, StoredHighlighting(), font, paper);

  // The caret's line stands out from the paper by a touch of the theme's selection colour.
  const QColor selection = palette().color(QPalette::Highlight);
  Editor->setCaretLineVisible(true);
  Editor->setCaretLineBackgroundColor(
      QColor((paper.red() * (kCaretLineShare - 1) + selection.red()) / kCaretLineShare,
             (paper.green() * (kCaretLineShare - 1) + selection.green()) / kCaretLineShare,
             (paper.blue() * (kCaretLineShare - 1) + selection.blue()) / kCaretLineShare));

  // Scroll bars come only when the text needs them: the horizontal one when a line is wider than
  // the view, which the editor works out from the lines it has drawn.
  Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1UL);
  Editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);
  Editor->setEdgeMode(QsciScintilla::EdgeLine);
  Editor->setEdgeColumn(kRightMarginColumn);
  Editor->setTabWidth(kTabWidth);
  Editor->setOverwriteMode(false);

  // A cut-short answer: an orange triangle in the margin and its line on a light orange ground.
  Editor->setMarginType(kSymbolMargin, QsciScintilla::SymbolMargin);
  Editor->setMarginWidth(kSymbolMargin, Scaled(kSymbolMarginWidth));
  Editor->setMarginMarkerMask(kSymbolMargin, 1 << kCutShortSymbol);
  Editor->markerDefine(QsciScintilla::RightTriangle, kCutShortSymbol);
  Editor->setMarkerBackgroundColor(QColor(0xD9, 0x5F, 0x0E), kCutShortSymbol);
  Editor->setMarkerForegroundColor(QColor(0x8C, 0x3B, 0x05), kCutShortSymbol);
  Editor->markerDefine(QsciScintilla::Background, kCutShortLine);
  Editor->setMarkerBackgroundColor(QColor(0xFF, 0xE2, 0xB8), kCutShortLine);
  Editor->markerDefine(QsciScintilla::Invisible, kProblemLine);

  // A warning: a red squiggle under its sentence.
  Editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE,
                        static_cast<unsigned long>(kWarningIndicator),
                        static_cast<long>(QsciScintillaBase::INDIC_SQUIGGLE));
  Editor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE,
                        static_cast<unsigned long>(kWarningIndicator), QColor(0xD0, 0x20, 0x20));
  Editor->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME,
                        static_cast<unsigned long>(kDwellMilliseconds));
  connect(Editor, &QsciScintillaBase::SCN_DWELLSTART, this, &MainWindow::ShowEditorTip);
  connect(Editor, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });

  File = new DocumentFile(*Editor, *this);
  File->Busy = [this] { return IsRunning(); };
  File->AskSaveAs = [this] { return SaveAs(); };
  connect(File, &DocumentFile::ModifiedChanged, this, &MainWindow::UpdateModified);
  connect(File, &DocumentFile::NameChanged, this, &MainWindow::UpdateTitle);
  connect(File, &DocumentFile::Status, status_, &QLabel::setText);
  connect(File, &DocumentFile::FileChecked, this, &MainWindow::FileChecked);
  Format = new FileFormatButtons(*File, *statusBar());
  connect(Editor, &QsciScintilla::cursorPositionChanged, this, [this] { UpdateWhy(); });
  // Any edit may move or change what the last run read, so its explanations no longer hold. (A run
  // writes its answers while it explains nothing yet.) The editor tells of an edit before it makes
  // it whatever else it reports, and at once, where its change signal may wait for the next
  // redraw.
  connect(Editor, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int, int type, const char*, int, int, int, int, int, int, int) {
            constexpr int kEdits =
                QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;
            if ((type & kEdits) == 0) return;
            // The warnings of a check still going are about the text before this edit; they go
            // on it while it is still that text, and then move with the edit as any squiggle.
            FinishCheck();
            if (!explained_.Explains()) return;
            DropExplanations(
                QStringLiteral("The text has changed since the last run: run it again (F9) "
                               "to see why each question gets its answer."));
          });
}

void MainWindow::UpdateTitle() {
  setWindowTitle(QStringLiteral("%1[*] \u2014 Mirvak").arg(QFileInfo(DocumentName()).fileName()));
}

std::string MainWindow::FileName() const {
  return File != nullptr ? File->FileName() : std::string();
}

QString MainWindow::DocumentName() const {
  return File != nullptr ? File->DocumentName() : QStringLiteral("Untitled");
}

bool MainWindow::IsModified() const { return File != nullptr && File->IsModified(); }

void MainWindow::UpdateModified() { setWindowModified(IsModified()); }

void MainWindow::LoadDocumentFile() {
  if (startFile_.empty()) {
    // A first start from the desktop: nothing to load, and the one thing a new user needs to know.
    status_->setText(QStringLiteral(
        "Write \u201Ccats are animals.\u201D and ask \u201Care cats animals?\u201D, then "
        "press F9. Examples: Help \u25B8 Writing a knowledge base."));
    return;
  }
  // A file that cannot be read leaves the window without one: it never writes over that file.
  File->Open(startFile_);
}

void MainWindow::StartOrStopRun() {
  if (IsRunning()) {
    StopRun();
    return;
  }
  try {
    if (MayDeleteLinesBelowMarker()) StartRun();
  } catch (...) {
    ShowCurrentFailure(this);
  }
}

bool MainWindow::MayDeleteLinesBelowMarker() {
  const TextLineList lines = EditorLines(*Editor);
  const int marker = FindAnswersMarker(lines);
  if (marker < 0) return true;
  // From the marker on, the check finds just the lines that are no answers: no sentence of the
  // document is read above a marker that stands first.
  const std::vector<DocumentWarning> doomed = CheckDocument(lines.TextFromLine(marker));
  if (doomed.empty()) return true;
  QString text =
      QStringLiteral("The run deletes %1 below the answers marker that %2 not answers:\n")
          .arg(CountOf(doomed.size(), "line", "lines"),
               QLatin1String(doomed.size() == 1 ? "is" : "are"));
  constexpr std::size_t kLinesNamed = 10;
  for (std::size_t i = 0; i < doomed.size() && i < kLinesNamed; ++i) {
    text += QStringLiteral("Line %1: %2.\n")
                .arg(doomed[i].Line + marker)
                .arg(FromUtf8(doomed[i].Message));
  }
  if (doomed.size() > kLinesNamed) {
    text += QStringLiteral("\u2026 and %1.\n")
                .arg(CountOf(doomed.size() - kLinesNamed, "other", "others"));
  }
  text += doomed.size() == 1 ? QStringLiteral("Run anyway? Undo brings it back.")
                             : QStringLiteral("Run anyway? Undo brings them back.");
  return AskChoice(text, {QStringLiteral("Run"), QStringLiteral("Cancel")}, this) == 0;
}

void MainWindow::StartRun() {
  Completions->Close();
  Runs->Start();
  focusBeforeRun_ = QApplication::focusWidget();
  // The run changes the engine's state, which the explanations are worked out from and view.
  DropExplanations(QStringLiteral("A run is going\u2026"));
  RunButton->setText(QStringLiteral("Stop"));
  status_->setText(QStringLiteral("Reading the document\u2026"));
  locked_->show();
}

void MainWindow::StopRun() {
  if (!IsRunning()) return;
  Runs->Stop();
  status_->setText(QStringLiteral("Stopping the run\u2026"));
}

bool MainWindow::IsRunning() const { return Runs != nullptr && Runs->IsRunning(); }

bool MainWindow::IsChecking() const { return Runs != nullptr && Runs->IsChecking(); }

void MainWindow::FinishCheck() {
  if (Runs != nullptr) Runs->FinishCheck();
}

void MainWindow::FollowRuns() {
  Runs = new RunController(*Editor, *Engine, *Marks, this);
  connect(Runs, &RunController::Progress, status_, &QLabel::setText);
  Runs->Answered = [this](RunSummary& summary, std::chrono::nanoseconds elapsed) {
    ShowCutShortAnswers(*Editor, summary);
    status_->setText(QStringLiteral("Read %1 and %2 in %3.")
                         .arg(CountOf(summary.Statements, "statement", "statements"),
                              CountOf(summary.Questions, "question", "questions"),
                              DurationText(elapsed)));
    explained_.SetOutcomes(std::move(summary.Outcomes));
  };
  Runs->Stopped = [this] {
    status_->setText(QStringLiteral("Run stopped."));
    DropExplanations(
        QStringLiteral("The run was stopped: run the document again (F9) to see "
                       "why each question gets its answer."));
  };
  Runs->Failed = [this] {
    DropExplanations(QStringLiteral("The run failed, so there is nothing to explain."));
    status_->clear();
    ShowCurrentFailure(this);
  };
  Runs->Ended = [this] {
    RunButton->setText(QStringLiteral("Run"));
    locked_->hide();
    statusBar()->clearMessage();
    // The user may have started the run from the find bar, and goes on typing there.
    QWidget* focus = focusBeforeRun_.data();
    focusBeforeRun_.clear();
    if (focus != nullptr && focus->isVisible() && focus->window() == this) {
      focus->setFocus();
    } else {
      Editor->setFocus();
    }
    emit RunFinished();
    File->CheckFileLater();
  };
  Runs->Checked = [this](std::string text) {
    // The run's new words join the completion list with its warnings.
    OfferVocabulary();
    explained_.SetExplainer(*Engine, std::move(text));
  };
  Runs->CheckFailed = [this] {
    DropExplanations(QStringLiteral("The check failed, so there is nothing to explain."));
    ShowCurrentFailure(this);
  };
  Runs->CheckEnded = [this] {
    UpdateWhy();
    emit RunChecked();
  };
}

void MainWindow::ShowProblemsPanel() {
  if (Menus != nullptr) {
    Menus->ProblemsPanelAction->setChecked(true);
  } else {
    Problems->show();
  }
  Problems->raise();
}

void MainWindow::GoToProblem(int step) {
  // A check still going has warnings that belong in the list.
  FinishCheck();
  Marks->GoTo(step);
}

QString MainWindow::EditorTipAt(long position) {
  if (position < 0) return {};
  FinishCheck();
  const long line = Editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                          static_cast<unsigned long>(position));
  QStringList parts = Marks->TipsAt(position, line);
  const int answer = explained_.AnswerOnLine(static_cast<int>(line));
  if (answer >= 0) {
    parts.append(ExplanationText(explained_.RowsOf(static_cast<std::size_t>(answer), kTipSteps),
                                 kTipRowLength));
  } else if (const auto [first, last] = explained_.QuestionsOnLine(static_cast<int>(line));
             Live != nullptr && first == last) {
    // A question the last run does not explain: its live answer, and why, once the panel knows.
    const std::vector<LiveAnswers::ShownQuestion> live =
        Live->QuestionsOnLine(static_cast<int>(line));
    if (!live.empty()) {
      parts.append(QStringLiteral("Live answer: %1").arg(LiveAnswers::MarginText(live)));
      if (const QString plain = whyFollower_->LivePlainOn(line); !plain.isEmpty()) {
        parts.append(plain);
      }
    }
  }
  return parts.join(QStringLiteral("\n\n"));
}

void MainWindow::ShowEditorTip(int position, int x, int y) {
  const QString tip = EditorTipAt(position);
  if (tip.isEmpty()) {
    QToolTip::hideText();
    return;
  }
  QToolTip::showText(Editor->viewport()->mapToGlobal(QPoint(x, y)), tip, Editor->viewport());
}

void MainWindow::DropExplanations(const QString& note) {
  explained_.Drop();
  if (whyFollower_ != nullptr) whyFollower_->SetNote(note);
  UpdateWhy();
}

void MainWindow::UpdateWhy() {
  if (Why == nullptr || Why->isHidden()) return;
  int line = 0;
  int index = 0;
  Editor->getCursorPosition(&line, &index);
  whyFollower_->Follow(line);
}

void MainWindow::GoToQuestion(std::size_t q) {
  assert(explained_.Explains());
  const QuestionOutcome& outcome = explained_.Outcome(q);
  const int line = outcome.Line - 1;
  const long lineStart = Editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                               static_cast<unsigned long>(line));
  const long lineEnd = Editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                             static_cast<unsigned long>(line));
  // The caret goes to the question's words, where the line holds them as the run read them.
  // The editor ends the range it copies with a NUL.
  QByteArray lineBytes(static_cast<qsizetype>(lineEnd - lineStart + 1), '\0');
  Editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, lineStart, lineEnd, lineBytes.data());
  lineBytes.chop(1);
  const qsizetype at = lineBytes.indexOf(
      QByteArray(outcome.Text.data(), static_cast<qsizetype>(outcome.Text.size())));
  const long caret = lineStart + std::max<qsizetype>(at, 0);
  Editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(caret));
  Editor->ensureLineVisible(line);
  Editor->setFocus();
}

void MainWindow::GoToLine(int line) {
  const int last = std::max(0, Editor->lines() - 1);
  const int target = std::clamp(line - 1, 0, last);
  Editor->setCursorPosition(target, 0);
  Editor->ensureLineVisible(target);
  Editor->setFocus();
}

bool MainWindow::FollowAnswerAt(const QPoint& viewportPoint) {
  if (!explained_.Explains()) return false;
  const long position =
      Editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE,
                            static_cast<unsigned long>(std::max(0, viewportPoint.x())),
                            static_cast<long>(viewportPoint.y()));
  if (position < 0) return false;
  const long line = Editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                          static_cast<unsigned long>(position));
  const int answer = explained_.AnswerOnLine(static_cast<int>(line));
  if (answer < 0) return false;
  GoToQuestion(static_cast<std::size_t>(answer));
  return true;
}

void MainWindow::OfferVocabulary() {
  const Vocabulary& words = Engine->Words;
  if (wordsOffered_ >= words.size()) return;
  Completions->AddItems(words, wordsOffered_);
  wordsOffered_ = words.size();
}

bool MainWindow::Save() { return File != nullptr && File->Save(); }

bool MainWindow::SaveAs() { return Menus != nullptr && Menus->SaveAs(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing stops the run first; the document is then as it was before the run.
  if (Runs != nullptr) Runs->StopAndFinish();
  bool close = Editor == nullptr || !IsModified();
  if (!close) {
    try {
      switch (AskToSave(DocumentName(), this)) {
        case SaveChoice::Save:
          close = Save();
          break;
        case SaveChoice::Discard:
          close = true;
          break;
        case SaveChoice::Cancel:
          break;
      }
    } catch (...) {
      ShowCurrentFailure(this);
    }
  }
  if (!close) {
    event->ignore();
    return;
  }
  QSettings settings;
  settings.setValue(QLatin1String(kGeometryKey), saveGeometry());
  event->accept();
}

void MainWindow::LayOut() { EditorPanel->setGeometry(0, 0, client_->width(), client_->height()); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    LayOut();
  } else if (watched == Editor && event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Escape && modifiers == Qt::NoModifier && IsRunning()) {
      StopRun();
      return true;
    }
    // The read-only editor would take the key without a word.
    if (IsRunning() && EditsText(key)) {
      statusBar()->showMessage(QString::fromUtf8(kLockedNote), kLockedNoteMilliseconds);
      QApplication::beep();
      return true;
    }
    // Tab moves the focus on and never inserts a tab, also where nothing else takes the focus.
    if (key.key() == Qt::Key_Tab && modifiers == Qt::NoModifier) {
      focusNextPrevChild(true);
      return true;
    }
    if (key.key() == Qt::Key_Backtab) {
      focusNextPrevChild(false);
      return true;
    }
  } else if (Editor != nullptr && watched == Editor->viewport()) {
    switch (event->type()) {
      case QEvent::Resize: {
        // A panel that takes room from the editor (the Why panel, the problems) leaves the caret's
        // line in view when it was: the user goes on typing where they were.
        const auto& resize = static_cast<const QResizeEvent&>(*event);
        if (resize.size().height() >= resize.oldSize().height()) break;
        const long lineHeight = Editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
        if (lineHeight <= 0) break;
        const long first = Editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long shown = resize.oldSize().height() / lineHeight;
        const long caret = Editor->SendScintilla(
            QsciScintillaBase::SCI_VISIBLEFROMDOCLINE,
            static_cast<unsigned long>(Editor->SendScintilla(
                QsciScintillaBase::SCI_LINEFROMPOSITION,
                static_cast<unsigned long>(
                    Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)))));
        if (caret < first || caret >= first + shown) break;
        // The editor learns its new height once this event has reached it.
        QTimer::singleShot(0, Editor,
                           [this] { Editor->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET); });
        break;
      }
      case QEvent::ToolTip:
        // The editor's tips come from the mouse resting over its text (ShowEditorTip).
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        const Qt::KeyboardModifiers modifiers = mouse.modifiers() & ~Qt::KeypadModifier;
        const bool follow =
            mouse.button() == Qt::LeftButton &&
            (event->type() == QEvent::MouseButtonDblClick ? modifiers == Qt::NoModifier
                                                          : modifiers == Qt::ControlModifier);
        if (follow && FollowAnswerAt(mouse.position().toPoint())) return true;
        break;
      }
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace mirvak

// The main window as a user drives it: real files in a temporary working directory, real key
// presses and clicks, the failure box and the save question answered through their hooks.
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QFontMetricsF>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTestEventList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <memory>
#include <optional>

#include "app/CompletionList.h"
#include "app/DocumentFile.h"
#include "app/MainWindow.h"
#include "app/MenuBar.h"
#include "app/MessageBox.h"
#include "app/ProblemsPanel.h"
#include "app/WhyPanel.h"
#include "tests/app/AppTestSupport.h"

namespace mirvak {

namespace {

const QByteArray kMarker = "--------answers---------";

// "x are x x" lets every rewriting of x grow by one word, so each question's search runs into
// its bounds: a document that keeps a run busy long enough to be watched and stopped. So many
// questions that even a search that gives up at once leaves the run going for a while.
constexpr int kRunawayQuestions = 100000;

QByteArray RunawayDocument(int questions = kRunawayQuestions) {
  QByteArray text = "x are x x.\r\ncats are animals.";
  for (int i = 0; i < questions; ++i) text += "\r\nare x z" + QByteArray::number(i) + "?";
  return text;
}

}  // namespace

class TestMainWindow : public QObject, public WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void StartUpLoadsTheFileLineByLine_data();
  void StartUpLoadsTheFileLineByLine();
  void StartUpWithoutTheFileShowsTheBoxThenAnEmptyWindow();
  void StartUpOpensTheFileNamedAsArgument();
  void FormSettings();
  void PanelFollowsTheWindowSizeAndRunIsOnTheToolBar();

  void F9WithTheEditorFocusedRunsOnce();
  void RunButtonRuns();
  void SecondRunReplacesTheAnswers();
  void MarkerInCapitalsIsReplaced();
  void StatusBarCountsAndNamesCutShortQuestions();
  void UndoAfterRunRestoresTheDocument();
  void TabNeverInsertsATabAndTheButtonTakesNoFocus();

  void WindowProcessesEventsDuringARun();
  void TypingDuringARunSaysTheDocumentIsLocked();
  void StopRestoresTheDocumentExactly_data();
  void StopRestoresTheDocumentExactly();
  void TypingDuringARunChangesNothing();
  void ClosingDuringARunStopsItAndStillAsks();
  void CaretAndViewSurviveARun_data();
  void CaretAndViewSurviveARun();
  void RunReplacesOnlyTheChangedPart();
  void RunLeavesTheLinesAboveTheMarkerByteForByte();
  void CutShortAnswersAreMarked();

  void FileChangedOnDiskWithoutEditsIsReloaded();
  void FileChangedOnDiskWithEditsAsks_data();
  void FileChangedOnDiskWithEditsAsks();
  void SaveAsksWhenTheFileChangedSinceRead_data();
  void SaveAsksWhenTheFileChangedSinceRead();
  void SaveWithoutChangesWritesNothing();
  void FailedOpenLeavesTheWindowWithoutAFile();
  void TitleNamesTheFile();
  void WindowFitsTheScreenAndRemembersItsPlace();

  void CompletionBeforeAnyRunOpensNothing();
  void CompletionOffersEachWordOnceInFirstReadOrder();
  void CompletionKeys_data();
  void CompletionKeys();
  void CompletionDoubleClickAccepts();
  void CompletionOpensBelowTheCaretLine();

  void SaveKeepsEncodingAndLineBreaks_data();
  void SaveKeepsEncodingAndLineBreaks();
  void FailedSaveKeepsTextAndUnsavedState();
  void SaveThatCannotEncodeKeepsTheFile();
  void CloseAsksOnlyWithUnsavedChanges_data();
  void CloseAsksOnlyWithUnsavedChanges();

  void WhyPanelFollowsTheCaret_data();
  void WhyPanelFollowsTheCaret();
  void WhyPanelSaysWhenThereIsNothingToExplain();
  void ClickOnAStatementInTheWhyPanelMovesTheCaret();
  void WhyPanelVisibilityIsRemembered();
  void AnswerLeadsToItsQuestion_data();
  void AnswerLeadsToItsQuestion();
  void HoverOverAnAnswerShowsItsExplanation();
  void WarningsAreSquigglesOnTheirSentences_data();
  void WarningsAreSquigglesOnTheirSentences();
  void RunsWarningsAndWordsAreThereWhateverComesFirst_data();
  void RunsWarningsAndWordsAreThereWhateverComesFirst();

 private:
  void MoveToDocumentEnd() const;
  void StartNewLine() const;
  void StopWatchingTheFile() const;
  WhyPanel& Why() const { return *window_->Why; }
  // The caret's line and column (in characters).
  QPair<int, int> Caret() const;
  long PositionOf(int line, int column) const;
  QPoint PointOf(long position) const;
  // The tooltip that shows when the mouse comes to rest over `position`.
  QString TipAt(long position) const;
  // Each stretch of the editor under a warning's squiggle, as the text it underlines.
  QStringList Squiggled() const;
  QString AnswerTo(const QString& text, const QStringList& answers);

  // Questions asked through AskChoice, their answers, and the answer to give (by its text).
  struct Asked {
    QString Text;
    QStringList Answers;
  };
  QList<Asked> asked_;
  QStringList choices_;  // given in turn; when used up, the box is closed with Escape
  QStringList fileNamesAsked_;
  QString fileNameAnswer_;
  std::unique_ptr<QTemporaryDir> settingsDir_;
};

void TestMainWindow::initTestCase() {
  SetApplicationNames();
  // The window keeps its place in the settings; the tests keep theirs apart from the user's.
  QStandardPaths::setTestModeEnabled(true);
  settingsDir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(settingsDir_->isValid());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_->path());
}

void TestMainWindow::init() {
  StartTest();
  asked_.clear();
  choices_.clear();
  fileNamesAsked_.clear();
  fileNameAnswer_.clear();
  AskChoiceHook = [this](const QString& text, const QStringList& answers) {
    asked_.append({text, answers});
    if (choices_.isEmpty()) return static_cast<int>(answers.size()) - 1;
    return static_cast<int>(answers.indexOf(choices_.takeFirst()));
  };
  // Save As asks for a file name; its encoding and line break are left as offered.
  ChooseSaveAsHook = [this](const SaveAsChoice& offered) -> std::optional<SaveAsChoice> {
    fileNamesAsked_.append(offered.Path);
    if (fileNameAnswer_.isEmpty()) return std::nullopt;
    SaveAsChoice choice = offered;
    choice.Path = fileNameAnswer_;
    return choice;
  };
  QSettings().clear();
}

void TestMainWindow::cleanup() { EndTest(); }

void TestMainWindow::MoveToDocumentEnd() const {
  QTest::keyClick(&Editor(), Qt::Key_End, Qt::ControlModifier);
}

void TestMainWindow::StartNewLine() const {
  MoveToDocumentEnd();
  QTest::keyClick(&Editor(), Qt::Key_Return);
}

// A test that changes the file itself and wants the window to meet the change only on saving.
void TestMainWindow::StopWatchingTheFile() const {
  QFileSystemWatcher& watcher = *window_->File->watcher_;
  const QStringList watched = watcher.files() + watcher.directories();
  if (!watched.isEmpty()) watcher.removePaths(watched);
}

void TestMainWindow::StartUpLoadsTheFileLineByLine_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QByteArrayList>("lines");
  QTest::newRow("CR LF") << QByteArray("tom is a cat.\r\nis tom a cat?")
                         << QByteArrayList{"tom is a cat.", "is tom a cat?"};
  QTest::newRow("ends with a line break")
      << QByteArray("a\r\nb\r\n") << QByteArrayList{"a", "b", ""};
  QTest::newRow("CR only") << QByteArray("a\rb\r") << QByteArrayList{"a", "b", ""};
  QTest::newRow("LF only") << QByteArray("a\nb") << QByteArrayList{"a", "b"};
  QTest::newRow("mixed, LF then CR is two breaks")
      << QByteArray("a\n\rb\r\nc\rd") << QByteArrayList{"a", "", "b", "c", "d"};
  QTest::newRow("a lone LF") << QByteArray("\n") << QByteArrayList{"", ""};
  QTest::newRow("empty") << QByteArray() << QByteArrayList{""};
  QTest::newRow("byte-order mark is not part of the text")
      << QByteArray("\xEF\xBB\xBFtom is a cat.") << QByteArrayList{"tom is a cat."};
  QTest::newRow("Windows-1252 shown as its characters")
      << QByteArray("caf\xE9 is nice.") << QByteArrayList{"caf\xC3\xA9 is nice."};
  QTest::newRow("NUL byte kept") << QByteArray("a\0b\r\nc", 6)
                                 << QByteArrayList{QByteArray("a\0b", 3), "c"};
}

void TestMainWindow::StartUpLoadsTheFileLineByLine() {
  QFETCH(QByteArray, file);
  QFETCH(QByteArrayList, lines);
  WriteFile(QStringLiteral("codes.txt"), file);
  Open();
  QCOMPARE(failures_.size(), 0);
  QCOMPARE(Lines(), lines);
  QVERIFY(!window_->isWindowModified());
  // Loading is not an edit that could be undone.
  QVERIFY(!Editor().isUndoAvailable());
}

void TestMainWindow::StartUpWithoutTheFileShowsTheBoxThenAnEmptyWindow() {
  Open();
  QCOMPARE(failures_.size(), 1);
  const QString path = QDir(dir_->path()).absoluteFilePath(QStringLiteral("codes.txt"));
  QCOMPARE(failures_[0].Text,
           QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(path));
  QCOMPARE(failures_[0].Title, QApplication::applicationDisplayName());
  QVERIFY2(!failures_[0].WindowVisible, "the box must come before the main window shows");

  QVERIFY(window_->isVisible());
  QCOMPARE(Lines(), QByteArrayList{""});
  Run();
  // Above the marker an empty line stays for what the user types next.
  QCOMPARE(Lines(), (QByteArrayList{"", kMarker, ""}));
  QCOMPARE(failures_.size(), 1);
  // The window has no file now, so a save asks for a name first.
  QVERIFY(window_->FileName().empty());
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(fileNamesAsked_.size(), 1);
  QVERIFY(!QFile::exists(path));
}

void TestMainWindow::StartUpOpensTheFileNamedAsArgument() {
  WriteFile(QStringLiteral("codes.txt"), "not this one.");
  WriteFile(QStringLiteral("notes.txt"), "this one.");
  Open(QStringLiteral("notes.txt"));
  QCOMPARE(Lines(), QByteArrayList{"this one."});
  // Saving goes back to the file the document came from.
  QTest::keyClicks(&Editor(), "x");
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(ReadFile(QStringLiteral("notes.txt")), QByteArray("xthis one."));
  QCOMPARE(ReadFile(QStringLiteral("codes.txt")), QByteArray("not this one."));
}

void TestMainWindow::FormSettings() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.");
  Open();
  QCOMPARE(window_->windowTitle(), QStringLiteral("codes.txt[*] \u2014 Mirvak"));
  QCOMPARE(window_->RunButton->text(), QStringLiteral("Run"));
  QCOMPARE(window_->RunAction->shortcut(), QKeySequence(Qt::Key_F9));
  QCOMPARE(Editor().parentWidget(), window_->EditorPanel);

  // The highlighter draws in the editor's fixed-width font on the theme's paper for text.
  QsciLexer* highlighter = Editor().lexer();
  QVERIFY(highlighter != nullptr);
  QCOMPARE(highlighter->font(0).pointSize(), 10);
  // What a fixed-width font is for: every character takes the same room.
  const QFontMetricsF metrics(highlighter->font(0));
  QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')),
           metrics.horizontalAdvance(QLatin1Char('W')));
  QCOMPARE(metrics.horizontalAdvance(QLatin1Char('.')),
           metrics.horizontalAdvance(QLatin1Char('m')));
  QCOMPARE(highlighter->paper(0), window_->palette().color(QPalette::Base));

  QCOMPARE(Editor().edgeMode(), QsciScintilla::EdgeLine);
  QCOMPARE(Editor().edgeColumn(), 80);
  QCOMPARE(Editor().tabWidth(), 8);
  QVERIFY(!Editor().overwriteMode());
  QVERIFY(Editor().isUtf8());
}

void TestMainWindow::PanelFollowsTheWindowSizeAndRunIsOnTheToolBar() {
  Open();
  const double scale = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 120.0;
  const auto scaled = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
  QWidget* client = window_->centralWidget();
  // The window's size, as far as the screen has room for it.
  const QSize available = window_->screen()->availableGeometry().size();
  QCOMPARE(client->width(), std::min(scaled(1059), available.width() - scaled(16)));
  QVERIFY(client->height() <= scaled(635));

  const int width = client->width();
  window_->resize(window_->width() - 100, window_->height() - 50);
  QTRY_COMPARE(client->width(), width - 100);
  // The text takes the whole of the window's middle.
  QCOMPARE(window_->EditorPanel->geometry(), client->rect());
  QVERIFY(window_->EditorPanel->contentsRect().contains(Editor().geometry()));
  // The button is on the toolbar above the text, with the panels that explain a run.
  QVERIFY(window_->RunButton->isVisible());
  QCOMPARE(window_->RunButton->parentWidget(), window_->RunToolBar);
  QCOMPARE(window_->toolBarArea(window_->RunToolBar), Qt::TopToolBarArea);
  QVERIFY(window_->RunToolBar->geometry().bottom() < client->geometry().top());
  const QList<QAction*> tools = window_->RunToolBar->actions();
  QVERIFY(tools.contains(window_->Menus->WhyPanelAction));
  QVERIFY(tools.contains(window_->Menus->ProblemsPanelAction));
}

void TestMainWindow::F9WithTheEditorFocusedRunsOnce() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\nis tom a cat?");
  Open();
  QVERIFY(Editor().hasFocus());
  Run();
  QCOMPARE(Lines(), (QByteArrayList{"tom is a cat.", "is tom a cat?", kMarker, "",
                                    "is tom a cat? - yes", ""}));
  // Every run reads one "?" into the vocabulary: "?", tom, is, a, cat after exactly one run.
  QCOMPARE(window_->Engine->Words.Count(), 5);
  QVERIFY(window_->isWindowModified());
}

void TestMainWindow::RunButtonRuns() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat. is tom a cat?");
  Open();
  QTest::mouseClick(window_->RunButton, Qt::LeftButton);
  WaitForRunEnd();
  QCOMPARE(Lines(),
           (QByteArrayList{"tom is a cat. is tom a cat?", kMarker, " is tom a cat? - yes", ""}));
  QCOMPARE(window_->Engine->Words.Count(), 5);
}

void TestMainWindow::SecondRunReplacesTheAnswers() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\nis tom a dog?");
  Open();
  Run();
  QCOMPARE(Lines(), (QByteArrayList{"tom is a cat.", "is tom a dog?", kMarker, "",
                                    "is tom a dog? - maybe", ""}));
  // A statement typed above the answers and one typed below them: the one below is removed.
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(&Editor(), "cat is a dog. ");
  StartNewLine();
  QTest::keyClicks(&Editor(), "is tom a bird?");
  choices_ = QStringList{QStringLiteral("Run")};
  Run();
  QCOMPARE(Lines(), (QByteArrayList{"cat is a dog. tom is a cat.", "is tom a dog?", kMarker, "",
                                    "is tom a dog? - yes", ""}));
  Run();
  QCOMPARE(Lines(), (QByteArrayList{"cat is a dog. tom is a cat.", "is tom a dog?", kMarker, "",
                                    "is tom a dog? - yes", ""}));
}

void TestMainWindow::MarkerInCapitalsIsReplaced() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\nis tom a cat?");
  Open();
  StartNewLine();
  QTest::keyClicks(&Editor(), "--------ANSWERS---------");
  StartNewLine();
  QTest::keyClicks(&Editor(), "old answer");
  choices_ = QStringList{QStringLiteral("Run")};
  Run();
  QCOMPARE(Lines(), (QByteArrayList{"tom is a cat.", "is tom a cat?", kMarker, "",
                                    "is tom a cat? - yes", ""}));
}

void TestMainWindow::StatusBarCountsAndNamesCutShortQuestions() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\nis tom a cat?");
  Open();
  Run();
  QVERIFY2(
      QRegularExpression(QStringLiteral("^Read 1 statement and 1 question in [0-9.]+ (ms|s)\\.$"))
          .match(window_->StatusText())
          .hasMatch(),
      qPrintable(window_->StatusText()));

  // "w are x w" makes every rewriting one word longer, so the search for "w?" meets its bound.
  WriteFile(QStringLiteral("codes.txt"), "w are x w.\r\ncats are animals.\r\nw?");
  Open();
  Run();
  QVERIFY2(window_->StatusText().startsWith(QStringLiteral("Read 2 statements and 1 question in ")),
           qPrintable(window_->StatusText()));
  QCOMPARE(window_->CutShortText(), QStringLiteral("Search cut short for question 1: \"w?\""));
}

void TestMainWindow::UndoAfterRunRestoresTheDocument() {
  WriteFile(QStringLiteral("codes.txt"),
            "tom is a cat.\r\n--------answers---------\r\ntyped below the answers.");
  Open();
  QTest::keyClicks(&Editor(), "x");
  const QByteArray beforeRun = Bytes();
  // The run asks before it deletes the line below the marker.
  choices_ = QStringList{QStringLiteral("Run")};
  Run();
  QCOMPARE(Lines(), (QByteArrayList{"xtom is a cat.", kMarker, ""}));

  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Bytes(), beforeRun);
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Lines(), (QByteArrayList{"tom is a cat.", kMarker, "typed below the answers."}));
  // Back at the file's own text, the document has no unsaved changes.
  QVERIFY(!window_->isWindowModified());
}

void TestMainWindow::TabNeverInsertsATabAndTheButtonTakesNoFocus() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\nis tom a cat?");
  Open();
  QVERIFY(Editor().hasFocus());
  QTest::keyClick(&Editor(), Qt::Key_Tab);
  QVERIFY(!window_->RunButton->hasFocus());
  QCOMPARE(Lines(), (QByteArrayList{"tom is a cat.", "is tom a cat?"}));

  // A click runs and leaves the keyboard with the editor, where a space is only a space.
  QTest::mouseClick(window_->RunButton, Qt::LeftButton);
  WaitForRunEnd();
  QVERIFY(Editor().hasFocus());
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(&Editor(), Qt::Key_Space);
  QTest::qWait(50);
  QVERIFY(!window_->IsRunning());
  QCOMPARE(Lines(), (QByteArrayList{" tom is a cat.", "is tom a cat?", kMarker, "",
                                    "is tom a cat? - yes", ""}));
}

void TestMainWindow::WindowProcessesEventsDuringARun() {
  WriteFile(QStringLiteral("codes.txt"), RunawayDocument());
  Open();
  StartRun();
  QVERIFY(window_->IsRunning());
  QCOMPARE(window_->RunButton->text(), QStringLiteral("Stop"));
  QVERIFY(Editor().isReadOnly());
  // The status bar follows the run, which only a window that handles its events can show.
  QTRY_VERIFY_WITH_TIMEOUT(window_->StatusText().startsWith(QStringLiteral("Answering question ")),
                           kRunTimeout);
  QVERIFY2(window_->StatusText().endsWith(QStringLiteral(" of %1\u2026").arg(kRunawayQuestions)),
           qPrintable(window_->StatusText()));
  bool timerFired = false;
  QTimer::singleShot(0, [&timerFired] { timerFired = true; });
  window_->resize(window_->width() - 20, window_->height() - 20);
  QTRY_VERIFY(timerFired);
  QVERIFY(window_->IsRunning());
  window_->repaint();

  QTest::mouseClick(window_->RunButton, Qt::LeftButton);
  WaitForRunEnd();
  QCOMPARE(window_->RunButton->text(), QStringLiteral("Run"));
  QVERIFY(!Editor().isReadOnly());
}

// The editor is read-only while a run answers it: the status bar says so for as long as the run
// lasts, and every key that would have edited says it again, so no key goes without a word.
void TestMainWindow::TypingDuringARunSaysTheDocumentIsLocked() {
  WriteFile(QStringLiteral("codes.txt"), RunawayDocument());
  Open();
  const auto* locked = window_->findChild<QLabel*>(QStringLiteral("DocumentLocked"));
  QVERIFY(locked != nullptr);
  QVERIFY(!locked->isVisible());
  const QByteArray before = Bytes();
  StartRun();
  QTRY_VERIFY_WITH_TIMEOUT(window_->StatusText().startsWith(QStringLiteral("Answering question ")),
                           kRunTimeout);
  QVERIFY(locked->isVisible());
  struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Key kKeys[] = {{"a letter", Qt::Key_X, Qt::NoModifier},
                       {"a capital", Qt::Key_X, Qt::ShiftModifier},
                       {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
                       {"Delete", Qt::Key_Delete, Qt::NoModifier},
                       {"Return", Qt::Key_Return, Qt::NoModifier}};
  for (const Key& k : kKeys) {
    window_->statusBar()->clearMessage();
    QTest::keyClick(&Editor(), k.key, k.modifiers);
    QVERIFY2(window_->statusBar()->currentMessage().contains(QStringLiteral("locked")), k.name);
    QVERIFY2(window_->IsRunning(), k.name);
  }
  // A key that moves the caret edits nothing and says nothing.
  window_->statusBar()->clearMessage();
  QTest::keyClick(&Editor(), Qt::Key_Down);
  QVERIFY(window_->statusBar()->currentMessage().isEmpty());

  QTest::keyClick(&Editor(), Qt::Key_Escape);
  WaitForRunEnd();
  QCOMPARE(Bytes(), before);
  QVERIFY(!locked->isVisible());
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(&Editor(), "x");
  QVERIFY(Bytes().startsWith("x"));
}

void TestMainWindow::StopRestoresTheDocumentExactly_data() {
  QTest::addColumn<bool>("escape");  // else the Stop button
  QTest::newRow("Stop") << false;
  QTest::newRow("Escape") << true;
}

void TestMainWindow::StopRestoresTheDocumentExactly() {
  QFETCH(bool, escape);
  // Old answers that the run would replace, and an unsaved edit.
  WriteFile(QStringLiteral("codes.txt"),
            RunawayDocument() + "\r\n--------answers---------\r\n\r\nare x z0? - yes");
  Open();
  // An edit that leaves the statements as they were.
  QTest::keyClicks(&Editor(), " ");
  const QByteArray before = Bytes();
  StartRun();
  QTRY_VERIFY_WITH_TIMEOUT(window_->StatusText().startsWith(QStringLiteral("Answering question ")),
                           kRunTimeout);
  QVERIFY2(window_->IsRunning(), "the run must still be going to be stopped");
  if (escape) {
    QTest::keyClick(&Editor(), Qt::Key_Escape);
  } else {
    QTest::mouseClick(window_->RunButton, Qt::LeftButton);
  }
  WaitForRunEnd();
  QCOMPARE(window_->StatusText(), QStringLiteral("Run stopped."));
  QCOMPARE(Bytes(), before);
  QVERIFY(window_->isWindowModified());
  // The edit before the run is still the last step to undo.
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Bytes(), before.mid(1));
  QVERIFY(Editor().hasFocus());
}

void TestMainWindow::TypingDuringARunChangesNothing() {
  WriteFile(QStringLiteral("codes.txt"), RunawayDocument());
  Open();
  const QByteArray before = Bytes();
  StartRun();
  QVERIFY(window_->IsRunning());
  QTest::keyClicks(&Editor(), "typed");
  QTest::keyClick(&Editor(), Qt::Key_Return);
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Bytes(), before);
  window_->StopRun();
  WaitForRunEnd();
  // Nothing was queued to land once the run is over.
  QCoreApplication::processEvents();
  QCOMPARE(Bytes(), before);
  QVERIFY(!window_->isWindowModified());
}

void TestMainWindow::ClosingDuringARunStopsItAndStillAsks() {
  WriteFile(QStringLiteral("codes.txt"), RunawayDocument());
  Open();
  QTest::keyClicks(&Editor(), " ");
  const QByteArray before = Bytes();
  StartRun();
  QVERIFY(window_->IsRunning());
  saveAnswer_ = SaveChoice::Cancel;
  QVERIFY(!window_->close());
  QVERIFY(!window_->IsRunning());
  QCOMPARE(saveQuestions_, 1);
  QCOMPARE(Bytes(), before);
  QVERIFY(window_->isVisible());
}

void TestMainWindow::CaretAndViewSurviveARun_data() {
  QTest::addColumn<int>("caretLine");
  QTest::addColumn<int>("caretColumn");
  QTest::addColumn<int>("firstVisible");
  QTest::addColumn<int>("expectedLine");
  QTest::addColumn<int>("expectedColumn");
  // The document: 200 statement lines, 3 questions, then (after a first run) the marker at line
  // 203, the answers at 204 to 209 and the empty line after the last line break.
  QTest::newRow("above the marker") << 40 << 5 << 30 << 40 << 5;
  QTest::newRow("on the first line") << 0 << 3 << 0 << 0 << 3;
  QTest::newRow("in the answers") << 207 << 4 << 150 << 207 << 4;
  QTest::newRow("past the end of the new answers, clamped") << 209 << 30 << 150 << 207 << 0;
}

void TestMainWindow::CaretAndViewSurviveARun() {
  QFETCH(int, caretLine);
  QFETCH(int, caretColumn);
  QFETCH(int, firstVisible);
  QFETCH(int, expectedLine);
  QFETCH(int, expectedColumn);
  QByteArray text;
  for (int i = 0; i < 200; ++i) text += "c" + QByteArray::number(i) + " are animals.\r\n";
  text += "are c1 animals?\r\nare c2 animals?\r\nare c3 animals?";
  WriteFile(QStringLiteral("codes.txt"), text);
  Open();
  Run();
  QCOMPARE(Lines().size(), 211);
  if (caretLine == 209) {
    // Fewer answers next time: the last question goes.
    Editor().setCursorPosition(202, 0);
    Editor().SendScintilla(QsciScintillaBase::SCI_LINEDELETE);
  }
  Editor().setCursorPosition(caretLine, caretColumn);
  Editor().SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                         static_cast<unsigned long>(firstVisible));
  Run();
  int line = -1;
  int column = -1;
  Editor().getCursorPosition(&line, &column);
  QCOMPARE(line, expectedLine);
  QCOMPARE(column, expectedColumn);
  QCOMPARE(Editor().SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE),
           static_cast<long>(firstVisible));
  QVERIFY(Editor().hasFocus());
}

void TestMainWindow::RunReplacesOnlyTheChangedPart() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\nis tom a cat?\r\nis tom a dog?");
  Open();
  Run();
  const QByteArray first = Bytes();
  // A run that gives the same answers changes nothing at all: nothing to undo, nothing unsaved.
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  Run();
  QCOMPARE(Bytes(), first);
  QVERIFY(!Editor().isUndoAvailable() || !window_->isWindowModified());
  QVERIFY(!window_->isWindowModified());

  // A new statement changes one answer; one undo takes back exactly the run.
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(&Editor(), "tom is a dog. ");
  const QByteArray edited = Bytes();
  Run();
  QCOMPARE(Lines().mid(Lines().size() - 2), (QByteArrayList{"is tom a dog? - yes", ""}));
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Bytes(), edited);
}

void TestMainWindow::RunLeavesTheLinesAboveTheMarkerByteForByte() {
  WriteFile(QStringLiteral("codes.txt"), "x");
  Open();
  // Line ends that the editor would not make itself, as a program may put them in, and blanks at
  // the end of the last line.
  const QByteArray user = "cats are animals.\r\nare cats animals?\rare cats fish?  ";
  Editor().SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, user.constData());
  Run();
  QVERIFY2(Bytes().startsWith(user + "\n" + kMarker + "\n"), Bytes().constData());
  QVERIFY2(Bytes().contains("are cats animals? - yes"), Bytes().constData());
  const QByteArray first = Bytes();
  // Once the marker is there, a run starts its change at the marker's line at the earliest.
  Editor().SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "cats are fish.\r");
  Run();
  const QByteArray above = "cats are fish.\r" + first.left(first.indexOf(kMarker));
  QCOMPARE(Bytes().left(above.size()), above);
  QVERIFY(Bytes().mid(above.size()).startsWith(kMarker));
  QVERIFY2(Bytes().contains("are cats fish? - yes"), Bytes().constData());
}

void TestMainWindow::CutShortAnswersAreMarked() {
  // "w are x w" makes every rewriting one word longer, so the search for "w?" meets its bound.
  WriteFile(QStringLiteral("codes.txt"),
            "w are x w.\r\ncats are animals.\r\nw?\r\nare cats animals?");
  Open();
  Run();
  QCOMPARE(Lines(), (QByteArrayList{"w are x w.", "cats are animals.", "w?", "are cats animals?",
                                    kMarker, "", "w? - maybe", "", "are cats animals? - yes", ""}));
  const unsigned cutShortMarkers = (1u << 1) | (1u << 2);
  QCOMPARE(static_cast<unsigned>(Editor().markersAtLine(6)) & cutShortMarkers, cutShortMarkers);
  QCOMPARE(static_cast<unsigned>(Editor().markersAtLine(8)) & cutShortMarkers, 0u);
  QCOMPARE(window_->CutShortText(), QStringLiteral("Search cut short for question 1: \"w?\""));
  // The note opens the Problems panel, which lists the answer after the warning about line 1.
  QTest::mouseClick(window_->cutShort_, Qt::LeftButton);
  QVERIFY(window_->Problems->isVisible());
  QCOMPARE(window_->Problems->RowTexts().size(), 2);
  QVERIFY2(window_->Problems->RowTexts()[1].contains(QStringLiteral("bound")),
           qPrintable(window_->Problems->RowTexts()[1]));
  // The tooltip over the answer line names the bound.
  const QString tip = window_->EditorTipAt(PositionOf(6, 0));
  QVERIFY2(tip.startsWith(QStringLiteral(
               "The search for question 1 (\"w?\") was cut short by its rule length bound")),
           qPrintable(tip));
  QVERIFY2(tip.contains(QStringLiteral("no statement decides it: the search was cut short")),
           qPrintable(tip));
  // Its row takes the caret to its answer.
  Editor().setCursorPosition(0, 0);
  QListWidget* rows = window_->Problems->Rows();
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                    rows->visualItemRect(rows->item(1)).center());
  int line = -1;
  int column = -1;
  Editor().getCursorPosition(&line, &column);
  QCOMPARE(line, 6);

  // A later message in the status bar leaves the note in its place.
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QVERIFY(window_->StatusText().startsWith(QStringLiteral("Saved")));
  QCOMPARE(window_->CutShortText(), QStringLiteral("Search cut short for question 1: \"w?\""));
}

void TestMainWindow::FileChangedOnDiskWithoutEditsIsReloaded() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.");
  Open();
  QSignalSpy checked(window_.get(), &MainWindow::FileChecked);
  WriteFile(QStringLiteral("codes.txt"), "tom is a dog.\r\nis tom a dog?");
  QTRY_COMPARE_WITH_TIMEOUT(Lines(), (QByteArrayList{"tom is a dog.", "is tom a dog?"}),
                            kRunTimeout);
  QVERIFY(!window_->isWindowModified());
  QVERIFY2(window_->StatusText().startsWith(QStringLiteral("Reloaded \"codes.txt\"")),
           qPrintable(window_->StatusText()));
  QVERIFY(asked_.isEmpty());
  // The text before the reload is one undo away.
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Lines(), QByteArrayList{"tom is a cat."});
}

void TestMainWindow::FileChangedOnDiskWithEditsAsks_data() {
  QTest::addColumn<QString>("choice");
  QTest::addColumn<QByteArrayList>("lines");
  QTest::addColumn<bool>("modified");
  QTest::newRow("Reload") << QStringLiteral("Reload") << QByteArrayList{"tom is a dog."} << false;
  QTest::newRow("Keep my version")
      << QStringLiteral("Keep my version") << QByteArrayList{"xtom is a cat."} << true;
}

void TestMainWindow::FileChangedOnDiskWithEditsAsks() {
  QFETCH(QString, choice);
  QFETCH(QByteArrayList, lines);
  QFETCH(bool, modified);
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.");
  Open();
  QTest::keyClicks(&Editor(), "x");
  choices_ = QStringList{choice};
  QSignalSpy checked(window_.get(), &MainWindow::FileChecked);
  WriteFile(QStringLiteral("codes.txt"), "tom is a dog.");
  QTRY_VERIFY_WITH_TIMEOUT(!asked_.isEmpty(), kRunTimeout);
  QCOMPARE(asked_[0].Answers, (QStringList{"Reload", "Keep my version"}));
  QTRY_VERIFY(!checked.isEmpty());
  QCOMPARE(Lines(), lines);
  QCOMPARE(window_->isWindowModified(), modified);
}

void TestMainWindow::SaveAsksWhenTheFileChangedSinceRead_data() {
  QTest::addColumn<QString>("choice");
  QTest::addColumn<QByteArray>("fileAfter");
  QTest::addColumn<QByteArrayList>("linesAfter");
  QTest::newRow("Overwrite") << QStringLiteral("Overwrite") << QByteArray("xtom is a cat.")
                             << QByteArrayList{"xtom is a cat."};
  QTest::newRow("Reload") << QStringLiteral("Reload") << QByteArray("changed elsewhere.")
                          << QByteArrayList{"changed elsewhere."};
  QTest::newRow("Cancel") << QStringLiteral("Cancel") << QByteArray("changed elsewhere.")
                          << QByteArrayList{"xtom is a cat."};
}

void TestMainWindow::SaveAsksWhenTheFileChangedSinceRead() {
  QFETCH(QString, choice);
  QFETCH(QByteArray, fileAfter);
  QFETCH(QByteArrayList, linesAfter);
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.");
  Open();
  StopWatchingTheFile();
  QTest::keyClicks(&Editor(), "x");
  WriteFile(QStringLiteral("codes.txt"), "changed elsewhere.");
  choices_ = QStringList{choice};
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(asked_.size(), 1);
  QCOMPARE(asked_[0].Answers, (QStringList{"Overwrite", "Reload", "Cancel"}));
  QCOMPARE(ReadFile(QStringLiteral("codes.txt")), fileAfter);
  QCOMPARE(Lines(), linesAfter);
}

void TestMainWindow::SaveWithoutChangesWritesNothing() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.");
  Open();
  StopWatchingTheFile();
  QVERIFY(QFile::remove(dir_->filePath(QStringLiteral("codes.txt"))));
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("codes.txt"))));
  QVERIFY(asked_.isEmpty());
  QVERIFY(fileNamesAsked_.isEmpty());
}

void TestMainWindow::FailedOpenLeavesTheWindowWithoutAFile() {
  // A folder where the file should be: it cannot be read, and must not be written over.
  QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("codes.txt")));
  Open();
  QCOMPARE(failures_.size(), 1);
  QCOMPARE(window_->windowTitle(), QStringLiteral("Untitled[*] \u2014 Mirvak"));
  QTest::keyClicks(&Editor(), "tom is a cat.");
  fileNameAnswer_ = dir_->filePath(QStringLiteral("notes.txt"));
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(fileNamesAsked_.size(), 1);
  QCOMPARE(ReadFile(QStringLiteral("notes.txt")), QByteArray("tom is a cat."));
  QVERIFY(QFileInfo(dir_->filePath(QStringLiteral("codes.txt"))).isDir());
  QCOMPARE(window_->windowTitle(), QStringLiteral("notes.txt[*] \u2014 Mirvak"));
  QVERIFY(!window_->isWindowModified());
}

void TestMainWindow::TitleNamesTheFile() {
  QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sub")));
  WriteFile(QStringLiteral("sub/notes.txt"), "tom is a cat.");
  Open(QStringLiteral("sub/notes.txt"));
  QCOMPARE(window_->windowTitle(), QStringLiteral("notes.txt[*] \u2014 Mirvak"));
  QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Mirvak"));
}

void TestMainWindow::WindowFitsTheScreenAndRemembersItsPlace() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.");
  Open();
  const QRect available = window_->screen()->availableGeometry();
  QVERIFY(window_->frameGeometry().width() <= available.width());
  QVERIFY(window_->frameGeometry().height() <= available.height());
  window_->resize(window_->width() - 120, window_->height() - 80);
  const QSize size = window_->size();
  QVERIFY(window_->close());
  window_.reset();

  Open();
  QCOMPARE(window_->size(), size);
}

void TestMainWindow::CompletionBeforeAnyRunOpensNothing() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.");
  Open();
  QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
  QVERIFY(!Completions().IsOpen());
  QCOMPARE(Lines(), QByteArrayList{"tom is a cat."});
}

void TestMainWindow::CompletionOffersEachWordOnceInFirstReadOrder() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\nis tom a cat?");
  Open();
  Run();
  Run();
  StartNewLine();
  QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
  QVERIFY(Completions().IsOpen());
  QCOMPARE(Completions().ShownItems(), (QStringList{"tom", "is", "a", "cat"}));
  QTest::keyClick(&Editor(), Qt::Key_Escape);

  // A new word is offered after the words read before it (the reader lowers A to Z).
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(&Editor(), "tom is a Dog. ");
  Run();
  StartNewLine();
  QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
  QCOMPARE(Completions().ShownItems(), (QStringList{"tom", "is", "a", "cat", "dog"}));
}

void TestMainWindow::CompletionKeys_data() {
  // Each case types `before` on a new line after a run over the words tom, is, a, cat, cattle
  // presses Ctrl+Space, then `keys`.
  QTest::addColumn<QString>("before");
  QTest::addColumn<QTestEventList>("keys");
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<QStringList>("shown");  // empty: the list is closed

  const auto keys = [](std::initializer_list<Qt::Key> list) {
    QTestEventList events;
    for (Qt::Key key : list) events.addKeyClick(key);
    return events;
  };
  const auto typed = [](const char* text) {
    QTestEventList events;
    events.addKeyClicks(QString::fromLatin1(text));
    return events;
  };

  QTest::newRow("opens on the word before the caret, A to Z in any case")
      << "C" << QTestEventList() << QByteArray("C") << QStringList{"cat", "cattle"};
  QTest::newRow("typing narrows") << "c" << typed("att") << QByteArray("catt")
                                  << QStringList{"cattle"};
  QTest::newRow("typing past every item closes")
      << "c" << typed("x") << QByteArray("cx") << QStringList{};
  QTest::newRow("backspace widens")
      << "ca" << keys({Qt::Key_Backspace, Qt::Key_Backspace}) << QByteArray("")
      << QStringList{"tom", "is", "a", "cat", "cattle"};
  QTest::newRow("Escape closes and changes nothing")
      << "c" << keys({Qt::Key_Escape}) << QByteArray("c") << QStringList{};
  QTest::newRow("Enter accepts") << "t" << keys({Qt::Key_Return}) << QByteArray("tom")
                                 << QStringList{};
  QTest::newRow("Tab accepts") << "t" << keys({Qt::Key_Tab}) << QByteArray("tom") << QStringList{};
  QTest::newRow("Down then Enter accepts the second item")
      << "c" << keys({Qt::Key_Down, Qt::Key_Return}) << QByteArray("cattle") << QStringList{};
  QTest::newRow("End then Up moves from the last item")
      << "" << keys({Qt::Key_End, Qt::Key_Up, Qt::Key_Return}) << QByteArray("cat")
      << QStringList{};
  QTest::newRow("space accepts and is typed")
      << "t" << typed(" ") << QByteArray("tom ") << QStringList{};
  QTest::newRow("a bracket accepts and is typed")
      << "ca" << typed("(") << QByteArray("cat(") << QStringList{};
  QTest::newRow("a full stop accepts, is typed and opens the list again")
      << "t" << typed(".") << QByteArray("tom.") << QStringList{"tom", "is", "a", "cat", "cattle"};
  QTest::newRow("the current word ends at an end-of-token character")
      << "cat(i" << keys({Qt::Key_Return}) << QByteArray("cat(is") << QStringList{};
  QTest::newRow("nothing opens when no item fits")
      << "x" << QTestEventList() << QByteArray("x") << QStringList{};
}

void TestMainWindow::CompletionKeys() {
  QFETCH(QString, before);
  QFETCH(QTestEventList, keys);
  QFETCH(QByteArray, line);
  QFETCH(QStringList, shown);

  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\nCattle is a cat.");
  Open();
  Run();
  StartNewLine();
  QTest::keyClicks(&Editor(), before);
  QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
  keys.simulate(&Editor());

  QCOMPARE(Lines().last(), line);
  QCOMPARE(Completions().IsOpen(), !shown.isEmpty());
  QCOMPARE(Completions().ShownItems(), shown);
  QVERIFY(Editor().hasFocus());
}

void TestMainWindow::CompletionDoubleClickAccepts() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.");
  Open();
  Run();
  StartNewLine();
  QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
  QVERIFY(Completions().IsOpen());
  QListView* popup = Completions().Popup();
  const QRect row = popup->visualRect(popup->model()->index(0, 0));
  // A real double click: the first click, then the press that the system reports as double.
  QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(popup->viewport(), Qt::LeftButton, {}, row.center());
  QVERIFY(!Completions().IsOpen());
  QCOMPARE(Lines().last(), QByteArray("tom"));
}

void TestMainWindow::CompletionOpensBelowTheCaretLine() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\n\r\n\r\n");
  Open();
  Run();
  QTest::keyClick(&Editor(), Qt::Key_Down);
  QTest::keyClick(&Editor(), Qt::Key_Down);
  QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
  QVERIFY(Completions().IsOpen());
  const long caret = Editor().SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
  const long y = Editor().SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, caret);
  const long height = Editor().SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 2L);
  const QPoint lineBottom =
      Editor().viewport()->mapToGlobal(QPoint(0, static_cast<int>(y + height)));
  QCOMPARE(Completions().Popup()->geometry().top(), lineBottom.y());
}

void TestMainWindow::SaveKeepsEncodingAndLineBreaks_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QByteArray>("saved");
  QTest::newRow("CR LF stays CR LF")
      << QByteArray("tom is a cat.\r\nis tom a cat?\r\n")
      << QByteArray(
             "tom is a cat.\r\nis tom a cat?\r\n\r\n--------answers---------\r\n\r\n"
             "is tom a cat? - yes\r\n");
  QTest::newRow("LF stays LF")
      << QByteArray("tom is a cat.\nis tom a cat?")
      << QByteArray(
             "tom is a cat.\nis tom a cat?\n--------answers---------\n\nis tom a cat? - yes\n");
  QTest::newRow("Windows-1252 stays Windows-1252")
      << QByteArray("caf\xE9 is nice.\r\nis caf\xE9 nice?")
      << QByteArray(
             "caf\xE9 is nice.\r\nis caf\xE9 nice?\r\n--------answers---------\r\n\r\n"
             "is caf\xE9 nice? - yes\r\n");
  // The mark is no part of the first word, and it is written back in front of the text.
  QTest::newRow("UTF-8 with its byte-order mark")
      << QByteArray(
             "\xEF\xBB\xBF"
             "caf\xC3\xA9 is nice.\r\nis caf\xC3\xA9 nice?")
      << QByteArray(
             "\xEF\xBB\xBF"
             "caf\xC3\xA9 is nice.\r\nis caf\xC3\xA9 nice?\r\n"
             "--------answers---------\r\n\r\nis caf\xC3\xA9 nice? - yes\r\n");
}

void TestMainWindow::SaveKeepsEncodingAndLineBreaks() {
  QFETCH(QByteArray, file);
  QFETCH(QByteArray, saved);
  WriteFile(QStringLiteral("codes.txt"), file);
  Open();
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(ReadFile(QStringLiteral("codes.txt")), file);

  Run();
  QVERIFY(window_->isWindowModified());
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(failures_.size(), 0);
  QCOMPARE(ReadFile(QStringLiteral("codes.txt")), saved);
  QVERIFY(!window_->isWindowModified());
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"codes.txt"});
}

void TestMainWindow::FailedSaveKeepsTextAndUnsavedState() {
  // The file's folder goes away while the document is open (a folder that does not exist cannot
  // be written to, even by a user whom permissions do not stop).
  QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sub")));
  WriteFile(QStringLiteral("sub/codes.txt"), "tom is a cat.");
  Open(QStringLiteral("sub/codes.txt"));
  StopWatchingTheFile();
  QTest::keyClicks(&Editor(), "x");
  QVERIFY(QDir(dir_->filePath(QStringLiteral("sub"))).removeRecursively());

  // First the file is found gone since it was read; "Overwrite", then the write fails.
  choices_ = QStringList{QStringLiteral("Overwrite"), QStringLiteral("Cancel")};
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(asked_.size(), 2);
  const QString path = QDir(dir_->path()).absoluteFilePath(QStringLiteral("sub/codes.txt"));
  QCOMPARE(asked_[1].Text, QStringLiteral("Cannot write file \"%1\". The folder \"%2\" does not "
                                          "exist.")
                               .arg(path, QDir(dir_->path()).absoluteFilePath("sub")));
  QCOMPARE(asked_[1].Answers, (QStringList{"Save As\u2026", "Cancel"}));
  QVERIFY(window_->isWindowModified());
  QCOMPARE(Lines(), QByteArrayList{"xtom is a cat."});

  // Save As puts it elsewhere, and the window belongs to that file from then on.
  choices_ = QStringList{QStringLiteral("Overwrite"), QStringLiteral("Save As\u2026")};
  fileNameAnswer_ = dir_->filePath(QStringLiteral("elsewhere.txt"));
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(ReadFile(QStringLiteral("elsewhere.txt")), QByteArray("xtom is a cat."));
  QVERIFY(!window_->isWindowModified());
  QCOMPARE(window_->windowTitle(), QStringLiteral("elsewhere.txt[*] \u2014 Mirvak"));
}

void TestMainWindow::SaveThatCannotEncodeKeepsTheFile() {
  const QByteArray file("caf\xE9 is nice.");
  WriteFile(QStringLiteral("codes.txt"), file);
  Open();
  // An arrow has no Windows-1252 byte.
  QTest::keyClick(&Editor(), Qt::Key_Return);
  Editor().SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 3UL, "\xE2\x86\x92");
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(failures_.size(), 0);
  QCOMPARE(asked_.size(), 1);
  QCOMPARE(asked_[0].Text,
           QStringLiteral("Line 2 holds the character \u201C\u2192\u201D (U+2192), which "
                          "Windows-1252 cannot store. Save the file as UTF-8 instead?"));
  QCOMPARE(asked_[0].Answers, (QStringList{"Save as UTF-8", "Cancel"}));
  QVERIFY(window_->isWindowModified());
  QCOMPARE(ReadFile(QStringLiteral("codes.txt")), file);

  choices_ = QStringList{QStringLiteral("Save as UTF-8")};
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(ReadFile(QStringLiteral("codes.txt")), QByteArray("\n\xE2\x86\x92"
                                                             "caf\xC3\xA9 is nice."));
  QVERIFY(!window_->isWindowModified());
}

void TestMainWindow::CloseAsksOnlyWithUnsavedChanges_data() {
  QTest::addColumn<bool>("edit");
  QTest::addColumn<int>("answer");
  QTest::addColumn<int>("questions");
  QTest::addColumn<bool>("closed");
  QTest::addColumn<QByteArray>("fileAfter");
  QTest::newRow("unchanged: closes without asking")
      << false << static_cast<int>(SaveChoice::Cancel) << 0 << true << QByteArray("tom is a cat.");
  QTest::newRow("Cancel keeps the window")
      << true << static_cast<int>(SaveChoice::Cancel) << 1 << false << QByteArray("tom is a cat.");
  QTest::newRow("Discard closes and leaves the file")
      << true << static_cast<int>(SaveChoice::Discard) << 1 << true << QByteArray("tom is a cat.");
  QTest::newRow("Save writes the file and closes")
      << true << static_cast<int>(SaveChoice::Save) << 1 << true << QByteArray("xtom is a cat.");
}

void TestMainWindow::CloseAsksOnlyWithUnsavedChanges() {
  QFETCH(bool, edit);
  QFETCH(int, answer);
  QFETCH(int, questions);
  QFETCH(bool, closed);
  QFETCH(QByteArray, fileAfter);
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.");
  Open();
  if (edit) QTest::keyClicks(&Editor(), "x");
  saveAnswer_ = static_cast<SaveChoice>(answer);
  QCOMPARE(window_->close(), closed);
  QCOMPARE(saveQuestions_, questions);
  QCOMPARE(window_->isVisible(), !closed);
  QCOMPARE(ReadFile(QStringLiteral("codes.txt")), fileAfter);
}

QPair<int, int> TestMainWindow::Caret() const {
  int line = -1;
  int column = -1;
  Editor().getCursorPosition(&line, &column);
  return {line, column};
}

long TestMainWindow::PositionOf(int line, int column) const {
  return Editor().positionFromLineIndex(line, column);
}

QPoint TestMainWindow::PointOf(long position) const {
  const auto x = static_cast<int>(
      Editor().SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
  const auto y = static_cast<int>(
      Editor().SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position));
  // Inside the character's cell, below its top edge.
  const int lineHeight =
      static_cast<int>(Editor().SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
  return {x + 2, y + lineHeight / 2};
}

QString TestMainWindow::TipAt(long position) const {
  QToolTip::hideText();
  if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, kRunTimeout)) return QString();
  const QPoint point = PointOf(position);
  QTest::mouseMove(Editor().viewport(), point - QPoint(1, 0));
  QTest::mouseMove(Editor().viewport(), point);
  const bool shown = QTest::qWaitFor(
      [] { return QToolTip::isVisible() && !QToolTip::text().isEmpty(); }, kRunTimeout);
  return shown ? QToolTip::text() : QStringLiteral("<no tip>");
}

QStringList TestMainWindow::Squiggled() const {
  // The window's squiggle is indicator 8.
  const QByteArray bytes = Bytes();
  QStringList stretches;
  long start = -1;
  for (long position = 0; position <= bytes.size(); ++position) {
    const bool under =
        position < bytes.size() &&
        Editor().SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 8UL, position) > 0;
    if (under && start < 0) start = position;
    if (!under && start >= 0) {
      stretches.append(QString::fromUtf8(bytes.mid(start, position - start)));
      start = -1;
    }
  }
  return stretches;
}

namespace {

// A chain of two steps, a question answered maybe, and a statement line between them.
const QByteArray kChainDocument =
    "cats are mammals.\r\nmammals are animals.\r\nare cats animals?\r\n  are cats birds?";
const QStringList kCatsAnimalsRows = {
    QStringLiteral("line 3 \u201Care cats animals?\u201D is answered yes"),
    QStringLiteral("its rule: (cats, animals)"),
    QStringLiteral("line 1 \u201Ccats are mammals.\u201D rewrites cats at position 0: "
                   "(mammals, animals)"),
    QStringLiteral("line 2 \u201Cmammals are animals.\u201D states it"),
};
const QStringList kCatsBirdsRows = {
    QStringLiteral("line 4 \u201Care cats birds?\u201D is answered maybe"),
    QStringLiteral("its rule: (cats, birds)"),
    QStringLiteral("no statement decides it"),
};

}  // namespace

void TestMainWindow::WhyPanelFollowsTheCaret_data() {
  QTest::addColumn<int>("line");
  QTest::addColumn<QString>("heading");
  QTest::addColumn<QStringList>("rows");
  const QString none = QStringLiteral(
      "Line %1 holds no question and no answer of the last run: put the caret on one to see why "
      "it got its answer.");
  QTest::newRow("statement line") << 0 << none.arg(1) << QStringList();
  QTest::newRow("question line") << 2
                                 << QStringLiteral("Why the question on line 3 got its answer:")
                                 << kCatsAnimalsRows;
  QTest::newRow("indented question")
      << 3 << QStringLiteral("Why the question on line 4 got its answer:") << kCatsBirdsRows;
  QTest::newRow("marker line") << 4 << none.arg(5) << QStringList();
  QTest::newRow("answer line") << 6 << QStringLiteral("Why the answer on line 7:")
                               << kCatsAnimalsRows;
  QTest::newRow("answer maybe") << 8 << QStringLiteral("Why the answer on line 9:")
                                << kCatsBirdsRows;
}

void TestMainWindow::WhyPanelFollowsTheCaret() {
  QFETCH(int, line);
  QFETCH(QString, heading);
  QFETCH(QStringList, rows);
  WriteFile(QStringLiteral("codes.txt"), kChainDocument);
  Open();
  QTest::keyClick(&Editor(), Qt::Key_I, Qt::ControlModifier);
  QVERIFY(Why().isVisible());
  Run();
  QCOMPARE(Lines(),
           (QByteArrayList{"cats are mammals.", "mammals are animals.", "are cats animals?",
                           "  are cats birds?", kMarker, "", "are cats animals? - yes", "",
                           "  are cats birds? - maybe", ""}));
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < line; ++i) QTest::keyClick(&Editor(), Qt::Key_Down);
  QTest::keyClick(&Editor(), Qt::Key_End);
  QCOMPARE(Caret().first, line);
  // The editor tells of the caret's move when it next updates its view.
  QTRY_COMPARE(Why().Heading(), heading);
  QCOMPARE(Why().RowTexts(), rows);
}

void TestMainWindow::WhyPanelSaysWhenThereIsNothingToExplain() {
  WriteFile(QStringLiteral("codes.txt"), kChainDocument);
  Open();
  QTest::keyClick(&Editor(), Qt::Key_I, Qt::ControlModifier);
  QVERIFY2(Why().Heading().startsWith(QStringLiteral("No run yet")), qPrintable(Why().Heading()));
  QVERIFY(Why().RowTexts().isEmpty());

  Run();
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(&Editor(), Qt::Key_Down);
  QTest::keyClick(&Editor(), Qt::Key_Down);
  QTRY_COMPARE(Why().RowTexts(), kCatsAnimalsRows);

  // An edit anywhere leaves the explanations behind, also on the line that had one.
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(&Editor(), "x");
  QTest::keyClick(&Editor(), Qt::Key_Down);
  QTest::keyClick(&Editor(), Qt::Key_Down);
  QTRY_VERIFY2(
      Why().Heading().startsWith(QStringLiteral("The text has changed since the last run")),
      qPrintable(Why().Heading()));
  QVERIFY(Why().RowTexts().isEmpty());
  // Nor does hovering over an answer, nor a double click on it, go by the stale answers.
  QCOMPARE(window_->EditorTipAt(PositionOf(6, 4)), QString());
  QTest::mouseDClick(Editor().viewport(), Qt::LeftButton, Qt::NoModifier,
                     PointOf(PositionOf(6, 4)));
  QCOMPARE(Caret().first, 6);

  // The next run explains again, the text as it is now.
  Run();
  QTest::keyClick(&Editor(), Qt::Key_Up);
  QTest::keyClick(&Editor(), Qt::Key_Up);
  QTest::keyClick(&Editor(), Qt::Key_Up);
  QTest::keyClick(&Editor(), Qt::Key_Up);
  QCOMPARE(Caret().first, 2);
  // "xcats" is not "cats".
  QTRY_COMPARE(
      Why().RowTexts(),
      (QStringList{QStringLiteral("line 3 \u201Care cats animals?\u201D is answered maybe"),
                   QStringLiteral("its rule: (cats, animals)"),
                   QStringLiteral("no statement decides it")}));

  // A stopped run has nothing to explain.
  WriteFile(QStringLiteral("codes.txt"), RunawayDocument());
  Open();
  QVERIFY(Why().isVisible());
  StartRun();
  QVERIFY(window_->IsRunning());
  QVERIFY2(Why().Heading().startsWith(QStringLiteral("A run is going")),
           qPrintable(Why().Heading()));
  window_->StopRun();
  WaitForRunEnd();
  QVERIFY2(Why().Heading().startsWith(QStringLiteral("The run was stopped")),
           qPrintable(Why().Heading()));
}

void TestMainWindow::ClickOnAStatementInTheWhyPanelMovesTheCaret() {
  WriteFile(QStringLiteral("codes.txt"), kChainDocument);
  Open();
  QTest::keyClick(&Editor(), Qt::Key_I, Qt::ControlModifier);
  Run();
  // The caret on the answer; each row that names a sentence takes it to that sentence's line.
  struct Case {
    const char* name;
    int row;
    int line;  // 0-based; -1 for a row that names no sentence
  };
  const Case cases[] = {
      {"the question", 0, 2},
      {"the rule", 1, -1},
      {"the rewriting statement", 2, 0},
      {"the deciding statement", 3, 1},
  };
  // The rows are the panel's details part, which opens on request.
  Editor().setCursorPosition(6, 0);
  QTRY_COMPARE(Why().RowTexts(), kCatsAnimalsRows);
  QVERIFY(!Why().Rows()->isVisible());
  QTest::mouseClick(Why().DetailsButton(), Qt::LeftButton);
  QVERIFY(Why().Rows()->isVisible());
  for (const Case& c : cases) {
    Editor().setCursorPosition(6, 0);
    QTRY_COMPARE(Why().RowTexts(), kCatsAnimalsRows);
    QListWidget* rows = Why().Rows();
    const QRect where = rows->visualItemRect(rows->item(c.row));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, where.center());
    QVERIFY2(Caret() == qMakePair(c.line < 0 ? 6 : c.line, 0), c.name);
    if (c.line >= 0) QVERIFY2(Editor().hasFocus(), c.name);
  }
}

void TestMainWindow::WhyPanelVisibilityIsRemembered() {
  WriteFile(QStringLiteral("codes.txt"), kChainDocument);
  Open();
  // Hidden at first; Ctrl+I in the editor shows it.
  QVERIFY(!Why().isVisible());
  QCOMPARE(window_->Menus->WhyPanelAction->toolTip(), QStringLiteral("Why Panel (Ctrl+I)"));
  QTest::keyClick(&Editor(), Qt::Key_I, Qt::ControlModifier);
  QVERIFY(Why().isVisible());
  QVERIFY(window_->Menus->WhyPanelAction->isChecked());
  QVERIFY(window_->close());

  Open();
  QVERIFY(Why().isVisible());
  QVERIFY(window_->Menus->WhyPanelAction->isChecked());
  // The panel's own close button hides it as the menu does.
  QVERIFY(Why().close());
  QVERIFY(!window_->Menus->WhyPanelAction->isChecked());
  QVERIFY(window_->close());

  Open();
  QVERIFY(!Why().isVisible());
  window_->Menus->WhyPanelAction->trigger();
  QVERIFY(Why().isVisible());
  QTest::keyClick(&Editor(), Qt::Key_I, Qt::ControlModifier);
  QVERIFY(!Why().isVisible());
  QVERIFY(window_->close());
  Open();
  QVERIFY(!Why().isVisible());
}

void TestMainWindow::AnswerLeadsToItsQuestion_data() {
  QTest::addColumn<bool>("doubleClick");
  QTest::newRow("Ctrl+click") << false;
  QTest::newRow("double click") << true;
}

void TestMainWindow::AnswerLeadsToItsQuestion() {
  QFETCH(bool, doubleClick);
  WriteFile(QStringLiteral("codes.txt"), kChainDocument);
  Open();
  Run();
  const auto click = [&](int line, int column) {
    const QPoint point = PointOf(PositionOf(line, column));
    if (doubleClick) {
      QTest::mouseDClick(Editor().viewport(), Qt::LeftButton, Qt::NoModifier, point);
    } else {
      QTest::mouseClick(Editor().viewport(), Qt::LeftButton, Qt::ControlModifier, point);
    }
  };
  // To the question's words, also where the line begins with blanks.
  click(8, 5);
  QCOMPARE(Caret(), qMakePair(3, 2));
  click(6, 5);
  QCOMPARE(Caret(), qMakePair(2, 0));
  // Anywhere else the click is the editor's own.
  click(1, 3);
  QCOMPARE(Caret().first, 1);
  // A click without Ctrl on an answer stays there.
  QTest::mouseClick(Editor().viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(PositionOf(6, 5)));
  QCOMPARE(Caret(), qMakePair(6, 5));
}

void TestMainWindow::HoverOverAnAnswerShowsItsExplanation() {
  WriteFile(QStringLiteral("codes.txt"), kChainDocument);
  Open();
  Run();
  const auto hover = [&](int line, int column) { return TipAt(PositionOf(line, column)); };
  QCOMPARE(hover(6, 3), kCatsAnimalsRows.join(QLatin1Char('\n')));
  QCOMPARE(hover(8, 3), kCatsBirdsRows.join(QLatin1Char('\n')));
  // Elsewhere there is nothing to show.
  for (const int line : {0, 2, 4}) {
    QCOMPARE(window_->EditorTipAt(PositionOf(line, 3)), QString());
  }

  // A long chain shows its start and its end, each row within bounds.
  WriteFile(QStringLiteral("codes.txt"), "w are x w.\r\nw?");
  Open();
  Run();
  // After the note that the search was cut short.
  const QStringList parts = hover(4, 0).split(QStringLiteral("\n\n"));
  QCOMPARE(parts.size(), 2);
  QVERIFY2(parts[0].startsWith(QStringLiteral("The search for question 1")), qPrintable(parts[0]));
  // The answer, the rule, seven steps, a count of the 1,016 others, the last step, the end.
  const QStringList tip = parts[1].split(QLatin1Char('\n'));
  QCOMPARE(tip.size(), 12);
  QCOMPARE(tip[0], QStringLiteral("line 2 \u201Cw?\u201D is answered maybe"));
  QCOMPARE(tip[2],
           QStringLiteral("line 1 \u201Cw are x w.\u201D rewrites w at position 0: (x, w)"));
  QCOMPARE(tip[9], QStringLiteral("\u2026 1016 more steps \u2026"));
  QVERIFY2(tip[10].startsWith(
               QStringLiteral("line 1 \u201Cw are x w.\u201D rewrites w at position 1023: (x, x,")),
           qPrintable(tip[10]));
  QVERIFY2(tip[11].startsWith(QStringLiteral(
               "no statement decides it: the search was cut short by its rule length bound at (x, "
               "x,")),
           qPrintable(tip[11]));
  for (const QString& row : tip) QVERIFY2(row.size() <= 160, qPrintable(row));

  // The panel shows a thousand steps of it, the last one among them.
  QTest::keyClick(&Editor(), Qt::Key_I, Qt::ControlModifier);
  Editor().setCursorPosition(1, 0);
  QTRY_COMPARE(Why().RowTexts().size(), 1004);
  const QStringList rows = Why().RowTexts();
  QCOMPARE(rows[1001], QStringLiteral("\u2026 24 more steps \u2026"));
  QVERIFY2(rows[1002].contains(QStringLiteral(" at position 1023: ")),
           qPrintable(rows[1002].left(80)));
}

void TestMainWindow::WarningsAreSquigglesOnTheirSentences_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QStringList>("squiggled");
  QTest::addColumn<QString>("tip");  // what hovering over the first squiggle shows, in part
  QTest::addColumn<QString>("count");
  QTest::newRow("clean") << QByteArray(kChainDocument) << QStringList() << QString() << QString();
  QTest::newRow("no content words")
      << QByteArray("cats are animals. is a.\r\nare cats animals?")
      << QStringList{QStringLiteral("is a.")}
      << QStringLiteral(
             "Warning: this sentence has no content words, so it settles every "
             "question: every answer becomes yes.")
      << QStringLiteral("1 warning");
  QTest::newRow("one word and an extra period")
      << QByteArray("cats.\r\ndogs are animals..")
      << QStringList{QStringLiteral("cats."), QStringLiteral(".")}
      << QStringLiteral("Warning: this statement has one content word, \"cats\"")
      << QStringLiteral("2 warnings");
  QTest::newRow("growing statement")
      << QByteArray("cats are animals.\r\n  w are x w.\r\nw?")
      << QStringList{QStringLiteral("w are x w.")}
      << QStringLiteral("Warning: this statement rewrites \"w\" into something that holds")
      << QStringLiteral("1 warning");
  QTest::newRow("question without content words")
      << QByteArray("cats are animals.\r\n\xC3\xA9t\xC3\xA9 is summer. is a?")
      << QStringList{QStringLiteral("is a?")}
      << QStringLiteral("Warning: this question has no content words")
      << QStringLiteral("1 warning");
  // The lookalike is also a statement of one word: one squiggle, both messages.
  QTest::newRow("lookalike marker")
      << QByteArray("cats are animals.\r\n-------answers---------\r\nold answer - yes")
      << QStringList{QStringLiteral("-------answers---------")}
      << QStringLiteral("Warning: this line looks like the answers marker")
      << QStringLiteral("2 warnings");
}

void TestMainWindow::WarningsAreSquigglesOnTheirSentences() {
  QFETCH(QByteArray, text);
  QFETCH(QStringList, squiggled);
  QFETCH(QString, tip);
  QFETCH(QString, count);
  WriteFile(QStringLiteral("codes.txt"), text);
  Open();
  QCOMPARE(Squiggled(), QStringList());
  Run();
  QCOMPARE(Squiggled(), squiggled);
  QCOMPARE(window_->WarningsText(), count);
  if (squiggled.isEmpty()) return;
  const QString shown = TipAt(Bytes().indexOf(squiggled.first().toUtf8()));
  QVERIFY2(shown.startsWith(tip), qPrintable(shown));
  // A run of the document without them takes the squiggles away.
  QTest::keyClick(&Editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&Editor(), "cats are animals.");
  Run();
  QCOMPARE(Squiggled(), QStringList());
  QCOMPARE(window_->WarningsText(), QString());
}

// The run's thread checks the document once the answers are in the editor. Whatever reaches the
// window first, the check or one of these, the squiggles go on the sentences the run read and the
// run's words are offered: the window finishes the check before an edit changes the text, before
// it explains anything and before the completion list opens.
void TestMainWindow::RunsWarningsAndWordsAreThereWhateverComesFirst_data() {
  QTest::addColumn<int>("action");
  QTest::addColumn<QStringList>("squiggled");
  // A warning whose squiggle goes with its text is no longer counted.
  QTest::addColumn<QString>("count");
  const QString one = QStringLiteral("1 warning");
  QTest::newRow("typing in front of it") << 0 << QStringList{QStringLiteral("is a.")} << one;
  QTest::newRow("undoing the run") << 1 << QStringList{QStringLiteral("is a.")} << one;
  QTest::newRow("hovering over it") << 2 << QStringList{QStringLiteral("is a.")} << one;
  QTest::newRow("deleting its line's text") << 3 << QStringList() << QString();
  QTest::newRow("completing a word") << 4 << QStringList{QStringLiteral("is a.")} << one;
}

void TestMainWindow::RunsWarningsAndWordsAreThereWhateverComesFirst() {
  QFETCH(int, action);
  QFETCH(QStringList, squiggled);
  QFETCH(QString, count);
  WriteFile(QStringLiteral("codes.txt"), "cats are animals. is a.\r\nare cats animals?");
  Open();
  // The window tells of the run's end with the answers written and before the check can have
  // been taken in, so this comes first.
  bool checking = false;
  QString tip;
  QStringList offered;
  const QMetaObject::Connection connection =
      connect(window_.get(), &MainWindow::RunFinished, this, [&] {
        checking = window_->IsChecking();
        switch (action) {
          case 0:
            QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClicks(&Editor(), "dogs are animals. ");
            break;
          case 1:
            QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
            break;
          case 2:
            tip = window_->EditorTipAt(Bytes().indexOf("is a."));
            break;
          case 3:
            Editor().setSelection(0, 0, 0, Editor().lineLength(0) - 1);
            QTest::keyClick(&Editor(), Qt::Key_Delete);
            break;
          case 4:
            // The run's words are offered, though nothing was typed since the run.
            Editor().setCursorPosition(0, 2);
            QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
            offered = Completions().ShownItems();
            Completions().Close();
            break;
        }
      });
  Run();
  disconnect(connection);
  QVERIFY(checking);
  QCOMPARE(Squiggled(), squiggled);
  QTRY_COMPARE(window_->WarningsText(), count);
  if (action == 2) {
    QVERIFY2(tip.startsWith(QStringLiteral("Warning: this sentence has no content words")),
             qPrintable(tip));
  }
  if (action == 4) QCOMPARE(offered, QStringList{QStringLiteral("cats")});
}

}  // namespace mirvak

QTEST_MAIN(mirvak::TestMainWindow)
#include "MainWindowTest.moc"

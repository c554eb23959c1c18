// The window as a desktop editor's user expects it to behave: the document's file, where the
// keyboard goes, what a run may delete, the marks a run leaves and the problems list. Real files in
// a temporary working directory, real keys, the program's boxes answered through their hooks.
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/CompletionList.h"
#include "app/Duration.h"
#include "app/EditorMarks.h"
#include "app/FileFormatButtons.h"
#include "app/FindBar.h"
#include "app/MainWindow.h"
#include "app/MenuBar.h"
#include "app/MessageBox.h"
#include "app/ProblemsPanel.h"
#include "app/WhyPanel.h"
#include "tests/app/AppTestSupport.h"

namespace mirvak {

namespace {

const QByteArray kMarker = "--------answers---------";

// The letter after the "&" of a label, lowered; none for a label without one.
std::optional<QChar> Mnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return std::nullopt;
}

// The labels among `labels` that share their mnemonic with an earlier one, as "a / b".
QStringList Clashes(const QStringList& labels) {
  QStringList clashes;
  QMap<QChar, QString> taken;
  for (const QString& label : labels) {
    const std::optional<QChar> key = Mnemonic(label);
    if (!key) continue;
    if (taken.contains(*key)) clashes.append(taken[*key] + QStringLiteral(" / ") + label);
    taken.insert(*key, label);
  }
  return clashes;
}

}  // namespace

class TestWindowBehaviour : public QObject, public WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void FileRemovedOnDiskKeepsTheTextAsUnsavedWork();
  void RunGivesTheKeyboardBackWhereItWas();
  void RunAsksBeforeItDeletesLinesBelowTheMarker();
  void SavedRunIsTheSameAsTheCommandLines_data();
  void SavedRunIsTheSameAsTheCommandLines();
  void TypingAfterARunOnAnEmptyDocumentLeavesTheMarker();
  void CaretStaysInViewWhenTheWhyPanelShows();
  void UntitledDocumentIsNamedAndSavedAsAnyOther();
  void StartWithoutAFileIsAnUntitledDocumentWithAHint();
  void CompletionOffersWordsOnly();
  void AccessKeysAreUniqueAndLead();
  void CutShortMarksGoWithTheirAnswers();
  void ProblemsPanelListsWarningsAndCutShortAnswers();
  void WorkBudgetIsASettingOfLaterRuns();
  void TheManualPageListsEveryKey();
  void EditorIsPaperAndTheWindowSpeaksTheSystemsFont();
  void DurationsReadAsPeopleReadThem_data();
  void DurationsReadAsPeopleReadThem();
  void EncodingAndLineBreaksAreChangedInTheStatusBar_data();
  void EncodingAndLineBreaksAreChangedInTheStatusBar();
  void FindSaysWhichMatchAndMarksEveryOne();
  void EditActionsAreGreyedWhenTheyDoNothing();
  void RecentFilesHoldTheStartFileAndDropFilesThatAreGone();
  void WhyPanelSpeaksPlainlyFirst();

 private:
  // Questions asked through AskChoice, and the answers to give in turn (by their text); when
  // they are used up, the box is closed with Escape.
  struct Asked {
    QString Text;
    QStringList Answers;
  };
  QList<Asked> asked_;
  QStringList choices_;
  // The caret's line, and whether it is among the lines the editor shows.
  int CaretLine() const;
  bool CaretLineInView() const;
  // The lines that carry a cut-short answer's marks (markers 1 and 2).
  QList<int> CutShortLines() const;
  std::unique_ptr<QTemporaryDir> settingsDir_;
};

void TestWindowBehaviour::initTestCase() {
  SetApplicationNames();
  QStandardPaths::setTestModeEnabled(true);
  settingsDir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(settingsDir_->isValid());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_->path());
}

void TestWindowBehaviour::init() {
  StartTest();
  asked_.clear();
  choices_.clear();
  AskChoiceHook = [this](const QString& text, const QStringList& answers) {
    asked_.append({text, answers});
    if (choices_.isEmpty()) return static_cast<int>(answers.size()) - 1;
    return static_cast<int>(answers.indexOf(choices_.takeFirst()));
  };
  QSettings().clear();
}

void TestWindowBehaviour::cleanup() { EndTest(); }

void TestWindowBehaviour::FileRemovedOnDiskKeepsTheTextAsUnsavedWork() {
  const QByteArray text = "tom is a cat.\r\nis tom a cat?\r\n";
  WriteFile(QStringLiteral("notes.txt"), text);
  Open(QStringLiteral("notes.txt"));
  QSignalSpy checked(window_.get(), &MainWindow::FileChecked);
  QVERIFY(QFile::remove(PathOf(QStringLiteral("notes.txt"))));
  QTRY_VERIFY_WITH_TIMEOUT(!checked.isEmpty(), kRunTimeout);
  QVERIFY(window_->isWindowModified());
  QVERIFY2(window_->StatusText().contains(QStringLiteral("removed or renamed")),
           qPrintable(window_->StatusText()));

  // Closing asks, as for any unsaved work.
  saveAnswer_ = SaveChoice::Cancel;
  QVERIFY(!window_->close());
  QCOMPARE(saveQuestions_, 1);

  // Ctrl+S writes the text back where it was, without asking about another program's change.
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QVERIFY(asked_.isEmpty());
  QCOMPARE(ReadFile(QStringLiteral("notes.txt")), text);
  QVERIFY(!window_->isWindowModified());
  QVERIFY(window_->close());
  QCOMPARE(saveQuestions_, 1);
}

int TestWindowBehaviour::CaretLine() const {
  int line = -1;
  int column = -1;
  Editor().getCursorPosition(&line, &column);
  return line;
}

bool TestWindowBehaviour::CaretLineInView() const {
  const long first = Editor().SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
  const long shown = Editor().SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
  return CaretLine() >= first && CaretLine() < first + shown;
}

QList<int> TestWindowBehaviour::CutShortLines() const {
  QList<int> lines;
  for (long line = Editor().SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, 0UL, 6L); line >= 0;
       line = Editor().SendScintilla(QsciScintillaBase::SCI_MARKERNEXT,
                                     static_cast<unsigned long>(line + 1), 6L)) {
    lines.append(static_cast<int>(line));
  }
  return lines;
}

void TestWindowBehaviour::RunGivesTheKeyboardBackWhereItWas() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\nis tom a cat?");
  Open();
  QTest::keyClick(&Editor(), Qt::Key_H, Qt::ControlModifier);
  QLineEdit* replacement = window_->Menus->Find()->ReplacementText();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTRY_COMPARE(QApplication::focusWidget(), replacement);
  QTest::keyClick(replacement, Qt::Key_F9);
  WaitForRunEnd();
  QCOMPARE(QApplication::focusWidget(), replacement);
  QTest::keyClicks(QApplication::focusWidget(), "dog");
  QCOMPARE(replacement->text(), QStringLiteral("dog"));
  QCOMPARE(Lines().first(), QByteArray("tom is a cat."));
}

void TestWindowBehaviour::RunAsksBeforeItDeletesLinesBelowTheMarker() {
  const QByteArray text =
      "tom is a cat.\r\nis tom a cat?\r\n--------answers---------\r\n\r\nis tom a cat? - yes\r\n"
      "tom is a dog.\r\n\r\nis tom a dog?";
  WriteFile(QStringLiteral("codes.txt"), text);
  Open();
  const QByteArray before = Bytes();

  // Cancel, the box's Escape: no run, nothing deleted.
  StartRun();
  QVERIFY(!window_->IsRunning());
  QCOMPARE(asked_.size(), 1);
  // The lines the run would delete, each as the document check words it.
  QCOMPARE(
      asked_[0].Text,
      QStringLiteral("The run deletes 2 lines below the answers marker that are not answers:\n"
                     "Line 6: this line below the answers marker is not an answer, so the next run "
                     "deletes it.\n"
                     "Line 8: this line below the answers marker is not an answer, so the next run "
                     "deletes it.\n"
                     "Run anyway? Undo brings them back."));
  QCOMPARE(asked_[0].Answers, (QStringList{"Run", "Cancel"}));
  QCOMPARE(Bytes(), before);

  // Run: the lines go, one undo brings them back.
  choices_ = QStringList{QStringLiteral("Run")};
  Run();
  QCOMPARE(asked_.size(), 2);
  QVERIFY(!Bytes().contains("tom is a dog."));
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Bytes(), before);

  // Below the marker only answers: nothing to ask.
  WriteFile(
      QStringLiteral("codes.txt"),
      "tom is a cat.\r\nis tom a cat?\r\n--------answers---------\r\n\r\nis tom a cat? - yes");
  Open();
  Run();
  QCOMPARE(asked_.size(), 2);
}

void TestWindowBehaviour::SavedRunIsTheSameAsTheCommandLines_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::newRow("CR LF, no final break") << QByteArray("tom is a cat.\r\nis tom a cat?");
  QTest::newRow("LF, final break") << QByteArray("tom is a cat.\nis tom a cat?\n");
  QTest::newRow("old answers") << QByteArray(
      "tom is a cat.\r\nis tom a cat?\r\n--------answers---------\r\n\r\nis tom a cat? - maybe");
  QTest::newRow("Windows-1252, no questions") << QByteArray("caf\xE9 is nice.");
}

void TestWindowBehaviour::SavedRunIsTheSameAsTheCommandLines() {
  QFETCH(QByteArray, file);
  WriteFile(QStringLiteral("codes.txt"), file);
  WriteFile(QStringLiteral("line.txt"), file);
  QProcess mirvak;
  mirvak.setWorkingDirectory(dir_->path());
  mirvak.start(QStringLiteral(MIRVAK_BINARY), {QStringLiteral("-i"), QStringLiteral("line.txt")});
  QVERIFY(mirvak.waitForFinished(kRunTimeout));
  QCOMPARE(mirvak.exitCode(), 0);

  Open();
  Run();
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(ReadFile(QStringLiteral("codes.txt")), ReadFile(QStringLiteral("line.txt")));
}

void TestWindowBehaviour::TypingAfterARunOnAnEmptyDocumentLeavesTheMarker() {
  WriteFile(QStringLiteral("codes.txt"), "");
  Open();
  Run();
  QTest::keyClicks(&Editor(), "cats are animals.");
  QVERIFY2(Lines().contains(kMarker), Bytes().constData());
  QCOMPARE(Lines().first(), QByteArray("cats are animals."));
}

void TestWindowBehaviour::CaretStaysInViewWhenTheWhyPanelShows() {
  QByteArray text;
  for (int i = 0; i < 300; ++i) text += "cats are animals.\r\n";
  WriteFile(QStringLiteral("codes.txt"), text);
  Open();
  QVERIFY(!window_->Why->isVisible());
  // The caret on the last line the editor shows.
  const long shown = Editor().SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
  for (long i = 0; i + 1 < shown; ++i) QTest::keyClick(&Editor(), Qt::Key_Down);
  QVERIFY(CaretLineInView());
  QTest::keyClick(&Editor(), Qt::Key_I, Qt::ControlModifier);
  QVERIFY(window_->Why->isVisible());
  QTRY_VERIFY(Editor().SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN) < shown);
  QTRY_VERIFY2(CaretLineInView(), qPrintable(QString::number(CaretLine())));
}

void TestWindowBehaviour::UntitledDocumentIsNamedAndSavedAsAnyOther() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.");
  WriteFile(QStringLiteral("other.txt"), "tom is a dog.");
  Open();
  QTest::keyClick(&Editor(), Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(window_->windowTitle(), QStringLiteral("Untitled[*] \u2014 Mirvak"));
  QTest::keyClicks(&Editor(), "cats are animals.");

  // Opening another file asks about the untitled document by that name.
  QStringList namesAsked;
  AskToSaveHook = [&](const QString& name) {
    namesAsked.append(name);
    return SaveChoice::Cancel;
  };
  ChooseFileToOpenHook = [this] { return PathOf(QStringLiteral("other.txt")); };
  QTest::keyClick(&Editor(), Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(namesAsked, QStringList{QStringLiteral("Untitled")});

  // Ctrl+S is Save As, with its encoding and line-break choice, and the file joins Recent.
  std::optional<SaveAsChoice> offered;
  ChooseSaveAsHook = [&](const SaveAsChoice& what) {
    offered = what;
    return SaveAsChoice{PathOf(QStringLiteral("new.txt")), TextEncoding::Utf8, "\r\n"};
  };
  QTest::keyClick(&Editor(), Qt::Key_Return);
  QTest::keyClicks(&Editor(), "are cats animals?");
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QVERIFY(offered.has_value());
  QCOMPARE(ReadFile(QStringLiteral("new.txt")),
           QByteArray("cats are animals.\r\nare cats animals?"));
  QCOMPARE(window_->Menus->RecentFiles().value(0), PathOf(QStringLiteral("new.txt")));
  QCOMPARE(window_->windowTitle(), QStringLiteral("new.txt[*] \u2014 Mirvak"));
}

void TestWindowBehaviour::StartWithoutAFileIsAnUntitledDocumentWithAHint() {
  WriteFile(QStringLiteral("codes.txt"), "not opened unless named.");
  Open(QString());
  QCOMPARE(failures_.size(), 0);
  QCOMPARE(Lines(), QByteArrayList{""});
  QCOMPARE(FileName(), QString());
  QCOMPARE(window_->windowTitle(), QStringLiteral("Untitled[*] \u2014 Mirvak"));
  QVERIFY(!window_->isWindowModified());
  QCOMPARE(window_->StatusText(),
           QStringLiteral(
               "Write \u201Ccats are animals.\u201D and ask \u201Care cats animals?\u201D, then "
               "press F9. Examples: Help \u25B8 Writing a knowledge base."));
}

void TestWindowBehaviour::CompletionOffersWordsOnly() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\nis tom a cat?");
  Open();
  Run();
  Run();
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(&Editor(), Qt::Key_Return);
  QTest::keyClick(&Editor(), Qt::Key_Up);
  QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
  QCOMPARE(Completions().ShownItems(), (QStringList{"tom", "is", "a", "cat"}));
}

void TestWindowBehaviour::AccessKeysAreUniqueAndLead() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.");
  Open();
  QTest::keyClick(&Editor(), Qt::Key_H, Qt::ControlModifier);
  // Alt and a letter reach the menu bar's menus and the window's buttons and boxes alike.
  QStringList windowLabels;
  for (QAction* menu : window_->menuBar()->actions()) windowLabels.append(menu->text());
  for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
    if (button->isVisible()) windowLabels.append(button->text());
  }
  QCOMPARE(Clashes(windowLabels), QStringList());
  // Within each menu, each item has its own.
  for (QMenu* menu : window_->menuBar()->findChildren<QMenu*>()) {
    QStringList labels;
    for (QAction* action : menu->actions()) labels.append(action->text());
    QVERIFY2(Clashes(labels).isEmpty(),
             qPrintable(menu->title() + ": " + Clashes(labels).join(", ")));
  }

  // Every label of the Save As dialog with an access key leads to its box.
  QStringList labelsWithoutBuddy;
  QString dialogSeen;
  QTimer::singleShot(0, this, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    dialogSeen = dialog->objectName();
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      if (Mnemonic(label->text()) && label->buddy() == nullptr)
        labelsWithoutBuddy.append(label->text());
    }
    dialog->reject();
  });
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(dialogSeen, QStringLiteral("SaveAsDialog"));
  QCOMPARE(labelsWithoutBuddy, QStringList());
}

void TestWindowBehaviour::CutShortMarksGoWithTheirAnswers() {
  // "w are x w" makes every rewriting one word longer, so the search for "w?" meets its bound.
  WriteFile(QStringLiteral("codes.txt"), "w are x w.\r\nw?");
  Open();
  Run();
  QCOMPARE(Lines(), (QByteArrayList{"w are x w.", "w?", kMarker, "", "w? - maybe", ""}));
  QCOMPARE(CutShortLines(), QList<int>{4});
  QVERIFY(!window_->CutShortText().isEmpty());

  // Undoing the run takes its answers away, and their marks and note with them.
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Lines(), (QByteArrayList{"w are x w.", "w?"}));
  QTRY_COMPARE(CutShortLines(), QList<int>());
  QCOMPARE(window_->CutShortText(), QString());

  // Lines typed above move the marks along with their answer.
  Run();
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(&Editor(), Qt::Key_Return);
  QCOMPARE(CutShortLines(), QList<int>{5});
  QVERIFY(!window_->CutShortText().isEmpty());

  // A run that is stopped leaves no note of the run before it.
  QByteArray questions = "x are x x.\r\n";
  for (int i = 0; i < 100000; ++i) questions += "are x z" + QByteArray::number(i) + "?\r\n";
  Editor().SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, questions.constData());
  StartRun();
  QTRY_VERIFY_WITH_TIMEOUT(window_->StatusText().startsWith(QStringLiteral("Answering question ")),
                           kRunTimeout);
  window_->StopRun();
  WaitForRunEnd();
  QCOMPARE(window_->StatusText(), QStringLiteral("Run stopped."));
  QCOMPARE(window_->CutShortText(), QString());
  QCOMPARE(CutShortLines(), QList<int>());
}

void TestWindowBehaviour::ProblemsPanelListsWarningsAndCutShortAnswers() {
  WriteFile(QStringLiteral("codes.txt"), "w are x w.\r\ncats.\r\nw?\r\nare cats animals?");
  Open();
  ProblemsPanel& problems = *window_->Problems;
  QVERIFY(!problems.isVisible());
  Run();
  // The count in the status bar opens the list.
  auto* count = window_->findChild<QToolButton*>(QStringLiteral("WarningCount"));
  QVERIFY(count != nullptr && count->isVisible());
  QCOMPARE(count->text(), QStringLiteral("2 warnings"));
  QTest::mouseClick(count, Qt::LeftButton);
  QVERIFY(problems.isVisible());
  const QStringList rows = problems.RowTexts();
  QCOMPARE(rows.size(), 3);
  QVERIFY2(rows[0].startsWith(
               QStringLiteral("Line 1: warning: this statement rewrites \"w\" into something")),
           qPrintable(rows[0]));
  QVERIFY2(rows[1].startsWith(QStringLiteral("Line 2: warning: this statement has one content "
                                             "word, \"cats\"")),
           qPrintable(rows[1]));
  QCOMPARE(rows[2], QStringLiteral("Line 7: the search for question 1 \u201Cw?\u201D was cut short "
                                   "by its rule length bound, so it is answered maybe."));

  // A click on a row takes the caret there.
  QListWidget* list = problems.Rows();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(list->item(2)).center());
  QCOMPARE(CaretLine(), 6);
  QVERIFY(Editor().hasFocus());

  // F8 and Shift+F8 go from one problem to the next, around the end, the list following.
  struct Step {
    Qt::KeyboardModifiers modifiers;
    int line;
  };
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  const Step steps[] = {{Qt::NoModifier, 1},
                        {Qt::NoModifier, 6},
                        {Qt::NoModifier, 0},
                        {Qt::ShiftModifier, 6},
                        {Qt::ShiftModifier, 1}};
  for (const Step& step : steps) {
    QTest::keyClick(&Editor(), Qt::Key_F8, step.modifiers);
    QCOMPARE(CaretLine(), step.line);
    QCOMPARE(list->currentRow(), step.line == 0 ? 0 : step.line == 1 ? 1 : 2);
  }

  // Rows follow their lines as lines are typed above them.
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(&Editor(), Qt::Key_Return);
  QTRY_VERIFY2(problems.RowTexts().value(2).startsWith(QStringLiteral("Line 8: ")),
               qPrintable(problems.RowTexts().value(2)));
  QVERIFY2(problems.RowTexts().value(0).startsWith(QStringLiteral("Line 2: warning: ")),
           qPrintable(problems.RowTexts().value(0)));
  QCOMPARE(count->text(), QStringLiteral("2 warnings"));
}

// The run's work budget is a setting, chosen from the Run menu, written as mirvak's --budget
// takes it, and kept for later runs: once the searches have spent it, the questions not yet
// searched are answered maybe and listed as problems.
void TestWindowBehaviour::WorkBudgetIsASettingOfLaterRuns() {
  // Each "are x zI?" runs into its rule length after about half a million steps of work.
  WriteFile(QStringLiteral("codes.txt"),
            "cats are animals.\r\nx are x x.\r\nare x z1?\r\nare x z2?\r\nare x z3?\r\n"
            "are cats animals?");
  Open();
  QStringList labels;  // the value the box held when it was shown
  QStringList failures;
  QStringList answers;
  AskTextHook = [&](const QString&, const QString& value) -> std::optional<QString> {
    labels.append(value);
    if (answers.isEmpty()) return std::nullopt;
    return answers.takeFirst();
  };
  ShowFailureHook = [&](const QString&, const QString& text) { failures.append(text); };
  QAction* budget = window_->Menus->BudgetAction;
  QVERIFY(budget != nullptr);

  // Not a budget: said so, and asked again with what was written; then a budget of 1M.
  answers = {QStringLiteral("lots"), QStringLiteral("1000k")};
  budget->trigger();
  QCOMPARE(labels, (QStringList{QStringLiteral("1G"), QStringLiteral("lots")}));
  QCOMPARE(failures.size(), 1);
  QVERIFY2(failures[0].startsWith(QStringLiteral("\"lots\" is not a work budget")),
           qPrintable(failures[0]));
  QCOMPARE(QSettings().value(QStringLiteral("run/budget")).toString(), QStringLiteral("1M"));

  Run();
  // The first two questions spend the budget; the rest are not searched.
  const qsizetype answer = Lines().indexOf("are cats animals? - maybe");
  QVERIFY2(answer > 6, Lines().join('|').constData());
  QTest::keyClick(&Editor(), Qt::Key_F8);  // the Problems panel
  const QStringList rows = window_->Problems->RowTexts();
  QVERIFY2(rows.contains(QStringLiteral("Line %1: question 4 \u201Care cats animals?\u201D was "
                                        "not searched: the run's work budget was spent, so it is "
                                        "answered maybe.")
                             .arg(answer + 1)),
           qPrintable(rows.join(QLatin1Char('\n'))));
  QVERIFY2(rows.filter(QStringLiteral("was not searched")).size() == 2,
           qPrintable(rows.join(QLatin1Char('\n'))));

  // Cancelled: the budget stays. Then no budget at all: every question is searched.
  labels.clear();
  budget->trigger();
  QCOMPARE(labels, QStringList{QStringLiteral("1M")});
  answers = {QStringLiteral("0")};
  budget->trigger();
  QCOMPARE(QSettings().value(QStringLiteral("run/budget")).toString(), QStringLiteral("0"));
  Run();
  QVERIFY2(Lines().contains("are cats animals? - yes"), Lines().join('|').constData());
}

// Every key of the window's actions, as Help → Keyboard Shortcuts lists them, is in the manual
// page, so that what the page says does not fall behind the window.
void TestWindowBehaviour::TheManualPageListsEveryKey() {
  Open();
  QFile page(QStringLiteral(MIRVAK_SOURCE_DIR "/packaging/mirvak-gui.1"));
  QVERIFY(page.open(QIODevice::ReadOnly));
  // roff writes a hyphen as "\\-" where it must not become a dash.
  const QString manual =
      QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
  QStringList missing;
  for (const QAction* action : window_->findChildren<QAction*>()) {
    for (const QKeySequence& key : action->shortcuts()) {
      const QString text = key.toString(QKeySequence::PortableText);
      if (!manual.contains(text))
        missing.append(text + QStringLiteral(" (") + action->text() + ')');
    }
  }
  missing.removeDuplicates();
  QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

// The text is on paper, apart from the window's grey, with the caret's line lit; scroll bars come
// only when the text needs them; the window speaks in the system's font, the editor in its
// fixed-width one.
void TestWindowBehaviour::EditorIsPaperAndTheWindowSpeaksTheSystemsFont() {
  WriteFile(QStringLiteral("codes.txt"), "tom is a cat.\r\nis tom a cat?");
  Open();
  const QColor paper = window_->palette().color(QPalette::Base);
  QCOMPARE(Editor().paper(), paper);
  QVERIFY(Editor().lexer() != nullptr);
  QCOMPARE(Editor().lexer()->defaultPaper(), paper);
  QVERIFY(paper != window_->palette().color(QPalette::Window));
  QVERIFY(Editor().SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE) != 0);
  const long caretLine = Editor().SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACK);
  QVERIFY(caretLine != static_cast<long>(paper.red() | paper.green() << 8 | paper.blue() << 16));

  QVERIFY(!Editor().horizontalScrollBar()->isVisible());
  QVERIFY(!Editor().verticalScrollBar()->isVisible());
  // One line wider than the view brings the horizontal bar, many lines the vertical one.
  QTest::keyClick(&Editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&Editor(), QString(400, QLatin1Char('x')));
  QTRY_VERIFY(Editor().horizontalScrollBar()->isVisible());
  QVERIFY(!Editor().verticalScrollBar()->isVisible());
  for (int i = 0; i < 200; ++i) QTest::keyClick(&Editor(), Qt::Key_Return);
  QTRY_VERIFY(Editor().verticalScrollBar()->isVisible());

  QCOMPARE(window_->font(), QApplication::font());
  QCOMPARE(window_->menuBar()->font(), QApplication::font());
  QCOMPARE(window_->RunButton->font(), QApplication::font());
  QCOMPARE(Editor().lexer()->defaultFont().family(),
           QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

void TestWindowBehaviour::DurationsReadAsPeopleReadThem_data() {
  QTest::addColumn<qint64>("nanoseconds");
  QTest::addColumn<QString>("text");
  QTest::newRow("nothing") << qint64{0} << QStringLiteral("0.0 ms");
  QTest::newRow("a few microseconds") << qint64{40'000} << QStringLiteral("0.0 ms");
  QTest::newRow("tenths of a millisecond") << qint64{5'340'000} << QStringLiteral("5.3 ms");
  QTest::newRow("rounds up into whole milliseconds")
      << qint64{9'960'000} << QStringLiteral("10 ms");
  QTest::newRow("whole milliseconds") << qint64{840'400'000} << QStringLiteral("840 ms");
  QTest::newRow("rounds up into seconds") << qint64{999'600'000} << QStringLiteral("1.0 s");
  QTest::newRow("tenths of a second") << qint64{27'740'000'000} << QStringLiteral("27.7 s");
  QTest::newRow("rounds up into minutes") << qint64{59'960'000'000} << QStringLiteral("1 min 0 s");
  QTest::newRow("minutes and seconds") << qint64{125'400'000'000} << QStringLiteral("2 min 5 s");
}

void TestWindowBehaviour::DurationsReadAsPeopleReadThem() {
  QFETCH(qint64, nanoseconds);
  QFETCH(QString, text);
  QCOMPARE(DurationText(std::chrono::nanoseconds(nanoseconds)), text);
}

void TestWindowBehaviour::EncodingAndLineBreaksAreChangedInTheStatusBar_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("button");  // the status bar's button clicked
  QTest::addColumn<QString>("before");  // its text before
  QTest::addColumn<QString>("choice");  // the menu's entry chosen
  QTest::addColumn<QByteArray>("saved");
  QTest::newRow("LF to CR LF") << QByteArray("cats are cute.\nare cats cute?")
                               << QStringLiteral("LineBreaks") << QStringLiteral("LF")
                               << QStringLiteral("CR LF")
                               << QByteArray("cats are cute.\r\nare cats cute?");
  QTest::newRow("CR LF to LF") << QByteArray("cats are cute.\r\nare cats cute?")
                               << QStringLiteral("LineBreaks") << QStringLiteral("CR LF")
                               << QStringLiteral("LF")
                               << QByteArray("cats are cute.\nare cats cute?");
  QTest::newRow("UTF-8 to Windows-1252")
      << QByteArray("caf\xC3\xA9s are open.") << QStringLiteral("Encoding")
      << QStringLiteral("UTF-8") << QStringLiteral("Windows-1252")
      << QByteArray("caf\xE9s are open.");
  QTest::newRow("Windows-1252 to UTF-8")
      << QByteArray("caf\xE9s are open.") << QStringLiteral("Encoding")
      << QStringLiteral("Windows-1252") << QStringLiteral("UTF-8")
      << QByteArray("caf\xC3\xA9s are open.");
  QTest::newRow("UTF-8 to UTF-8 with BOM")
      << QByteArray("owls are birds.") << QStringLiteral("Encoding") << QStringLiteral("UTF-8")
      << QStringLiteral("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFowls are birds.");
}

// The status bar shows the file's encoding and line breaks; a click offers the others, the one
// chosen makes the document modified, and the next save writes it.
void TestWindowBehaviour::EncodingAndLineBreaksAreChangedInTheStatusBar() {
  QFETCH(QByteArray, file);
  QFETCH(QString, button);
  QFETCH(QString, before);
  QFETCH(QString, choice);
  QFETCH(QByteArray, saved);
  WriteFile(QStringLiteral("notes.txt"), file);
  Open(QStringLiteral("notes.txt"));
  auto* clicked = window_->statusBar()->findChild<QToolButton*>(button);
  QVERIFY(clicked != nullptr);
  QVERIFY(clicked->isVisible());
  QCOMPARE(clicked->text(), before);
  QVERIFY(!window_->isWindowModified());

  QTest::mouseClick(clicked, Qt::LeftButton);
  auto* menu = clicked->findChild<QMenu*>();
  QVERIFY(menu != nullptr);
  QTRY_VERIFY(menu->isVisible());
  QAction* chosen = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == before) QVERIFY(action->isChecked());
    if (action->text() == choice) chosen = action;
  }
  QVERIFY(chosen != nullptr);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
  QTRY_COMPARE(clicked->text(), choice);
  QVERIFY(window_->isWindowModified());
  // The text is as it was; only its file's format changes.
  QCOMPARE(ReadFile(QStringLiteral("notes.txt")), file);
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(ReadFile(QStringLiteral("notes.txt")), saved);
  QVERIFY(!window_->isWindowModified());
  QCOMPARE(clicked->text(), choice);
}

// The find bar says which match of how many the found one is, and marks every match while it is
// open.
void TestWindowBehaviour::FindSaysWhichMatchAndMarksEveryOne() {
  struct Case {
    const char* name;
    QByteArray text;
    const char* find;
    bool matchCase;
    bool wholeWord;
    int presses;  // of Enter in the find text
    const char* note;
    int marked;
  };
  const QByteArray owls = "Owls are birds.\r\nowlish owls.\r\nare owls fast?";
  const Case kCases[] = {
      {"the first", owls, "owls", false, false, 1, "1 of 3", 3},
      {"the second", owls, "owls", false, false, 2, "2 of 3", 3},
      {"around the end", owls, "owls", false, false, 4, "1 of 3", 3},
      {"match case", owls, "owls", true, false, 1, "1 of 2", 2},
      {"part of a word", owls, "owl", false, false, 2, "2 of 4", 4},
      {"whole word", owls, "owl", false, true, 1, "Not found", 0},
      {"beyond ASCII", "caf\xC3\xA9s and caf\xC3\xA9s.", "caf\u00E9s", false, false, 2, "2 of 2",
       2},
  };
  for (const Case& c : kCases) {
    WriteFile(QStringLiteral("codes.txt"), c.text);
    Open();
    QTest::keyClick(&Editor(), Qt::Key_F, Qt::ControlModifier);
    FindBar& bar = *window_->Menus->Find();
    bar.MatchCase()->setChecked(c.matchCase);
    bar.WholeWord()->setChecked(c.wholeWord);
    // QTest types ASCII only; other text comes in as an input method would give it.
    const QString find = QString::fromUtf8(c.find);
    if (std::all_of(find.begin(), find.end(), [](QChar ch) { return ch.unicode() < 0x80; })) {
      QTest::keyClicks(bar.FindText(), find);
    } else {
      bar.FindText()->insert(find);
    }
    for (int i = 0; i < c.presses; ++i) QTest::keyClick(bar.FindText(), Qt::Key_Return);
    QVERIFY2(bar.Note() == QLatin1String(c.note),
             qPrintable(QString::fromUtf8(c.name) + ": " + bar.Note()));
    // The runs of the find mark in the text.
    const auto marked = [this] {
      constexpr auto kFind = static_cast<unsigned long>(kFindIndicator);
      int runs = 0;
      const long length = Editor().SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
      for (long at = 0; at < length;) {
        if (Editor().SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kFind, at) != 0) ++runs;
        const long end = Editor().SendScintilla(QsciScintillaBase::SCI_INDICATOREND, kFind, at);
        at = end > at ? end : length;
      }
      return runs;
    };
    QVERIFY2(marked() == c.marked, c.name);
    QTest::keyClick(bar.FindText(), Qt::Key_Escape);
    QVERIFY2(marked() == 0, c.name);
    window_.reset();
  }
}

// Undo, Redo, Cut and Copy are greyed whenever they would do nothing.
void TestWindowBehaviour::EditActionsAreGreyedWhenTheyDoNothing() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  const MenuBar& menus = *window_->Menus;
  // Which of Undo, Redo, Cut and Copy may be chosen, as "UndoRedoCutCopy" with "-" for a greyed
  // one.
  const auto enabled = [&menus] {
    QString text;
    text += menus.UndoAction->isEnabled() ? QStringLiteral("U") : QStringLiteral("-");
    text += menus.RedoAction->isEnabled() ? QStringLiteral("R") : QStringLiteral("-");
    text += menus.CutAction->isEnabled() ? QStringLiteral("X") : QStringLiteral("-");
    text += menus.CopyAction->isEnabled() ? QStringLiteral("C") : QStringLiteral("-");
    return text;
  };
  QCOMPARE(enabled(), QStringLiteral("----"));  // a file just opened, nothing selected
  QTest::keyClicks(&Editor(), "x");
  QCOMPARE(enabled(), QStringLiteral("U---"));
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ShiftModifier);
  QCOMPARE(enabled(), QStringLiteral("U-XC"));
  QTest::keyClick(&Editor(), Qt::Key_Right);
  QCOMPARE(enabled(), QStringLiteral("U---"));
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(enabled(), QStringLiteral("-R--"));
  QCOMPARE(Lines(), QByteArrayList{"owls are birds."});
  QTest::keyClick(&Editor(), Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(enabled(), QStringLiteral("-RXC"));
  // While a run has the text, it can be copied but not changed.
  StartRun();
  QVERIFY(window_->IsRunning());
  QCOMPARE(enabled(), QStringLiteral("---C"));
  WaitForRunEnd();
  QCOMPARE(enabled().left(1), QStringLiteral("U"));
}

// The file the window was started on is among the recent files; a file that is gone is not.
void TestWindowBehaviour::RecentFilesHoldTheStartFileAndDropFilesThatAreGone() {
  WriteFile(QStringLiteral("first.txt"), "owls are birds.");
  WriteFile(QStringLiteral("second.txt"), "cats are animals.");
  Open(QStringLiteral("first.txt"));
  QCOMPARE(window_->Menus->RecentFiles(), QStringList{PathOf(QStringLiteral("first.txt"))});
  QVERIFY(window_->Menus->OpenFile(PathOf(QStringLiteral("second.txt"))));
  QCOMPARE(window_->Menus->RecentFiles(), (QStringList{PathOf(QStringLiteral("second.txt")),
                                                       PathOf(QStringLiteral("first.txt"))}));

  QVERIFY(QFile::remove(PathOf(QStringLiteral("first.txt"))));
  QMenu* recent = window_->Menus->RecentMenu();
  recent->popup(window_->mapToGlobal(QPoint(0, 0)));
  QTRY_VERIFY(recent->isVisible());
  QStringList items;
  for (const QAction* action : recent->actions()) {
    if (!action->isSeparator()) items.append(action->text());
  }
  QCOMPARE(items, (QStringList{QStringLiteral("&1 second.txt"), QStringLiteral("&Clear Menu")}));
  recent->hide();
  QCOMPARE(QSettings().value(QStringLiteral("File/Recent")).toStringList(),
           QStringList{PathOf(QStringLiteral("second.txt"))});
}

// The Why panel says in one plain sentence what an answer rests on; the rule and the steps wait
// in its details part.
void TestWindowBehaviour::WhyPanelSpeaksPlainlyFirst() {
  struct Case {
    const char* name;
    QByteArray text;
    int questionLine;  // 0-based
    const char* plain;
  };
  const Case kCases[] = {
      {"a chain", "cats are mammals.\r\n\r\n\r\nmammals are animals.\r\nare cats animals?", 4,
       "cats are mammals (line 1), and mammals are animals (line 4), so: yes"},
      {"one statement", "owls are birds.\r\nare owls birds?", 1,
       "owls are birds (line 1), so: yes"},
      {"nothing decides", "cats are mammals.\r\nare cats birds?", 1,
       "no statement decides it, so: maybe"},
  };
  for (const Case& c : kCases) {
    WriteFile(QStringLiteral("codes.txt"), c.text);
    Open();
    WhyPanel& why = *window_->Why;
    // The panel stays open from one window to the next.
    if (!why.isVisible()) QTest::keyClick(&Editor(), Qt::Key_I, Qt::ControlModifier);
    QVERIFY2(why.isVisible(), c.name);
    Run();
    Editor().setCursorPosition(c.questionLine, 0);
    QTRY_VERIFY2(!why.RowTexts().isEmpty(), c.name);
    QVERIFY2(why.PlainText() == QString::fromUtf8(c.plain),
             qPrintable(QString::fromUtf8(c.name) + ": " + why.PlainText()));
    QVERIFY2(why.findChild<QLabel*>(QStringLiteral("WhyPlain"))->isVisible(), c.name);
    // The technical rows only once the details are asked for.
    QVERIFY2(!why.Rows()->isVisible(), c.name);
    QTest::mouseClick(why.DetailsButton(), Qt::LeftButton);
    QVERIFY2(why.Rows()->isVisible(), c.name);
    QVERIFY2(why.RowTexts().value(1).startsWith(QStringLiteral("its rule: ")), c.name);
    window_.reset();
  }
}

}  // namespace mirvak

QTEST_MAIN(mirvak::TestWindowBehaviour)
#include "WindowBehaviourTest.moc"

// Live answers in the real window: the verdicts beside the questions follow the user's typing,
// never touch the text, agree with what F9 writes, and can be turned off.

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/LiveAnswers.h"
#include "app/MenuBar.h"
#include "app/WhyPanel.h"
#include "tests/app/AppTestSupport.h"

namespace mirvak {

class TestLiveAnswers : public QObject, public WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void VerdictsFollowTheTyping();
  void AnEditHidesTheAnswersOfTheTextBeforeIt();
  void VerdictsStayBesideTheirQuestionsAsLinesComeAndGo();
  void VerdictsAgreeWithTheRun();
  void WhyPanelExplainsALiveAnswer();
  void PastTheBudgetLiveAnswersPauseWithANote();
  void TurnedOffTheMarginGoesAndTheChoiceIsKept();

 private:
  LiveAnswers& Live() const { return *window_->Live; }
  // The margin's text on editor line `line` (0-based), as the editor holds it.
  QString MarginOf(int line) const;
  // Waits until the live answers are those of the editor's text.
  void WaitForAnswers() const;

  std::unique_ptr<QTemporaryDir> settingsDir_;
};

void TestLiveAnswers::initTestCase() {
  SetApplicationNames();
  QStandardPaths::setTestModeEnabled(true);
  settingsDir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(settingsDir_->isValid());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_->path());
}

void TestLiveAnswers::init() {
  QSettings().clear();
  StartTest();
}

void TestLiveAnswers::cleanup() { EndTest(); }

QString TestLiveAnswers::MarginOf(int line) const {
  QsciScintilla& editor = Editor();
  const long length =
      editor.SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, static_cast<unsigned long>(line),
                           static_cast<char*>(nullptr));
  QByteArray text(static_cast<qsizetype>(length) + 1, '\0');
  editor.SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, static_cast<unsigned long>(line),
                       text.data());
  text.truncate(static_cast<qsizetype>(length));
  return QString::fromUtf8(text);
}

void TestLiveAnswers::WaitForAnswers() const {
  QTRY_VERIFY_WITH_TIMEOUT(Live().IsCurrent(), kRunTimeout);
}

void TestLiveAnswers::VerdictsFollowTheTyping() {
  WriteFile(QStringLiteral("pets.txt"),
            "cats are mammals.\nmammals are plants.\nare cats animals? are cats mammals?\n"
            "x are x x.\nare x y?\n");
  Open(QStringLiteral("pets.txt"));
  WaitForAnswers();
  QCOMPARE(MarginOf(2), QStringLiteral("maybe, yes"));
  QCOMPARE(MarginOf(4), QStringLiteral("maybe (cut short)"));
  QCOMPARE(MarginOf(0), QString());

  // "plants." becomes "animals.": the first question is answered yes without a key more.
  QsciScintilla& editor = Editor();
  editor.setCursorPosition(1, 18);
  for (int i = 0; i < 6; ++i) QTest::keyClick(&editor, Qt::Key_Backspace);
  QTest::keyClicks(&editor, QStringLiteral("animals"));
  WaitForAnswers();
  QCOMPARE(editor.text(1), QStringLiteral("mammals are animals.\n"));
  QCOMPARE(MarginOf(2), QStringLiteral("yes, yes"));
  // The document holds what the user typed, and no answers.
  QVERIFY(!Bytes().contains("answers"));
}

void TestLiveAnswers::AnEditHidesTheAnswersOfTheTextBeforeIt() {
  WriteFile(QStringLiteral("pets.txt"), "cats are mammals.\nare cats mammals?\n");
  Open(QStringLiteral("pets.txt"));
  WaitForAnswers();
  QCOMPARE(Live().QuestionsOnLine(1).size(), std::size_t{1});
  QCOMPARE(MarginOf(1), QStringLiteral("yes"));

  QsciScintilla& editor = Editor();
  editor.setCursorPosition(1, 3);
  QTest::keyClick(&editor, Qt::Key_X);
  // At once, before any answer of the new text can have come: nothing of the old text is
  // given as an answer, and the edited line shows no verdict.
  QVERIFY(!Live().IsCurrent());
  QVERIFY(Live().QuestionsOnLine(1).empty());
  QCOMPARE(MarginOf(1), QString());
  WaitForAnswers();
  QCOMPARE(MarginOf(1), QStringLiteral("maybe"));
}

void TestLiveAnswers::VerdictsStayBesideTheirQuestionsAsLinesComeAndGo() {
  WriteFile(QStringLiteral("pets.txt"),
            "cats are mammals.\nare cats mammals?\nare mammals cats?\ndogs are pets.\n");
  Open(QStringLiteral("pets.txt"));
  WaitForAnswers();
  QsciScintilla& editor = Editor();
  const QStringList before = {QString(), QStringLiteral("yes"), QStringLiteral("sometimes"),
                              QString()};
  for (int line = 0; line < 4; ++line) QCOMPARE(MarginOf(line), before[line]);

  // Three lines come before the questions, then two go: every verdict stands beside its
  // question and no line keeps one that moved away.
  editor.setCursorPosition(0, 0);
  for (int i = 0; i < 3; ++i) QTest::keyClick(&editor, Qt::Key_Return);
  WaitForAnswers();
  for (int line = 0; line < 7; ++line) {
    QCOMPARE(MarginOf(line), line < 3 ? QString() : before[line - 3]);
  }
  editor.setSelection(0, 0, 2, 0);
  QTest::keyClick(&editor, Qt::Key_Delete);
  WaitForAnswers();
  for (int line = 0; line < 6; ++line) {
    QCOMPARE(MarginOf(line), line < 1 ? QString() : line < 5 ? before[line - 1] : QString());
  }
}

void TestLiveAnswers::VerdictsAgreeWithTheRun() {
  WriteFile(QStringLiteral("zoo.txt"),
            "lions are cats.\ncats are mammals.\nmammals are animals.\nanimals are mammals.\n"
            "are lions animals?\nare animals lions?\nare mammals cats?\nare lions lions?\n");
  Open(QStringLiteral("zoo.txt"));
  WaitForAnswers();
  // Edits of every kind on the way: keys that break a line, a pasted block of lines, a line
  // deleted, a word replaced.
  QsciScintilla& editor = Editor();
  editor.setCursorPosition(1, 17);
  QTest::keyClick(&editor, Qt::Key_Return);
  QTest::keyClicks(&editor, QStringLiteral("cats are lions."));
  editor.insertAt(QStringLiteral("tigers are cats.\nlions are tigers.\n"), 0, 0);
  editor.setSelection(4, 0, 5, 0);
  QTest::keyClick(&editor, Qt::Key_Delete);
  editor.setSelection(0, 0, 0, 6);
  editor.replaceSelectedText(QStringLiteral("pumas"));
  QCOMPARE(editor.text(),
           QStringLiteral("pumas are cats.\nlions are tigers.\nlions are cats.\n"
                          "cats are mammals.\nmammals are animals.\n"
                          "animals are mammals.\nare lions animals?\n"
                          "are animals lions?\nare mammals cats?\nare lions lions?\n"));
  WaitForAnswers();
  QStringList live;
  for (int line = 6; line < 10; ++line) live.append(MarginOf(line));
  Run();
  QStringList written;
  const QByteArrayList lines = Lines();
  const qsizetype marker = lines.indexOf("--------answers---------");
  QVERIFY(marker > 0);
  for (qsizetype i = marker + 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    if (line.isEmpty()) continue;
    written.append(QString::fromUtf8(line.mid(line.lastIndexOf(" - ") + 3)));
  }
  QCOMPARE(live, written);
  // The answers block is below the marker, so the questions above keep their live verdicts.
  WaitForAnswers();
  for (int line = 6; line < 10; ++line) QCOMPARE(MarginOf(line), live[line - 6]);
}

void TestLiveAnswers::WhyPanelExplainsALiveAnswer() {
  WriteFile(QStringLiteral("pets.txt"),
            "cats are mammals.\nmammals are animals.\nare cats animals?\n");
  Open(QStringLiteral("pets.txt"));
  window_->Menus->WhyPanelAction->setChecked(true);
  WaitForAnswers();
  Editor().setCursorPosition(2, 0);
  QTRY_VERIFY_WITH_TIMEOUT(window_->Why->PlainText().contains(QStringLiteral("so: yes")),
                           kRunTimeout);
  QVERIFY(window_->Why->PlainText().contains(QStringLiteral("(line 1)")));
  QVERIFY(window_->Why->PlainText().contains(QStringLiteral("(line 2)")));
}

void TestLiveAnswers::PastTheBudgetLiveAnswersPauseWithANote() {
  WriteFile(QStringLiteral("pets.txt"),
            "cats are mammals.\nmammals are animals.\nare cats animals?\nare mammals cats?\n");
  Open(QStringLiteral("pets.txt"));
  WaitForAnswers();
  QCOMPARE(MarginOf(2), QStringLiteral("yes"));
  // The first question's search spends the whole budget, so the second would go unsearched.
  Live().SetBudget(1);
  WaitForAnswers();
  QVERIFY(!Live().PauseNote().isEmpty());
  QCOMPARE(window_->StatusText(), Live().PauseNote());
  QCOMPARE(MarginOf(2), QString());
  QVERIFY(Live().QuestionsOnLine(2).empty());
  // F9 still answers, within the budget the run has.
  Run();
  QVERIFY(Bytes().contains("are cats animals? - yes"));

  Live().SetBudget(kDefaultRunBudget);
  WaitForAnswers();
  QVERIFY(Live().PauseNote().isEmpty());
  QVERIFY(!window_->StatusText().startsWith(QStringLiteral("Live answers paused")));
  QCOMPARE(MarginOf(2), QStringLiteral("yes"));
}

void TestLiveAnswers::TurnedOffTheMarginGoesAndTheChoiceIsKept() {
  WriteFile(QStringLiteral("pets.txt"), "cats are mammals.\nare cats mammals?\n");
  Open(QStringLiteral("pets.txt"));
  QAction& action = *window_->Menus->LiveAnswersAction;
  QVERIFY(action.isChecked());
  WaitForAnswers();
  QCOMPARE(MarginOf(1), QStringLiteral("yes"));
  action.trigger();
  QVERIFY(!Live().IsEnabled());
  QCOMPARE(MarginOf(1), QString());
  QCOMPARE(Editor().marginWidth(2), 0);
  QCOMPARE(QSettings().value(QStringLiteral("View/LiveAnswers")).toBool(), false);

  // The next window starts without them, and the choice can be taken back.
  window_.reset();
  Open(QStringLiteral("pets.txt"));
  QVERIFY(!window_->Menus->LiveAnswersAction->isChecked());
  QVERIFY(!Live().IsEnabled());
  window_->Menus->LiveAnswersAction->trigger();
  WaitForAnswers();
  QCOMPARE(MarginOf(1), QStringLiteral("yes"));
}

}  // namespace mirvak

QTEST_MAIN(mirvak::TestLiveAnswers)
#include "LiveAnswersTest.moc"

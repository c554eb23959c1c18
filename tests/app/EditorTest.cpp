// The editor as a user meets it: the highlighter for this language, the completion list, the menus,
// the find bar and go-to-line, on the real window with real files in a temporary working
// directory and real key presses. Settings live in Qt's test location and start empty.
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "app/CompletionList.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/MirvakLexer.h"

namespace {

const QByteArray kMarker = "--------answers---------";

// One letter per style in the expected styles of a line; a blank stands for Default too, so a line
// and its styles read side by side.
char StyleLetter(int style) {
  switch (style) {
    case MirvakLexer::Default: return '.';
    case MirvakLexer::LinkWord: return 'L';
    case MirvakLexer::FirstWord: return 'F';
    case MirvakLexer::Question: return 'Q';
    case MirvakLexer::QuestionLinkWord: return 'q';
    case MirvakLexer::SentenceEnd: return 'E';
    case MirvakLexer::Marker: return 'M';
    case MirvakLexer::Answer: return 'A';
    case MirvakLexer::VerdictYes: return 'Y';
    case MirvakLexer::VerdictSometimes: return 'S';
    case MirvakLexer::VerdictMaybe: return 'm';
    case MirvakLexer::VerdictCutShort: return 'C';
    default: return '#';
  }
}

}  // namespace

class TestEditor : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void HighlighterStylesWhatARunReads();
  void HighlighterColoursEachVerdictOfARun();
  void HighlighterStylesOnlyWhatIsShown();
  void HighlighterIsTheDefaultAndDrawsNoComment();

  void CompletionReopenedAfterAFullStopTakesNothingUntouched();
  void CompletionBeforeAnyRunSaysWhy();

 private:
  void WriteFile(const QString& name, const QByteArray& bytes) const;
  QByteArray ReadFile(const QString& name) const;
  TForm1& Open(const QString& name = QStringLiteral("codes.txt"));
  QsciScintilla& Editor() const { return *form_->Editor; }
  CompletionList& Proposal() const { return *form_->Proposal; }
  QByteArrayList Lines() const;
  QByteArray Styles(int line) const;
  void Run() const { QTest::keyClick(&Editor(), Qt::Key_F9); }

  std::unique_ptr<QTemporaryDir> dir_;
  QString previousDir_;
  std::unique_ptr<TForm1> form_;
  QStringList failures_;
  int saveQuestions_ = 0;
  SaveChoice saveAnswer_ = SaveChoice::Cancel;
};

void TestEditor::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

void TestEditor::init() {
  QSettings().clear();
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  previousDir_ = QDir::currentPath();
  QVERIFY(QDir::setCurrent(dir_->path()));
  failures_.clear();
  saveQuestions_ = 0;
  saveAnswer_ = SaveChoice::Cancel;
  ShowFailureHook = [this](const QString&, const QString& text) { failures_.append(text); };
  AskToSaveHook = [this](const QString&) {
    ++saveQuestions_;
    return saveAnswer_;
  };
}

void TestEditor::cleanup() {
  if (form_) {
    form_->Editor->setModified(false);
    form_.reset();
  }
  ShowFailureHook = nullptr;
  AskToSaveHook = nullptr;
  QDir::setCurrent(previousDir_);
  dir_.reset();
  QSettings().clear();
}

void TestEditor::WriteFile(const QString& name, const QByteArray& bytes) const {
  QFile file(dir_->filePath(name));
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestEditor::ReadFile(const QString& name) const {
  QFile file(dir_->filePath(name));
  if (!file.open(QIODevice::ReadOnly)) return "<cannot read " + name.toUtf8() + ">";
  return file.readAll();
}

TForm1& TestEditor::Open(const QString& name) {
  form_ = std::make_unique<TForm1>(name.toStdString());
  form_->show();
  form_->activateWindow();
  if (!QTest::qWaitForWindowActive(form_.get())) qWarning("the window did not become active");
  Editor().setFocus();
  return *form_;
}

QByteArrayList TestEditor::Lines() const {
  QByteArrayList lines;
  const long count = Editor().SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
  for (long line = 0; line < count; ++line) {
    QByteArray text = Editor().text(static_cast<int>(line)).toUtf8();
    while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
    lines.append(text);
  }
  return lines;
}

// The styles of a line's characters (its line end left out) as letters, styled first as the
// editor would style them to show the whole document.
QByteArray TestEditor::Styles(int line) const {
  Editor().SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
  const long start = Editor().SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  const long end = Editor().SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
  QByteArray styles;
  for (long position = start; position < end; ++position) {
    styles.append(StyleLetter(
        static_cast<int>(Editor().SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position))));
  }
  return styles;
}

void TestEditor::HighlighterStylesWhatARunReads() {
  // F first word of a statement, L link word, . other content word or blank, Q question word,
  // q link word in a question, E end of a sentence, M marker, A answers region, Y S m verdicts.
  struct Case {
    const char* name;
    const char* line;
    const char* styles;
  };
  const Case kCases[] = {
      {"statement", "owls are birds.", "FFFF.LLL......E"},
      {"question up to its mark", "are owls birds?", "qqq.QQQQ.QQQQQE"},
      {"apostrophe is part of a word, then a question",
       "Owls don't fly. is the owl (big)?", "FFFF..........E.qq.qqq.QQQ.QQQQQE"},
      {"braces and parentheses are words, not comments", "{x} is (y z).",
       "FFF.LL......E"},
      {"a tab joins two words", "cats\tare animals.", "FFFFFFFF........E"},
      {"link words in capitals, no full stop", "IS A Cat", "LL.L.FFF"},
      {"a full stop ends a sentence anywhere", "pi is 3.14", "FF.LL..EFF"},
      {"Pascal keywords are plain words", "do begin end type.", "LL.FFFFF.........E"},
      {"marker", kMarker.constData(), "MMMMMMMMMMMMMMMMMMMMMMMM"},
      {"answer yes", "are owls birds? - yes", "AAAAAAAAAAAAAAAAAAYYY"},
      {"answer sometimes", " are birds owls? - sometimes", "AAAAAAAAAAAAAAAAAAASSSSSSSSS"},
      {"answer maybe", "are owls fish? - maybe", "AAAAAAAAAAAAAAAAAmmmmm"},
      {"a line of the answers region that is no answer", "notes. here?", "AAAAAAAAAAAA"},
  };
  QByteArray file;
  for (const Case& c : kCases) file += QByteArray(c.line) + "\r\n";
  WriteFile(QStringLiteral("codes.txt"), file);
  Open();
  int line = 0;
  for (const Case& c : kCases) {
    QByteArray expected(c.styles);
    // Each letter stands for one byte of the line.
    QCOMPARE(expected.size(), QByteArray(c.line).size());
    QVERIFY2(Styles(line) == expected,
             qPrintable(QStringLiteral("%1: \"%2\" styled %3, expected %4")
                            .arg(QLatin1String(c.name), QLatin1String(c.line),
                                 QLatin1String(Styles(line)), QLatin1String(expected))));
    ++line;
  }
}

void TestEditor::HighlighterColoursEachVerdictOfARun() {
  // "w are x w" makes every rewriting one word longer, so the search for "w?" meets its bound.
  WriteFile(QStringLiteral("codes.txt"),
            "cats are mammals.\r\nmammals are animals.\r\nw are x w.\r\n"
            "are cats animals? are animals cats?\r\nare cats fish? w?");
  Open();
  Run();
  const QByteArrayList lines = Lines();
  QCOMPARE(lines.mid(5), (QByteArrayList{kMarker, "", "are cats animals? - yes",
                                         " are animals cats? - sometimes", "",
                                         "are cats fish? - maybe", " w? - maybe"}));
  QCOMPARE(Styles(5), QByteArray(24, 'M'));
  QVERIFY(Styles(7).endsWith("AAYYY"));
  QVERIFY(Styles(8).endsWith("AASSSSSSSSS"));
  QVERIFY(Styles(10).endsWith("AAmmmmm"));
  QCOMPARE(Styles(11), QByteArray("AAAAAACCCCC"));

  // The answers region is tinted; what the user wrote is not.
  const auto paper = [this](int style) {
    return Editor().SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, style);
  };
  QVERIFY(paper(MirvakLexer::Answer) != paper(MirvakLexer::Default));
  QCOMPARE(paper(MirvakLexer::Marker), paper(MirvakLexer::Answer));
  QCOMPARE(paper(MirvakLexer::LinkWord), paper(MirvakLexer::Default));
  // Each verdict has a colour of its own.
  const auto colour = [this](int style) {
    return Editor().SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style);
  };
  const QList<long> verdictColours{colour(MirvakLexer::VerdictYes),
                                   colour(MirvakLexer::VerdictSometimes),
                                   colour(MirvakLexer::VerdictMaybe),
                                   colour(MirvakLexer::VerdictCutShort)};
  for (int i = 0; i < verdictColours.size(); ++i) {
    QCOMPARE(verdictColours.count(verdictColours[i]), 1);
  }
}

void TestEditor::HighlighterStylesOnlyWhatIsShown() {
  QByteArray file;
  for (int i = 0; i < 100000; ++i) file += "owls are birds. are owls birds?\r\n";
  WriteFile(QStringLiteral("codes.txt"), file);
  Open();
  QTest::qWait(0);
  Editor().repaint();
  const long styled = Editor().SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
  QVERIFY2(styled > 0, "the lines on show are styled");
  QVERIFY2(styled < file.size() / 100, qPrintable(QString::number(styled)));

  // Typing restyles from its own line on, not from the top.
  QTest::keyClick(&Editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&Editor(), "cats are owls.");
  Editor().repaint();
  const long lastLine = Editor().SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) - 1;
  QCOMPARE(Styles(static_cast<int>(lastLine)), QByteArray("FFFF.LLL.....E"));
}

void TestEditor::HighlighterIsTheDefaultAndDrawsNoComment() {
  WriteFile(QStringLiteral("codes.txt"), "(* owls *) are { birds }.");
  Open();
  auto* lexer = qobject_cast<MirvakLexer*>(Editor().lexer());
  QVERIFY(lexer != nullptr);
  QVERIFY(lexer->font(MirvakLexer::FirstWord).bold());
  QVERIFY(!lexer->font(MirvakLexer::Default).bold());
  QVERIFY(!lexer->font(MirvakLexer::LinkWord).italic());
  QCOMPARE(Styles(0), QByteArray("FF.........LLL..........E"));
}

void TestEditor::CompletionReopenedAfterAFullStopTakesNothingUntouched() {
  // Each case types "owls are bi" on a new line, Ctrl+Space, ".", then its keys. The run read the
  // words ?, owls, are, birds, cats.
  struct Case {
    const char* name;
    QTestEventList keys;
    QByteArrayList lines;  // the lines from the typed one on
    bool open;
  };
  // Typed text, then keys.
  const auto events = [](const char* text, std::initializer_list<Qt::Key> keys) {
    QTestEventList list;
    list.addKeyClicks(QString::fromLatin1(text));
    for (Qt::Key key : keys) list.addKeyClick(key);
    return list;
  };
  const Case kCases[] = {
      {"Enter closes the list and starts a new line", events("", {Qt::Key_Return}),
       {"owls are birds.", ""}, false},
      {"a space closes the list and is typed", events(" ", {}), {"owls are birds. "}, false},
      {"a full stop closes the list and is typed", events(".", {}), {"owls are birds.."}, false},
      {"Escape closes the list", events("", {Qt::Key_Escape}), {"owls are birds."}, false},
      {"after a letter Enter takes the word", events("c", {Qt::Key_Return}),
       {"owls are birds.cats"}, false},
      {"after moving the selection Enter takes the word",
       events("", {Qt::Key_Down, Qt::Key_Return}), {"owls are birds.owls"}, false},
      {"a letter narrows the reopened list", events("o", {}), {"owls are birds.o"}, true},
  };
  for (const Case& c : kCases) {
    const QString name = QString::fromLatin1(c.name);
    WriteFile(QStringLiteral("codes.txt"), "owls are birds. cats are owls.");
    Open();
    Run();
    QTest::keyClick(&Editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&Editor(), Qt::Key_End);
    QTest::keyClick(&Editor(), Qt::Key_Return);
    QTest::keyClicks(&Editor(), "owls are bi");
    QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY2(Proposal().IsOpen(), qPrintable(name));
    QTest::keyClicks(&Editor(), ".");
    QVERIFY2(Proposal().IsOpen(), qPrintable(name + ": the list opens again after the full stop"));
    QTestEventList keys = c.keys;
    keys.simulate(&Editor());
    const QByteArrayList lines = Lines().mid(1, c.lines.size());
    QVERIFY2(lines == c.lines, qPrintable(name + ": " + QString::fromUtf8(lines.join('|'))));
    QVERIFY2(Proposal().IsOpen() == c.open, qPrintable(name));
    form_->Editor->setModified(false);
    form_.reset();
  }
}

void TestEditor::CompletionBeforeAnyRunSaysWhy() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
  QVERIFY(!Proposal().IsOpen());
  QCOMPARE(form_->statusBar()->currentMessage(),
           QStringLiteral("Run (F9) first: the list offers the words the last run read."));
  QCOMPARE(Lines(), QByteArrayList{"owls are birds."});
  // Once a run has read words, the list opens and the note is gone.
  Run();
  QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
  QVERIFY(Proposal().IsOpen());
  QCOMPARE(form_->statusBar()->currentMessage(), QString());
}

QTEST_MAIN(TestEditor)
#include "EditorTest.moc"

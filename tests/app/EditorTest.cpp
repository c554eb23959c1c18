// The editor as a user meets it: the highlighter for this language, the completion list, the menus,
// the find bar and go-to-line, on the real window with real files in a temporary working
// directory and real key presses. Settings live in Qt's test location and start empty.
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

#include "app/CompletionList.h"
#include "app/FindBar.h"
#include "app/MainWindow.h"
#include "app/MenuBar.h"
#include "app/MessageBox.h"
#include "app/MirvakLexer.h"
#include "engine/Reasoner.h"
#include "engine/Syntax.h"
#include "tests/app/AppTestSupport.h"

namespace mirvak {

namespace {

// The line a run puts between the user's text and the answers. It is 24 bytes long, which the
// expected styles below rely on, one M for each byte.
const QByteArray kMarker = "--------answers---------";

// One letter per style in the expected styles of a line; a blank stands for Default too, so a line
// and its styles read side by side.
char StyleLetter(int style) {
  switch (style) {
    case MirvakLexer::Default:
      return '.';
    case MirvakLexer::LinkWord:
      return 'L';
    case MirvakLexer::FirstWord:
      return 'F';
    case MirvakLexer::Question:
      return 'Q';
    case MirvakLexer::QuestionLinkWord:
      return 'q';
    case MirvakLexer::SentenceEnd:
      return 'E';
    case MirvakLexer::Marker:
      return 'M';
    case MirvakLexer::Answer:
      return 'A';
    case MirvakLexer::VerdictYes:
      return 'Y';
    case MirvakLexer::VerdictSometimes:
      return 'S';
    case MirvakLexer::VerdictMaybe:
      return 'm';
    case MirvakLexer::VerdictCutShort:
      return 'C';
    default:
      // No expected string contains '#', so a style missing from this switch makes the comparison
      // fail instead of passing for another.
      return '#';
  }
}

}  // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each test function. The
// window, the recorded save questions and the failures come from WindowFixture. QObject has to
// stay the first base, because moc requires it.
class TestEditor : public QObject, public WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void HighlighterStylesWhatARunReads();
  void HighlighterAgreesWithTheReader();
  void HighlighterColoursEachVerdictOfARun();
  void HighlighterStylesOnlyWhatIsShown();
  void HighlighterFollowsWhichAnswersWereCutShort();
  void HighlighterIsTheDefaultAndDrawsNoComment();

  void CompletionReopenedAfterAFullStopTakesNothingUntouched();
  void CompletionBeforeAnyRunSaysWhy();

  void EveryActionSaysItsKey();
  void OpenAsksAboutUnsavedChangesFirst();
  void SaveAsWritesTheEncodingAndLineBreakChosen();
  void NewDocumentSavesThroughSaveAs();
  void QuitAsksAboutUnsavedChanges();
  void ReloadReadsTheFileAgainAsOneUndoStep();
  void RecentFilesKeepTheLastEight();
  void FindBarFindsNextAndPrevious();
  void ReplaceAllIsOneUndoStep();
  void GoToLineMovesTheCaret();
  void ZoomKeys();
  void DroppedFileOpens();
  void PascalHighlightingIsRemembered();
  void LineNumbersAndWordWrap();
  void LineNumbersWidenAsTheDocumentGrows();
  void AssistiveTechnologyIsToldOfEditsOnlyWhileListening();
  void HelpShowsTheLanguageGuide();

 private:
  QByteArray Styles(int line) const;
  // Dereferences window_, so it may be called only while a window is open: after Open() and before
  // window_.reset(). A reference taken from it ends with that window.
  MenuBar& Menus() const { return *window_->Menus; }
};

// Both calls have to come before init() makes its first QSettings, because a default-constructed
// QSettings finds its store through the application's names.
void TestEditor::initTestCase() {
  SetApplicationNames();
  QStandardPaths::setTestModeEnabled(true);
}

// The highlighting choice, recent files, line numbers and word wrap outlive a window, so the store
// is emptied before the fixture starts. A Pascal choice left by another test, for example, would
// make Styles() return styles that StyleLetter() does not know.
void TestEditor::init() {
  QSettings().clear();
  StartTest();
}

// The store is cleared after EndTest(), so that settings written while the fixture shuts down go
// as well.
void TestEditor::cleanup() {
  EndTest();
  QSettings().clear();
}

// The styles of a line's characters (its line end left out) as letters, styled first as the
// editor would style them to show the whole document.
QByteArray TestEditor::Styles(int line) const {
  // Scintilla styles text lazily, and SCI_GETSTYLEAT returns just what has been stored so far.
  // Colouring from 0 to -1, the end of the document, brings the whole text up to date. It also
  // hides what was styled before the call, so tests about when styling happens must read the
  // styles themselves.
  Editor().SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
  const long start = Editor().SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  const long end = Editor().SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
  QByteArray styles;
  // Positions count bytes, not characters, so a two-byte UTF-8 letter gives two style letters and
  // the result lines up with the bytes of the line.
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
  // The order of the rows matters, as they become consecutive lines of one document. Sentence
  // cases must stand above the marker row and answer cases below it, because the same text is
  // styled differently there. In "pi is 3.14" the full stop ends the sentence after "3", so "14"
  // is the first word of a new one and gets F. "IS A Cat" has no full stop, and the next line
  // still starts afresh.
  const Case kCases[] = {
      {"statement", "owls are birds.", "FFFF.LLL......E"},
      {"question up to its mark", "are owls birds?", "qqq.QQQQ.QQQQQE"},
      {"apostrophe is part of a word, then a question", "Owls don't fly. is the owl (big)?",
       "FFFF..........E.qq.qqq.QQQ.QQQQQE"},
      {"braces and parentheses are words, not comments", "{x} is (y z).", "FFF.LL......E"},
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
  // One line per case, so that a case's index in kCases is its line number in the editor.
  for (const Case& c : kCases) file += QByteArray(c.line) + "\r\n";
  WriteFile(QStringLiteral("codes.txt"), file);
  Open();
  int line = 0;
  for (const Case& c : kCases) {
    // A row whose styles do not match its text in length is caught here, before the highlighter is
    // blamed for it.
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

// What the highlighter shows of each line above the marker is what a run reads there: the same
// sentence ends, each sentence a question exactly when the reader files one, and as content words
// exactly the words of the sentence's rule, in their order. The styles alone say what the
// highlighter saw; the reader is asked through the engine.
void TestEditor::HighlighterAgreesWithTheReader() {
  struct Case {
    const char* name;
    const char* line;
  };
  const Case kCases[] = {
      {"a statement", "owls are birds."},
      {"a question", "are owls birds?"},
      {"two sentences and a piece without a delimiter", "owls are birds. are owls fish? do owls"},
      {"link words in any case", "The OWL Is A Bird. DOES the owl MEAN to BE a bird?"},
      {"long words that look like link words", "Means are meanS. thee doesn't mean ISN'T?"},
      {"a tab inside a word and blanks around", " \tcats\tare  dogs \x01. \x7f cats are?"},
      {"words beyond ASCII",
       "stra\xc3\x9f"
       "e are STRASSE. are \xce\x9f\xce\x94\xce\x9f\xce\xa3 ways?"},
      {"empty sentences", ". ? .. ?? is?"},
      {"only link words", "is the a? to be."},
      {"the marker in a sentence", "x. --------answers--------- y."},
  };
  QByteArray file;
  for (const Case& c : kCases) file += QByteArray(c.line) + "\r\n";
  WriteFile(QStringLiteral("codes.txt"), file);
  Open();
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    const std::string_view line = c.line;
    const QByteArray styles = Styles(static_cast<int>(i));
    QCOMPARE(styles.size(), static_cast<qsizetype>(line.size()));
    // A fresh engine for each line, so that its facts and questions are numbered from 0 and hold
    // nothing from the line before.
    Reasoner engine;
    std::vector<std::string_view> sentences;
    SplitSentences(line, sentences);
    // The sentences are views into line, so subtracting iterators gives byte offsets. In "owls are
    // birds. are owls fish? do owls" the second sentence ends at byte 30 of 38, and if
    // SplitSentences stops there, the remaining " do owls" is added as a sentence without a
    // delimiter. With no sentence found, cut is 0 and the whole line is the remainder.
    const std::size_t cut =
        sentences.empty() ? 0 : static_cast<std::size_t>(sentences.back().end() - line.begin());
    if (cut < line.size()) sentences.push_back(line.substr(cut));  // ends at the line's break
    engine.Compile(sentences, line);
    // These count the statements and questions met so far and serve as indexes into engine.Facts
    // and engine.Questions. Each moves on only when the reader should have filed something, so one
    // sentence too many or too few shifts the comparison or fails the totals at the end.
    std::size_t statement = 0;
    std::size_t question = 0;
    const auto fail = [&](std::size_t at, const char* what) {
      return QStringLiteral("%1: \"%2\" styled %3: at byte %4, %5")
          .arg(QLatin1String(c.name), QLatin1String(c.line), QLatin1String(styles),
               QString::number(at), QLatin1String(what))
          .toUtf8();
    };
    for (const std::string_view sentence : sentences) {
      const std::size_t begin = static_cast<std::size_t>(sentence.begin() - line.begin());
      const bool delimited = IsDelimiter(sentence.back());
      // Leaves the delimiter out, so end is the delimiter's own position when there is one and the
      // end of the line's text when there is none.
      const std::size_t end = begin + sentence.size() - (delimited ? 1 : 0);
      for (std::size_t at = begin; at < end; ++at) {
        // A sentence end styled inside the sentence would mean that the highlighter splits the
        // text where the reader does not.
        QVERIFY2(styles[static_cast<qsizetype>(at)] != 'E',
                 fail(at, "a sentence end inside").constData());
      }
      if (delimited)
        QVERIFY2(styles[static_cast<qsizetype>(end)] == 'E', fail(end, "no end").constData());
      // The words as the highlighter coloured them: each a run of one style, linked or not.
      std::vector<std::string_view> contentWords;
      // Two flags instead of one, because a sentence may show neither, having no words, or wrongly
      // show both.
      bool styledQuestion = false;
      bool styledStatement = false;
      ForEachWord(line.substr(begin, end - begin), [&](std::string_view word) {
        const std::size_t first = static_cast<std::size_t>(word.begin() - line.begin());
        const char style = styles[static_cast<qsizetype>(first)];
        for (std::size_t at = first; at < first + word.size(); ++at) {
          // A word in more than one style raises both flags at once, which makes the check after
          // the loop fail.
          if (styles[static_cast<qsizetype>(at)] != style) styledQuestion = styledStatement = true;
        }
        styledQuestion = styledQuestion || style == 'Q' || style == 'q';
        // '.' counts as a statement style because content words after the first are styled
        // Default, while in a question even those are 'Q'.
        styledStatement = styledStatement || style == 'F' || style == 'L' || style == '.';
        // Whatever is not coloured as a link word is taken to be a content word in the
        // highlighter's eyes, and order is kept for the comparison with the rule.
        if (style != 'L' && style != 'q') contentWords.push_back(word);
      });
      QVERIFY2(!(styledQuestion && styledStatement),
               fail(begin, "a word of two kinds").constData());
      const std::string_view trimmed = TrimSentence(sentence);
      // Leaves before either counter moves. The checks on sentence ends and mixed styles above
      // have still been made for such a sentence.
      if (trimmed.empty() || trimmed == kAnswersMarker) continue;  // the reader files nothing
      // A remainder without a delimiter does not end in '?', so it is expected among the
      // statements even if it begins like a question, as "do owls" does.
      const bool isQuestion = trimmed.back() == '?';
      // A sentence without words raises neither flag and so says nothing about its kind; otherwise
      // the colour has to agree with the final '?'.
      QVERIFY2((!styledQuestion && !styledStatement) || styledQuestion == isQuestion,
               fail(begin, "a question and a statement confused").constData());
      // The increment happens as the rule is fetched, so the rule belongs to this sentence and the
      // counter is ready for the next one of its kind.
      const std::span<const WordIndex> rule =
          isQuestion ? engine.Questions.Words(question++) : engine.Facts[statement++].Items;
      // The sizes have to be equal before the loop below, which uses one index for both lists.
      QVERIFY2(rule.size() == contentWords.size(),
               fail(begin, "not the rule's content words").constData());
      for (std::size_t w = 0; w < rule.size(); ++w) {
        // Words are compared by their index in the engine, not by spelling, so how the engine
        // stores upper and lower case plays no part.
        QVERIFY2(engine.Words.IndexOf(contentWords[w]) == rule[w],
                 fail(begin, "a content word that is not the rule's").constData());
      }
    }
    // Had the reader filed more than the sentences account for, the loop would not notice; the
    // totals do.
    QCOMPARE(statement, engine.Facts.size());
    QCOMPARE(question, engine.Questions.size());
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
  QCOMPARE(lines.mid(5),
           (QByteArrayList{kMarker, "", "are cats animals? - yes", " are animals cats? - sometimes",
                           "", "are cats fish? - maybe", " w? - maybe", ""}));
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
  const QList<long> verdictColours{
      colour(MirvakLexer::VerdictYes), colour(MirvakLexer::VerdictSometimes),
      colour(MirvakLexer::VerdictMaybe), colour(MirvakLexer::VerdictCutShort)};
  // A colour that occurs once in the list differs from the other three.
  for (int i = 0; i < verdictColours.size(); ++i) {
    QCOMPARE(verdictColours.count(verdictColours[i]), 1);
  }
}

void TestEditor::HighlighterFollowsWhichAnswersWereCutShort() {
  // "w are x w" lets w grow without end, so the search for "w?" is cut short; after "w are x" it
  // ends, with the same answer.
  WriteFile(QStringLiteral("codes.txt"), "w are x w.\r\nw?");
  Open();
  Run();
  constexpr int kAnswerLine = 4;
  QCOMPARE(Lines().value(kAnswerLine), QByteArray("w? - maybe"));
  QVERIFY2(Styles(kAnswerLine).endsWith("CCCCC"), Styles(kAnswerLine).constData());

  // Selects the ten characters of "w are x w.", so the typing replaces the sentence and keeps its
  // line break.
  Editor().setSelection(0, 0, 0, 10);
  QTest::keyClicks(&Editor(), "w are x.");
  // Everything is styled again before the run, the answer still in the cut-short colour.
  QVERIFY2(Styles(kAnswerLine).endsWith("CCCCC"), Styles(kAnswerLine).constData());
  Run();
  // The run leaves the answer's text as it was and changes its colour alone. The styles are read as
  // the editor draws them: Styles() would have every line styled afresh.
  QCOMPARE(Lines().value(kAnswerLine), QByteArray("w? - maybe"));
  // Painting styles what is visible and out of date. As the run left the text alone, the new
  // colour can show up here only if the run itself had the line marked for restyling.
  Editor().repaint();
  const long end = Editor().SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, kAnswerLine);
  // The last byte of the line is the "e" of "maybe", so its style is the verdict's.
  QCOMPARE(StyleLetter(static_cast<int>(
               Editor().SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, end - 1))),
           'm');
}

// A line is 33 bytes, so the file is 3,300,000 bytes and the limit of a hundredth is 33,000, about
// 1,000 lines. That leaves ample room for a tall window and still fails if the whole document is
// styled on opening.
void TestEditor::HighlighterStylesOnlyWhatIsShown() {
  QByteArray file;
  for (int i = 0; i < 100000; ++i) file += "owls are birds. are owls birds?\r\n";
  WriteFile(QStringLiteral("codes.txt"), file);
  Open();
  // Lets events that are already waiting be handled, so that the window has its layout before the
  // forced painting.
  QTest::qWait(0);
  Editor().repaint();
  // Must be read before Styles() is called, because Styles() colours the whole document and would
  // push this position to the end.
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
  // "(*" is simply the first word and the braces are further content words. A lexer that saw
  // comments here would not find "are" as a link word between them in the same way.
  QCOMPARE(Styles(0), QByteArray("FF.........LLL..........E"));
}

// After a full stop the list opens again with nothing typed yet. Until the user types a letter or
// moves the selection, Enter has to start a new line instead of taking the word on offer; after
// either of these it takes the word.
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
  // The expected lines start at the typed one and are compared only as far as they are listed, so
  // text that follows them does not matter.
  const Case kCases[] = {
      {"Enter closes the list and starts a new line",
       events("", {Qt::Key_Return}),
       {"owls are birds.", ""},
       false},
      {"a space closes the list and is typed", events(" ", {}), {"owls are birds. "}, false},
      {"a full stop closes the list and is typed", events(".", {}), {"owls are birds.."}, false},
      {"Escape closes the list", events("", {Qt::Key_Escape}), {"owls are birds."}, false},
      {"after a letter Enter takes the word",
       events("c", {Qt::Key_Return}),
       {"owls are birds.cats"},
       false},
      {"after moving the selection Enter takes the word",
       events("", {Qt::Key_Down, Qt::Key_Return}),
       {"owls are birds.are"},
       false},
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
    QVERIFY2(Completions().IsOpen(), qPrintable(name));
    // The full stop does two things here: it completes "bi" to "birds" and is typed itself, which
    // gives the "owls are birds." that the cases build on.
    QTest::keyClicks(&Editor(), ".");
    QVERIFY2(Completions().IsOpen(), qPrintable(name + ": the list opens again after the full stop"));
    // simulate() is not a const function and the cases are const, so it runs on a copy.
    QTestEventList keys = c.keys;
    keys.simulate(&Editor());
    const QByteArrayList lines = Lines().mid(1, c.lines.size());
    QVERIFY2(lines == c.lines, qPrintable(name + ": " + QString::fromUtf8(lines.join('|'))));
    QVERIFY2(Completions().IsOpen() == c.open, qPrintable(name));
    // The document counts as unchanged when its window goes, and the next case starts from a
    // freshly written file and a new window.
    window_->Editor->setModified(false);
    window_.reset();
  }
}

void TestEditor::CompletionBeforeAnyRunSaysWhy() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
  QVERIFY(!Completions().IsOpen());
  QCOMPARE(window_->statusBar()->currentMessage(),
           QStringLiteral("Run (F9) first: the list offers the words the last run read."));
  // The refused Ctrl+Space must not leave a blank in the text either.
  QCOMPARE(Lines(), QByteArrayList{"owls are birds."});
  // Once a run has read words, the list opens and the note is gone.
  Run();
  QTest::keyClick(&Editor(), Qt::Key_Space, Qt::ControlModifier);
  QVERIFY(Completions().IsOpen());
  QCOMPARE(window_->statusBar()->currentMessage(), QString());
}

void TestEditor::EveryActionSaysItsKey() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  const QStringList menus{"File", "Edit", "Run", "View", "Help"};
  QStringList titles;
  // Takes out the mnemonic mark, as the title is stored with an '&' before its access letter.
  for (QAction* menu : window_->menuBar()->actions()) titles.append(menu->text().remove('&'));
  QCOMPARE(titles, menus);
  // Counted so that the loop cannot pass by finding no shortcuts at all.
  int withKeys = 0;
  for (QAction* menu : window_->menuBar()->actions()) {
    for (QAction* action : menu->menu()->actions()) {
      // Separators, submenus and actions without a key have nothing to show. Only direct entries
      // of the five menus are visited, not those inside a submenu.
      if (action->shortcut().isEmpty()) continue;
      ++withKeys;
      const QString key = action->shortcut().toString(QKeySequence::NativeText);
      QVERIFY2(action->toolTip().endsWith(QStringLiteral(" (%1)").arg(key)),
               qPrintable(action->text() + ": " + action->toolTip()));
    }
  }
  QVERIFY(withKeys >= 15);
  QCOMPARE(window_->RunButton->toolTip(), QStringLiteral("Run (F9)"));
  QCOMPARE(window_->RunAction->toolTip(), QStringLiteral("Run (F9)"));
  QCOMPARE(Menus().SaveAsAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
  QCOMPARE(Menus().GoToLineAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
  QCOMPARE(Menus().ReplaceAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
  QCOMPARE(Menus().LanguageGuideAction->shortcut(), QKeySequence(Qt::Key_F1));
  QCOMPARE(Menus().WhyPanelAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
}

void TestEditor::OpenAsksAboutUnsavedChangesFirst() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  WriteFile(QStringLiteral("other.txt"), "cats are mammals.\r\nare cats mammals?");
  Open();
  // Supplies the path that the user would otherwise pick in the file dialog, so no dialog has to
  // be driven. It stays in force for both presses of Ctrl+O below.
  ChooseFileToOpenHook = [this] { return PathOf(QStringLiteral("other.txt")); };
  QTest::keyClicks(&Editor(), "x");

  // Cancel has to stop the opening altogether: the edited text, with its "x", is still there.
  saveAnswer_ = SaveChoice::Cancel;
  QTest::keyClick(&Editor(), Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(saveQuestions_, 1);
  QCOMPARE(Lines(), QByteArrayList{"xowls are birds."});

  saveAnswer_ = SaveChoice::Discard;
  QTest::keyClick(&Editor(), Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(saveQuestions_, 2);
  QCOMPARE(Lines(), (QByteArrayList{"cats are mammals.", "are cats mammals?"}));
  QCOMPARE(FileName(), PathOf(QStringLiteral("other.txt")));
  QVERIFY(!Editor().isModified());
  // Undo must not reach back across the opening, or Ctrl+Z would put the old file's text into the
  // document that now belongs to other.txt.
  QVERIFY(!Editor().isUndoAvailable());
  // Discard means that the edit is not written to the old file on the way out.
  QCOMPARE(ReadFile(QStringLiteral("codes.txt")), QByteArray("owls are birds."));

  // An unchanged document opens another without a question; a file that cannot be read says why.
  ChooseFileToOpenHook = [this] { return PathOf(QStringLiteral("missing.txt")); };
  QTest::keyClick(&Editor(), Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(saveQuestions_, 2);
  QCOMPARE(failures_.size(), 1);
  QVERIFY2(failures_[0].Text.startsWith(QStringLiteral("Cannot open file")),
           qPrintable(failures_[0].Text));
  // A failed opening leaves the window with the file it had.
  QCOMPARE(FileName(), PathOf(QStringLiteral("other.txt")));
}

void TestEditor::SaveAsWritesTheEncodingAndLineBreakChosen() {
  struct Case {
    const char* name;
    TextEncoding encoding;
    const char* lineBreak;
    QByteArray bytes;
  };
  // The same text is saved in every combination of the two encodings and two line breaks. The
  // accented letter is the two bytes C3 A9 in UTF-8 and the single byte E9 in Windows-1252, so the
  // bytes on disk show which encoding was used.
  const Case kCases[] = {
      {"UTF-8, LF", TextEncoding::Utf8, "\n", "caf\xC3\xA9 is nice.\nowls are birds."},
      {"UTF-8, CR LF", TextEncoding::Utf8, "\r\n", "caf\xC3\xA9 is nice.\r\nowls are birds."},
      {"Windows-1252, LF", TextEncoding::Windows1252, "\n", "caf\xE9 is nice.\nowls are birds."},
      {"Windows-1252, CR LF", TextEncoding::Windows1252, "\r\n",
       "caf\xE9 is nice.\r\nowls are birds."},
  };
  for (const Case& c : kCases) {
    const QString name = QString::fromLatin1(c.name);
    WriteFile(QStringLiteral("codes.txt"), "caf\xC3\xA9 is nice.\nowls are birds.");
    Open();
    // Empty until the hook is called, so it also shows whether Ctrl+Shift+S asked at all.
    std::optional<SaveAsChoice> offered;
    // The lambda refers to offered and c, which end with this pass of the loop, so each pass
    // installs its own before pressing the key.
    ChooseSaveAsHook = [&](const SaveAsChoice& what) {
      offered = what;
      return SaveAsChoice{PathOf(QStringLiteral("saved.txt")), c.encoding, c.lineBreak};
    };
    QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY2(offered.has_value(), qPrintable(name));
    // The dialog offers the document's own file, encoding and line break.
    QCOMPARE(offered->Path, PathOf(QStringLiteral("codes.txt")));
    QVERIFY(offered->Encoding == TextEncoding::Utf8);
    QCOMPARE(offered->LineBreak, std::string("\n"));
    QVERIFY2(ReadFile(QStringLiteral("saved.txt")) == c.bytes, qPrintable(name));
    QCOMPARE(FileName(), PathOf(QStringLiteral("saved.txt")));
    QVERIFY(!Editor().isModified());
    QCOMPARE(Menus().RecentFiles().value(0), PathOf(QStringLiteral("saved.txt")));

    // The window now belongs to the new file, in its encoding and line break.
    QTest::keyClicks(&Editor(), "x");
    QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
    // The caret is still at the start after saving, so the "x" comes first. The rest has to match
    // byte for byte, which shows that a plain save keeps the encoding and line break chosen.
    QVERIFY2(ReadFile(QStringLiteral("saved.txt")) == "x" + c.bytes, qPrintable(name));
    QCOMPARE(ReadFile(QStringLiteral("codes.txt")),
             QByteArray("caf\xC3\xA9 is nice.\nowls are birds."));
    window_.reset();
  }
}

void TestEditor::NewDocumentSavesThroughSaveAs() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  QTest::keyClicks(&Editor(), "x");
  saveAnswer_ = SaveChoice::Discard;
  QTest::keyClick(&Editor(), Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(saveQuestions_, 1);
  // An empty document still has one line, which is empty, rather than none.
  QCOMPARE(Lines(), QByteArrayList{""});
  QCOMPARE(FileName(), QString());
  QVERIFY(!Editor().isModified());

  QTest::keyClicks(&Editor(), "cats are mammals.");
  int asked = 0;
  // Keeps the encoding and line break that were offered and fills in just the path, which a new
  // document does not have.
  ChooseSaveAsHook = [&](const SaveAsChoice& offered) -> std::optional<SaveAsChoice> {
    ++asked;
    SaveAsChoice choice = offered;
    choice.Path = PathOf(QStringLiteral("new.txt"));
    return choice;
  };
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(asked, 1);
  QCOMPARE(ReadFile(QStringLiteral("new.txt")), QByteArray("cats are mammals."));
  // Neither the discarded "x" nor the new text may reach the file that was open before.
  QCOMPARE(ReadFile(QStringLiteral("codes.txt")), QByteArray("owls are birds."));
}

void TestEditor::QuitAsksAboutUnsavedChanges() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  QTest::keyClicks(&Editor(), "x");
  saveAnswer_ = SaveChoice::Cancel;
  QTest::keyClick(&Editor(), Qt::Key_Q, Qt::ControlModifier);
  QCOMPARE(saveQuestions_, 1);
  // After Cancel the window stays open; Save, further down, has to write the file and then close
  // it.
  QVERIFY(window_->isVisible());
  saveAnswer_ = SaveChoice::Save;
  QTest::keyClick(&Editor(), Qt::Key_Q, Qt::ControlModifier);
  QCOMPARE(saveQuestions_, 2);
  QVERIFY(!window_->isVisible());
  QCOMPARE(ReadFile(QStringLiteral("codes.txt")), QByteArray("xowls are birds."));
}

void TestEditor::ReloadReadsTheFileAgainAsOneUndoStep() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  // Changes the file behind the window's back, leaving the editor with the old text until Reload
  // is chosen.
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.\r\nowls are fast.");
  Menus().ReloadAction->trigger();
  QCOMPARE(Lines(), (QByteArrayList{"owls are birds.", "owls are fast."}));
  QVERIFY(!Editor().isModified());
  QCOMPARE(saveQuestions_, 0);

  // With unsaved changes it asks first; Cancel keeps them.
  QTest::keyClicks(&Editor(), "x");
  saveAnswer_ = SaveChoice::Cancel;
  Menus().ReloadAction->trigger();
  QCOMPARE(saveQuestions_, 1);
  QCOMPARE(Lines().first(), QByteArray("xowls are birds."));
  saveAnswer_ = SaveChoice::Discard;
  Menus().ReloadAction->trigger();
  QCOMPARE(Lines().first(), QByteArray("owls are birds."));
  // One undo takes back the whole reload, so even edits given up with Discard can be recovered.
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Lines().first(), QByteArray("xowls are birds."));
}

void TestEditor::RecentFilesKeepTheLastEight() {
  for (int i = 1; i <= 9; ++i) WriteFile(QStringLiteral("%1.txt").arg(i), QByteArray::number(i));
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  for (int i = 1; i <= 9; ++i) QVERIFY(Menus().OpenFile(PathOf(QStringLiteral("%1.txt").arg(i))));
  QStringList expected;
  // Ten files have been opened by now: codes.txt, then 1.txt to 9.txt. With eight places, newest
  // first, the list runs from 9.txt down to 2.txt.
  for (int i = 9; i >= 2; --i) expected.append(PathOf(QStringLiteral("%1.txt").arg(i)));
  QCOMPARE(Menus().RecentFiles(), expected);

  // The menu lists them newest first; choosing one opens it and moves it to the top.
  emit Menus().RecentMenu()->aboutToShow();
  const QList<QAction*> items = Menus().RecentMenu()->actions();
  QVERIFY(items.size() >= 8);
  QCOMPARE(items[0]->text(), QStringLiteral("&1 9.txt"));
  QCOMPARE(items[7]->text(), QStringLiteral("&8 2.txt"));
  // Entry 3 is the fourth from the top, after 9, 8 and 7, so it opens 6.txt, whose only text is
  // "6".
  items[3]->trigger();
  QCOMPARE(Lines(), QByteArrayList{"6"});
  QCOMPARE(Menus().RecentFiles().first(), PathOf(QStringLiteral("6.txt")));

  // Kept across windows.
  window_.reset();
  Open();
  QCOMPARE(Menus().RecentFiles().size(), 8);
}

void TestEditor::FindBarFindsNextAndPrevious() {
  WriteFile(QStringLiteral("codes.txt"), "Owls are birds.\r\nowlish owls.\r\nare owls fast?");
  Open();
  QTest::keyClick(&Editor(), Qt::Key_F, Qt::ControlModifier);
  FindBar& bar = *Menus().Find();
  QVERIFY(bar.isVisible());
  QVERIFY(bar.FindText()->hasFocus());
  QTest::keyClicks(bar.FindText(), "owls");
  // Gives the start of the selection as a point, with the line in x and the index within the line
  // in y, both counted from 0.
  const auto selection = [this] {
    int fromLine = 0, fromIndex = 0, toLine = 0, toIndex = 0;
    Editor().getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    return QPoint(fromLine, fromIndex);
  };
  QTest::keyClick(bar.FindText(), Qt::Key_Return);  // any case
  QCOMPARE(selection(), QPoint(0, 0));
  QTest::keyClick(bar.FindText(), Qt::Key_Return);
  QCOMPARE(selection(), QPoint(1, 7));
  QTest::keyClick(bar.FindText(), Qt::Key_Return);
  QCOMPARE(selection(), QPoint(2, 4));
  QTest::keyClick(bar.FindText(), Qt::Key_Return);  // wraps around
  QCOMPARE(selection(), QPoint(0, 0));
  QTest::keyClick(bar.FindText(), Qt::Key_Return, Qt::ShiftModifier);
  QCOMPARE(selection(), QPoint(2, 4));
  QTest::keyClick(bar.FindText(), Qt::Key_Return, Qt::ShiftModifier);
  QCOMPARE(selection(), QPoint(1, 7));

  bar.MatchCase()->setChecked(true);
  Editor().setCursorPosition(0, 0);
  QTest::keyClick(bar.FindText(), Qt::Key_F3);
  QCOMPARE(selection(), QPoint(1, 7));
  bar.MatchCase()->setChecked(false);
  bar.WholeWord()->setChecked(true);
  bar.FindText()->setText(QStringLiteral("owl"));
  // "owl" occurs only as part of "Owls", "owlish" and "owls", so as a whole word it is nowhere,
  // even after wrapping around.
  QVERIFY(!bar.FindNext());
  QCOMPARE(bar.Note(), QStringLiteral("Not found"));

  QTest::keyClick(bar.FindText(), Qt::Key_Escape);
  QVERIFY(!bar.isVisible());
  QVERIFY(Editor().hasFocus());
  // The keys typed into the bar must not have reached the document.
  QCOMPARE(Lines(), (QByteArrayList{"Owls are birds.", "owlish owls.", "are owls fast?"}));
}

void TestEditor::ReplaceAllIsOneUndoStep() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.\r\nare owls birds?");
  Open();
  QTest::keyClick(&Editor(), Qt::Key_H, Qt::ControlModifier);
  FindBar& bar = *Menus().Find();
  QVERIFY(bar.ReplacementText()->isVisible());
  QTest::keyClicks(bar.FindText(), "owls");
  QTest::keyClicks(bar.ReplacementText(), "hawks");
  QCOMPARE(bar.ReplaceAll(), 2);
  QCOMPARE(Lines(), (QByteArrayList{"hawks are birds.", "are hawks birds?"}));
  // A single Ctrl+Z has to restore both replacements, on two different lines.
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Lines(), (QByteArrayList{"owls are birds.", "are owls birds?"}));

  // Replace, one at a time: the first press finds, the next replaces and moves on.
  Editor().setCursorPosition(0, 0);
  QTest::keyClick(bar.ReplacementText(), Qt::Key_Return);
  QCOMPARE(Lines().first(), QByteArray("owls are birds."));
  QTest::keyClick(bar.ReplacementText(), Qt::Key_Return);
  QCOMPARE(Lines(), (QByteArrayList{"hawks are birds.", "are owls birds?"}));
}

void TestEditor::GoToLineMovesTheCaret() {
  WriteFile(QStringLiteral("codes.txt"), "a.\r\nb.\r\nc.\r\nd.");
  Open();
  bool answered = false;
  // The dialog is modal and keeps the key press below from returning until it is closed. The timer
  // is therefore set first, and its function runs inside the dialog's own event loop.
  QTimer::singleShot(0, this, [&] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    // Without the dialog, answered stays false and the check after the key press fails.
    if (dialog == nullptr) return;
    QCOMPARE(dialog->intMaximum(), 4);
    QWidget* field = dialog->focusWidget();
    // Selects the number already in the field, so that "3" replaces it instead of being added to
    // it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "3");
    QTest::keyClick(field, Qt::Key_Return);
    answered = true;
  });
  QTest::keyClick(&Editor(), Qt::Key_G, Qt::ControlModifier);
  QVERIFY(answered);
  int line = 0, index = 0;
  Editor().getCursorPosition(&line, &index);
  QCOMPARE(line, 2);
  QCOMPARE(index, 0);
}

void TestEditor::ZoomKeys() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  const auto zoom = [this] { return Editor().SendScintilla(QsciScintillaBase::SCI_GETZOOM); };
  QCOMPARE(zoom(), 0L);
  // Ctrl with the plain equals key, without Shift, has to zoom in, though the key's plus sign
  // would need Shift on many keyboards.
  QTest::keyClick(&Editor(), Qt::Key_Equal, Qt::ControlModifier);
  QCOMPARE(zoom(), 1L);
  QTest::keyClick(&Editor(), Qt::Key_Equal, Qt::ControlModifier);
  QCOMPARE(zoom(), 2L);
  QTest::keyClick(&Editor(), Qt::Key_Minus, Qt::ControlModifier);
  QCOMPARE(zoom(), 1L);
  QTest::keyClick(&Editor(), Qt::Key_0, Qt::ControlModifier);
  QCOMPARE(zoom(), 0L);
  // None of the keys typed anything.
  QCOMPARE(Lines(), QByteArrayList{"owls are birds."});
}

void TestEditor::DroppedFileOpens() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  WriteFile(QStringLiteral("dropped.txt"), "cats are mammals.");
  Open();
  // The drag and drop events keep only a pointer to this object, so it has to outlive both.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(PathOf(QStringLiteral("dropped.txt")))});
  const QPoint point(20, 20);
  QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Sent to the viewport, as that is the widget of a scroll area that receives drags in real use.
  QApplication::sendEvent(Editor().viewport(), &enter);
  // In a real drag, a widget that does not accept the entry is not sent the drop.
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Editor().viewport(), &drop);
  QCOMPARE(Lines(), QByteArrayList{"cats are mammals."});
  QCOMPARE(FileName(), PathOf(QStringLiteral("dropped.txt")));
}

void TestEditor::PascalHighlightingIsRemembered() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  QVERIFY(Menus().MirvakHighlightingAction->isChecked());
  Menus().PascalHighlightingAction->trigger();
  auto* pascal = qobject_cast<QsciLexerPascal*>(Editor().lexer());
  QVERIFY(pascal != nullptr);
  QVERIFY(pascal->font(QsciLexerPascal::Keyword).bold());
  QVERIFY(pascal->font(QsciLexerPascal::Comment).italic());
  // The Pascal lexer has to take its background from the window's palette, not from colours of its
  // own.
  QCOMPARE(pascal->paper(QsciLexerPascal::Keyword), window_->palette().color(QPalette::Base));

  window_.reset();
  Open();
  // The second window is new, so the choice can only have come from the stored settings.
  QVERIFY(qobject_cast<QsciLexerPascal*>(Editor().lexer()) != nullptr);
  QVERIFY(Menus().PascalHighlightingAction->isChecked());
  Menus().MirvakHighlightingAction->trigger();
  QVERIFY(qobject_cast<MirvakLexer*>(Editor().lexer()) != nullptr);
  // Changing back takes effect at once on the open document, without reopening it.
  QCOMPARE(Styles(0), QByteArray("FFFF.LLL......E"));
}

void TestEditor::LineNumbersAndWordWrap() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  QVERIFY(Menus().LineNumbersAction->isChecked());
  QVERIFY(Editor().marginLineNumbers(0));
  QVERIFY(Editor().marginWidth(0) > 0);
  Menus().LineNumbersAction->trigger();
  // Hidden line numbers mean a margin of width 0; the margin itself is not removed.
  QCOMPARE(Editor().marginWidth(0), 0);
  QCOMPARE(Editor().wrapMode(), QsciScintilla::WrapNone);
  Menus().WordWrapAction->trigger();
  QCOMPARE(Editor().wrapMode(), QsciScintilla::WrapWord);

  window_.reset();
  Open();
  // Both choices differ from what the first window started with, so a window that ignored the
  // settings would fail here.
  QCOMPARE(Editor().marginWidth(0), 0);
  QCOMPARE(Editor().wrapMode(), QsciScintilla::WrapWord);
}

void TestEditor::LineNumbersWidenAsTheDocumentGrows() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  const int narrow = Editor().marginWidth(0);
  QVERIFY(narrow > 0);
  // A thousand lines need one digit more than the four every document has room for.
  Editor().insert(QString(1000, QLatin1Char('\n')));
  // The QTRY macros keep handling events until the condition holds or time runs out, so the margin
  // may follow the edit a little later.
  QTRY_VERIFY2(Editor().marginWidth(0) > narrow, "the margin must widen for line 1001");
  Editor().undo();
  QTRY_COMPARE(Editor().marginWidth(0), narrow);
}

void TestEditor::AssistiveTechnologyIsToldOfEditsOnlyWhileListening() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  // The editor's notifications of insertions are what the editor widget reports to assistive
  // technology.
  int insertions = 0;
  // Serves as the connection's context. It is declared after insertions and so destroyed before
  // it, which ends the connection while the counter is still alive.
  QObject watching;
  connect(&Editor(), &QsciScintillaBase::SCN_MODIFIED, &watching,
          [&insertions](int, int type, const char*, int, int, int, int, int, int, int) {
            if (type & QsciScintillaBase::SC_MOD_INSERTTEXT) ++insertions;
          });
  QSignalSpy textChanged(&Editor(), &QsciScintilla::textChanged);

  QTest::keyClick(&Editor(), Qt::Key_X);
  // The text has changed, yet no insertion is reported: with nobody listening, the editor keeps
  // this notification back.
  QCOMPARE(insertions, 0);
  // The editor's own change signal still comes, once the view is updated.
  QTRY_VERIFY(!textChanged.isEmpty());
  QAccessibleInterface* quiet = QAccessible::queryAccessibleInterface(&Editor());
  QVERIFY(quiet != nullptr);
  QCOMPARE(quiet->role(), QAccessible::EditableText);
  // The quiet interface still names the widget as editable text but offers no access to the text
  // itself.
  QVERIFY(quiet->textInterface() == nullptr);

  // A screen reader starts: every insertion is reported, through the editor's text interface.
  const auto stopListening = qScopeGuard([] { QAccessible::setActive(false); });
  QAccessible::setActive(true);
  QTest::keyClick(&Editor(), Qt::Key_Y);
  QCOMPARE(insertions, 1);
  QAccessibleInterface* full = QAccessible::queryAccessibleInterface(&Editor());
  QVERIFY(full != nullptr);
  QVERIFY(full->textInterface() != nullptr);
  // The typed "x" and "y" stand before "owls", so the first three characters are "xyo".
  QCOMPARE(full->textInterface()->text(0, 3), QStringLiteral("xyo"));

  // It stops: quiet again, and the editor keeps working without the interface it had.
  QAccessible::setActive(false);
  QTest::keyClick(&Editor(), Qt::Key_Z);
  // Painting and event handling after the switch would show up a use of the interface that has
  // been given up.
  Editor().repaint();
  QCoreApplication::processEvents();
  QCOMPARE(insertions, 1);
  QVERIFY(QAccessible::queryAccessibleInterface(&Editor())->textInterface() == nullptr);
  QCOMPARE(Lines(), QByteArrayList{"xyzowls are birds."});
}

void TestEditor::HelpShowsTheLanguageGuide() {
  WriteFile(QStringLiteral("codes.txt"), "owls are birds.");
  Open();
  QTest::keyClick(&Editor(), Qt::Key_F1);
  auto* guide = window_->findChild<QDialog*>(QStringLiteral("LanguageGuide"));
  QVERIFY(guide != nullptr);
  // The key press has returned while the guide is still visible, so it is shown without blocking
  // the editor.
  QVERIFY(guide->isVisible());
  QCOMPARE(guide->windowTitle(), QStringLiteral("Writing a knowledge base"));
  QCOMPARE(Menus().LanguageGuideAction->text(), QStringLiteral("&Writing a knowledge base"));
  auto* browser = guide->findChild<QTextBrowser*>();
  QVERIFY(browser->toPlainText().contains(QStringLiteral("link words")));
  // The guide shown is the one built into the program, whole: its first heading comes first.
  QVERIFY(browser->toMarkdown().startsWith(QStringLiteral("# The Mirvak language")));

  Menus().ShortcutsAction->trigger();
  auto* keys = window_->findChild<QDialog*>(QStringLiteral("KeyboardShortcuts"));
  QVERIFY(keys != nullptr);
  const QString text = keys->findChild<QTextBrowser*>()->toPlainText();
  // Looks for a command together with its key, so a list of bare names or bare keys would not
  // pass.
  QVERIFY2(text.contains(QStringLiteral("Go to Line")) && text.contains(QStringLiteral("Ctrl+G")),
           qPrintable(text));
  QVERIFY(text.contains(QStringLiteral("F9")));
}

}  // namespace mirvak

// These tests need widgets, so this main creates a QApplication, unlike the QTEST_GUILESS_MAIN of
// the command-line test.
QTEST_MAIN(mirvak::TestEditor)
#include "EditorTest.moc"

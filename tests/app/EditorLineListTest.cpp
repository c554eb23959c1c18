// The editor's line list against the plain vector one, which holds the line-list rules: whatever
// the text and whatever line ends the editor's buffer holds, both must give the same lines.
#include <Qsci/qsciscintilla.h>

#include <QTest>
#include <string>

#include "app/EditorLineList.h"
#include "document/LineList.h"

namespace mirvak {

namespace {

// Text is a std::string rather than a char pointer so that the NUL case keeps all six of its
// bytes; it is built with an explicit length, since a plain literal would end at the NUL.
struct TextCase {
  const char* Name;
  std::string Text;
};

const TextCase kTexts[] = {
    {"empty", ""},
    {"one line", "tom is a cat."},
    {"CR LF", "a\r\nb"},
    {"lone CR", "a\rb"},
    {"lone LF", "a\nb"},
    {"LF then CR is two breaks", "a\n\rb"},
    {"break at the very end adds no line", "a\r\n"},
    {"two breaks at the end", "a\r\n\r\n"},
    {"only a break", "\n"},
    {"empty lines", "\r\n\r\n\r\nx"},
    {"NUL byte", std::string("a\0b\r\nc", 6)},
    {"UTF-8", "caf\xC3\xA9\r\n\xE2\x86\x92"},
};

}  // namespace

class TestEditorLineList : public QObject {
  Q_OBJECT

 private slots:
  void WriteTextKeepsTheLineListRules();
  void ReadTextTakesEveryLineEndOfTheBuffer();
  void LineEditsReachTheEditorInOneChange();
  void ReplaceChangedTextTouchesOnlyTheChangedBytes();
};

// One editor serves all the cases, so WriteText has to replace what the previous case left. The
// result is read through a second list built on the same editor, with no Flush() in between: that
// proves the text reached the editor and does not merely sit in the first list.
void TestEditorLineList::WriteTextKeepsTheLineListRules() {
  QsciScintilla editor;
  for (const TextCase& c : kTexts) {
    VectorLineList expected;
    expected.WriteText(c.Text);
    EditorLineList lines(editor);
    lines.WriteText(c.Text);
    EditorLineList reread(editor);
    QVERIFY2(reread.ReadText() == expected.ReadText(), c.Name);
    // No lines and a single empty line are the same document.
    QVERIFY2(reread.Count() == expected.Count() ||
                 (expected.Count() == 1 && expected.Lines[0].empty() && reread.Count() == 0),
             c.Name);
  }
}

// ReadText joins lines with CR LF whatever the buffer holds. "a\n\rb\r\nc" has three breaks, LF,
// CR and CR LF, so it reads as "a", an empty line, "b" and "c".
void TestEditorLineList::ReadTextTakesEveryLineEndOfTheBuffer() {
  QsciScintilla editor;
  editor.setUtf8(true);
  const struct {
    const char* Name;
    std::string Buffer;
    std::string Text;
  } kCases[] = {
      {"LF", "a\nb", "a\r\nb"},
      {"CR", "a\rb\r", "a\r\nb\r\n"},
      {"CR LF", "a\r\nb", "a\r\nb"},
      {"mixed", "a\n\rb\r\nc", "a\r\n\r\nb\r\nc"},
      {"empty", "", ""},
      {"final break gives an empty last line", "a\n", "a\r\n"},
  };
  for (const auto& c : kCases) {
    // SCI_APPENDTEXT adds to what is there, so the previous case's text has to go first.
    editor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, c.Buffer.size(), c.Buffer.data());
    EditorLineList lines(editor);
    QVERIFY2(lines.ReadText() == c.Text, c.Name);
  }
}

void TestEditorLineList::LineEditsReachTheEditorInOneChange() {
  QsciScintilla editor;
  editor.setUtf8(true);
  const std::string before = "a\nb\nc";
  editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, before.size(), before.data());
  // Drops the set-up text from the undo history, so that the undo below can only take back what
  // Flush() did.
  editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  {
    EditorLineList lines(editor);
    QCOMPARE(lines.FindLine("B"), 1);
    lines.DeleteLine(2);
    lines.DeleteLine(1);
    lines.AppendLine("d");
    // Until flushed, the edits live in the list alone.
    QCOMPARE(EditorBytes(editor), before);
    lines.Flush();
  }
  QCOMPARE(EditorBytes(editor), std::string("a\nd"));
  editor.undo();
  QCOMPARE(EditorBytes(editor), before);
}

// A change is widened to whole characters and whole line ends. Between "\xC3\xA9" and "\xC3\xA8"
// only the second byte differs, yet the expected change starts at 3 and covers two bytes each way.
void TestEditorLineList::ReplaceChangedTextTouchesOnlyTheChangedBytes() {
  const struct {
    const char* Name;
    std::string Before;
    std::string After;
    long Start;  // where the change begins; -1 when nothing may change
    long Deleted;
    long Inserted;
  } kCases[] = {
      {"same text changes nothing", "a\n--\nx", "a\n--\nx", -1, 0, 0},
      {"answers appended", "a\n--", "a\n--\nx - yes", 4, 0, 8},
      {"one answer changed", "q\n--\n\nq - maybe\nr - yes", "q\n--\n\nq - yes\nr - yes", 10, 5, 3},
      {"answers removed", "a\n--\nx - yes", "a\n--", 4, 8, 0},
      {"a UTF-8 character is replaced whole", "caf\xC3\xA9.", "caf\xC3\xA8.", 3, 2, 2},
      {"a CR LF is replaced whole", "a\r\nb", "a\nb", 1, 2, 1},
      {"from nothing", "", "abc", 0, 0, 3},
      {"to nothing", "abc", "", 0, 3, 0},
  };
  for (const auto& c : kCases) {
    QsciScintilla editor;
    editor.setUtf8(true);
    editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, c.Before.size(), c.Before.data());
    editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    long start = -1;
    long deleted = 0;
    long inserted = 0;
    QObject::connect(
        &editor, &QsciScintillaBase::SCN_MODIFIED,
        [&](int position, int type, const char*, int length, int, int, int, int, int, int) {
          // SCN_MODIFIED also reports changes of other kinds, such as styling, which must not
          // count.
          if ((type & (QsciScintillaBase::SC_MOD_INSERTTEXT |
                       QsciScintillaBase::SC_MOD_DELETETEXT)) == 0) {
            return;
          }
          // The first position is kept while the lengths add up, so a replacement made in several
          // steps, or one that touches more than it needs, shows in the sums.
          if (start < 0) start = position;
          if (type & QsciScintillaBase::SC_MOD_INSERTTEXT) inserted += length;
          if (type & QsciScintillaBase::SC_MOD_DELETETEXT) deleted += length;
        });
    QVERIFY2(ReplaceChangedText(editor, c.After) == (c.Start >= 0), c.Name);
    QVERIFY2(EditorBytes(editor) == c.After, c.Name);
    QVERIFY2(start == c.Start, c.Name);
    QVERIFY2(deleted == c.Deleted, c.Name);
    QVERIFY2(inserted == c.Inserted, c.Name);
    // The undo fires the same notifications again, so it has to come after the counts are
    // compared.
    if (c.Start >= 0) {
      editor.undo();
      QVERIFY2(EditorBytes(editor) == c.Before, c.Name);
    }
  }
}

}  // namespace mirvak

QTEST_MAIN(mirvak::TestEditorLineList)
#include "EditorLineListTest.moc"

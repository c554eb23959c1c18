// The editor's text as the document's lines: read by the load rule whatever line ends the buffer
// holds, written in the editor's line end, and changed in one undoable step.
#include <Qsci/qsciscintilla.h>

#include <QTest>
#include <string>
#include <vector>

#include "app/EditorText.h"
#include "document/TextLineList.h"

namespace mirvak {

// Fills real QsciScintilla widgets with exact bytes through raw Scintilla messages, then checks
// what EditorLines, SetEditorLines and ReplaceChangedText read or leave in the buffer. The tests
// are tables of cases, and a case's name is the message when it fails. The two tests that write
// also undo once and expect the earlier bytes back, so their setup text must be out of the undo
// history first.
class TestEditorText : public QObject {
  Q_OBJECT

 private slots:
  void EditorLinesFollowTheLoadRule();
  void SetEditorLinesWritesTheEditorsLineEndInOneChange();
  void ReplaceChangedTextTouchesOnlyTheChangedBytes();
};

void TestEditorText::EditorLinesFollowTheLoadRule() {
  QsciScintilla editor;
  editor.setUtf8(true);
  const struct {
    const char* Name;
    std::string Buffer;
    std::string Text;
    // One more than the number of breaks: LF, CR, CR LF in the mixed case are three breaks, so
    // four lines. The empty buffer is the exception, with 0 lines.
    int Count;
  } kCases[] = {
      {"LF", "a\nb", "a\r\nb", 2},
      {"CR", "a\rb\r", "a\r\nb\r\n", 3},
      {"CR LF", "a\r\nb", "a\r\nb", 2},
      {"mixed", "a\n\rb\r\nc", "a\r\n\r\nb\r\nc", 4},
      {"empty", "", "", 0},
      {"final break gives an empty last line", "a\n", "a\r\n", 2},
      {"NUL byte", std::string("a\0b\nc", 5), std::string("a\0b\r\nc", 6), 2},
  };
  for (const auto& c : kCases) {
    // The cases share one editor and the next message appends, so old text has to go first.
    editor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    // The explicit length carries the NUL case through whole; a C string would end after "a".
    editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, c.Buffer.size(), c.Buffer.data());
    const TextLineList lines = EditorLines(editor);
    QVERIFY2(lines.Text() == c.Text, c.Name);
    QVERIFY2(lines.Count() == c.Count, c.Name);
  }
}

void TestEditorText::SetEditorLinesWritesTheEditorsLineEndInOneChange() {
  QsciScintilla editor;
  editor.setUtf8(true);
  const std::string before = "a\nb\nc";
  editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, before.size(), before.data());
  editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  const struct {
    const char* Name;
    int EolMode;
    std::vector<std::string> Lines;
    std::string Buffer;
  } kCases[] = {
      {"LF", QsciScintillaBase::SC_EOL_LF, {"a", "d", ""}, "a\nd\n"},
      {"CR LF", QsciScintillaBase::SC_EOL_CRLF, {"a", "", "d"}, "a\r\n\r\nd"},
      {"CR", QsciScintillaBase::SC_EOL_CR, {"x"}, "x"},
      {"no lines", QsciScintillaBase::SC_EOL_LF, {}, ""},
  };
  for (const auto& c : kCases) {
    // The mode converts nothing already in the buffer, so the undo below still finds bare LFs.
    editor.SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, c.EolMode);
    SetEditorLines(editor, TextLineList(c.Lines));
    QVERIFY2(EditorBytes(editor) == c.Buffer, c.Name);
    // A single undo must be enough, and it also restores the starting text for the next case.
    editor.undo();
    QVERIFY2(EditorBytes(editor) == before, c.Name);
  }
}

void TestEditorText::ReplaceChangedTextTouchesOnlyTheChangedBytes() {
  const struct {
    const char* Name;
    std::string Before;
    std::string After;
    long Start;  // where the change begins; -1 when nothing may change
    // Counted in bytes. Changing "maybe" to "yes" at offset 10 deletes 5 and inserts 3; é to è
    // counts 2 and 2 although the first byte is the same.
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
    // Connected after the setup, so the appended text is not counted.
    QObject::connect(
        &editor, &QsciScintillaBase::SCN_MODIFIED,
        [&](int position, int type, const char*, int length, int, int, int, int, int, int) {
          // The signal also reports changes other than text, such as styling.
          if ((type & (QsciScintillaBase::SC_MOD_INSERTTEXT |
                       QsciScintillaBase::SC_MOD_DELETETEXT)) == 0) {
            return;
          }
          // Keeps the first change's position, while the lengths add up over all of them.
          if (start < 0) start = position;
          if (type & QsciScintillaBase::SC_MOD_INSERTTEXT) inserted += length;
          if (type & QsciScintillaBase::SC_MOD_DELETETEXT) deleted += length;
        });
    QVERIFY2(ReplaceChangedText(editor, c.After) == (c.Start >= 0), c.Name);
    QVERIFY2(EditorBytes(editor) == c.After, c.Name);
    QVERIFY2(start == c.Start, c.Name);
    QVERIFY2(deleted == c.Deleted, c.Name);
    QVERIFY2(inserted == c.Inserted, c.Name);
    if (c.Start >= 0) {
      editor.undo();
      QVERIFY2(EditorBytes(editor) == c.Before, c.Name);
    }
  }
}

}  // namespace mirvak

// Supplies main() with the application object that widgets need.
QTEST_MAIN(mirvak::TestEditorText)
#include "EditorTextTest.moc"

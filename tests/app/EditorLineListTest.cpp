// The editor's line list against the plain vector one, which holds the line-list rules: whatever
// the text and whatever line ends the editor's buffer holds, both must give the same lines.
#include <Qsci/qsciscintilla.h>

#include <QTest>
#include <string>

#include "app/EditorLineList.h"
#include "document/LineList.h"

namespace {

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
};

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

QTEST_MAIN(TestEditorLineList)
#include "EditorLineListTest.moc"

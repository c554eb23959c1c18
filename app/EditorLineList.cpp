#include "app/EditorLineList.h"

#include <Qsci/qsciscintilla.h>

#include <cstdint>

#include "document/Document.h"

namespace {

std::string_view EditorLineEnd(QsciScintilla& editor) {
  switch (editor.SendScintilla(QsciScintillaBase::SCI_GETEOLMODE)) {
    case QsciScintillaBase::SC_EOL_CRLF:
      return "\r\n";
    case QsciScintillaBase::SC_EOL_CR:
      return "\r";
    default:
      return "\n";
  }
}

}  // namespace

std::string EditorBytes(QsciScintilla& editor) {
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  if (length <= 0) return {};
  // The character pointer makes the buffer contiguous and stays valid until the next change.
  const auto* bytes = static_cast<const char*>(
      editor.SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
  return std::string(bytes, static_cast<std::size_t>(length));
}

std::vector<std::string> EditorLines(QsciScintilla& editor) {
  return SplitFileLines(EditorBytes(editor));
}

namespace {

// Replaces the whole buffer with `text`, already in the editor's line ends, as one change.
void ReplaceEditorText(QsciScintilla& editor, std::string_view text) {
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0UL, length);
  editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(text.size()),
                       static_cast<const char*>(text.data()));
  editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
  editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
  editor.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0UL);
}

}  // namespace

void SetEditorLines(QsciScintilla& editor, const std::vector<std::string>& lines) {
  const std::string_view lineEnd = EditorLineEnd(editor);
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + lineEnd.size();
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += lineEnd;
    text += lines[i];
  }
  ReplaceEditorText(editor, text);
}

EditorLineList::EditorLineList(QsciScintilla& editor) : editor_(editor) {}

VectorLineList& EditorLineList::Lines() const {
  if (!read_) {
    lines_.Lines = EditorLines(editor_);
    read_ = true;
  }
  return lines_;
}

int EditorLineList::Count() const { return Lines().Count(); }

int EditorLineList::FindLine(std::string_view line) const { return Lines().FindLine(line); }

void EditorLineList::DeleteLine(int index) {
  Lines().DeleteLine(index);
  changed_ = true;
}

void EditorLineList::AppendLine(std::string_view line) {
  Lines().AppendLine(line);
  changed_ = true;
}

std::string EditorLineList::ReadText() const { return Lines().ReadText(); }

void EditorLineList::WriteText(std::string_view text) {
  // The text goes into the editor in one piece, every CR LF, lone CR and lone LF turned into the
  // editor's line end; a break at the very end is dropped, since it starts no line. Cutting the
  // text into separate lines first would cost one allocation per line of a large document.
  const std::string_view lineEnd = EditorLineEnd(editor_);
  std::string buffer;
  buffer.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (i + 1 < text.size()) buffer += lineEnd;
    } else {
      buffer += c;
    }
  }
  ReplaceEditorText(editor_, buffer);
  // The lines are read from the editor again if they are asked for.
  lines_.Lines.clear();
  read_ = false;
  changed_ = false;
}

void EditorLineList::Flush() {
  if (changed_) WriteEditor();
}

void EditorLineList::WriteEditor() {
  SetEditorLines(editor_, lines_.Lines);
  changed_ = false;
}

#include "app/EditorLineList.h"

#include <Qsci/qsciscintilla.h>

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
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0UL, length);
  editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(text.size()),
                       static_cast<const char*>(text.data()));
  editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
  editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
  editor.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0UL);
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
  Lines().WriteText(text);
  WriteEditor();
}

void EditorLineList::Flush() {
  if (changed_) WriteEditor();
}

void EditorLineList::WriteEditor() {
  SetEditorLines(editor_, lines_.Lines);
  changed_ = false;
}

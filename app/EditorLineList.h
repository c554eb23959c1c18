// The run command's list of lines over the editor's document.
//
// The editor keeps its text as bytes with line ends of its own choosing; to the run command it is
// a list of lines with no CR or LF, read and written as text joined by CR LF. A document of no
// bytes is a list of no lines, and a final line break gives one more, empty line.
//
// The list reads the editor's whole buffer once, on first use, and works on that copy; the
// editor is written at once by WriteText, or by Flush for changes made without a WriteText. So a
// run costs one read and one write of the editor however many lines it deletes or appends, and
// the write is a single change that one undo takes back. Nothing else may change the editor
// while such a list is in use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/LineList.h"

class QsciScintilla;

namespace mirvak {

class EditorLineList : public LineList {
 public:
  explicit EditorLineList(QsciScintilla& editor);
  ~EditorLineList() override = default;

  int Count() const override;
  int FindLine(std::string_view line) const override;
  void DeleteLine(int index) override;
  void AppendLine(std::string_view line) override;
  std::string ReadText() const override;
  void WriteText(std::string_view text) override;

  // Writes the lines changed since the last write back to the editor, as one change.
  void Flush();

 private:
  VectorLineList& Lines() const;
  void WriteEditor();

  QsciScintilla& editor_;
  mutable VectorLineList lines_;
  mutable bool read_ = false;
  bool changed_ = false;
};

// The editor's whole buffer, bytes as they stand (NUL bytes included).
std::string EditorBytes(QsciScintilla& editor);

// The editor's lines by its own rule: cut at CR LF, lone CR and lone LF; a final break gives one
// more, empty line; no bytes give no lines.
std::vector<std::string> EditorLines(QsciScintilla& editor);

// The line end the editor puts in for a line break.
std::string_view EditorLineEnd(QsciScintilla& editor);

// Makes the buffer from byte `from` on hold `text`, replacing only the bytes from the first that
// differs to the last that differs, as one change, so the undo history keeps just that part and
// nothing before `from` is read or touched. `from` is the start of a line (or the buffer's end).
// The bounds of the replaced range never cut a UTF-8 sequence or a CR LF in two. Returns false
// when the buffer held `text` there already (and nothing changed).
bool ReplaceChangedText(QsciScintilla& editor, std::string_view text, long from = 0);

// Replaces the whole buffer with `lines` joined by the editor's line end, as one change; then the
// caret goes to the start of the document and the view to the top left.
void SetEditorLines(QsciScintilla& editor, const std::vector<std::string>& lines);

}  // namespace mirvak

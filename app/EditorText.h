// The editor's text as the document's lines (document/TextLineList.h), and the changes the window
// makes to it.
//
// The editor keeps its text as bytes with line ends of its own choosing; to the document it is a
// list of lines with no CR or LF, cut by the load rule: a document of no bytes is a list of no
// lines, and a final line break gives one more, empty line. Each change below is a single change
// of the editor, which one undo takes back.
#pragma once

#include <string>
#include <string_view>

#include "document/TextLineList.h"

class QsciScintilla;

namespace mirvak {

// The editor's whole buffer, bytes as they stand (NUL bytes included).
std::string EditorBytes(QsciScintilla& editor);

// The editor's lines by the load rule: cut at CR LF, lone CR and lone LF; a final break gives one
// more, empty line; no bytes give no lines.
TextLineList EditorLines(QsciScintilla& editor);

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
void SetEditorLines(QsciScintilla& editor, const TextLineList& lines);

}  // namespace mirvak

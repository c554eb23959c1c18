// Go to Line: asks for a line number (1 to the document's line count, the caret's line offered)
// and puts the caret at the start of that line, scrolled into view.
#pragma once

class QWidget;
class QsciScintilla;

namespace mirvak {

// Returns false when the user cancels.
bool AskAndGoToLine(QsciScintilla& editor, QWidget* parent);

}  // namespace mirvak

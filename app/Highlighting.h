// The editor's highlighting: this language's own (the default) or Pascal's, the user's choice kept
// in the settings under "View/Highlighting".
//
// Either highlighter draws in the editor's font and on the editor's background; each style keeps
// only its own weight and slant, and the highlighter for this language its own colours and the tint
// of the answers region.
#pragma once

#include <QString>

class QColor;
class QFont;
class QsciScintilla;

namespace mirvak {

struct RunSummary;

enum class Highlighting { Mirvak, Pascal };

// The choice in the settings; Mirvak when there is none.
Highlighting StoredHighlighting();
void StoreHighlighting(Highlighting highlighting);

// Gives `editor` a new highlighter of the kind chosen, owned by the editor; the old one goes.
void ApplyHighlighting(QsciScintilla& editor, Highlighting highlighting, const QFont& font,
                       const QColor& paper);

// Tells the editor's highlighter, when it is this language's, which answers of the last run were
// cut short, so their "maybe" is drawn apart.
void ShowCutShortAnswers(QsciScintilla& editor, const RunSummary& summary);

}  // namespace mirvak

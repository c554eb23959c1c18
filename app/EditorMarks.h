// The numbers of the editor's markers and indicators, kept in one place so that no two features
// draw with the same one.
//
// Markers 0 to 31 are shared by every margin; indicators below INDIC_CONTAINER (8) belong to a
// lexer, so the window's own indicators start there.
#pragma once

namespace mirvak {

// An answer whose search was cut short: a symbol in the margin and a coloured line.
constexpr int kCutShortSymbol = 1;
constexpr int kCutShortLine = 2;
// A line that a problem of the last run is about: drawn nowhere, it only moves with its line, so
// the window knows where each problem stands as the text is edited.
constexpr int kProblemLine = 3;

// A sentence or line that a warning is about: a squiggle under it. Its value at a position is one
// more than the index of the warning among the last run's warnings.
constexpr int kWarningIndicator = 8;

// Every match of the find bar's text, while the bar is open.
constexpr int kFindIndicator = 9;

}  // namespace mirvak

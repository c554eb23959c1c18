// The warnings of a document: its sentences that mislead (engine/Warnings.h) and its lines that a
// run would treat otherwise than they seem to ask.
//
// Found besides the sentences' warnings:
//  - a line above the answers marker that looks like it (other counts of hyphens, blanks around
//    it) but is not it: a run takes the old answers below it for sentences;
//  - a line below the marker that is not an answer line: a run deletes it. Below the marker a run
//    writes only empty lines and lines that end in "? - yes", "? - sometimes" or "? - maybe".
// Nothing is changed; the window and mirvak show the same warnings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Warnings.h"

namespace mirvak {

class Reasoner;

struct DocumentWarning {
  int Line = 0;    // 1-based
  int Column = 0;  // 1-based, in characters
  // Just after the last character the warning is about (its sentence or its line, trimmed), on
  // the same line: a sentence never spans lines, since a line break ends one.
  int EndColumn = 0;
  std::string Message;
  // A short name of the kind of warning, the same in every release, for tools that filter them:
  // "empty-statement", "one-word-statement", "growing-statement", "empty-question",
  // "marker-lookalike" or "not-an-answer".
  std::string_view Code;
};

// The code of a sentence's warning.
std::string_view WarningCode(WarningKind kind);

// The warnings of the document whose lines are joined by CR LF in `text` (LineList::ReadText), in
// the order of their lines and columns.
// With `engine`, which has just run over these lines (RunCommand: so it read the same sentences
// above the marker), the sentences' warnings come from the rules it holds, and the text is not read
// into rules once more.
std::vector<DocumentWarning> CheckDocument(std::string_view text, const Reasoner* engine = nullptr);

}  // namespace mirvak

// What mirvak prints about the questions of a run: answer lines, the JSON array and the notice
// for a question whose search was cut short.
//
// Answer lines and notices are in the document's own encoding, like the document itself, so a
// question reads the same as in the file; a UTF-16 document's in UTF-8, since they are lines of
// ASCII text. JSON is UTF-8, as JSON must be.
#pragma once

#include <string>
#include <vector>

#include "document/RunCommand.h"
#include "document/TextCodec.h"

// One line per question, each ending with "\n": the trimmed question, " - ", the verdict's word.
std::string FormatAnswerLines(const std::vector<QuestionOutcome>& outcomes, TextEncoding encoding);

// A JSON array, one object per question in the order of the text, ending with "\n":
// {"line": N, "question": "...", "answer": "yes", "cut_short": false}
std::string FormatAnswersJson(const std::vector<QuestionOutcome>& outcomes);

// mirvak: the search for question N ("<question>") was cut short; answered maybe
// followed by "\n".
std::string FormatCutShortNotice(const QuestionOutcome& outcome, TextEncoding encoding);

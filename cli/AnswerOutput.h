// What mirvak prints about the questions of a run: answer lines, the JSON array and the notice
// for a question whose search was cut short. Explanations are worded by document/ExplanationText.
//
// Answer lines and notices are in the document's own encoding, like the document itself, so a
// question reads the same as in the file; a UTF-16 document's in UTF-8, since they are lines of
// ASCII text. The whole document, with or without explanations, is in its own encoding, UTF-16
// included. JSON is UTF-8, as JSON must be.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/AnswerExplanation.h"
#include "document/DocumentCheck.h"
#include "document/ExplanationText.h"
#include "document/RunCommand.h"
#include "document/TextCodec.h"

namespace mirvak {

// One line per question, each ending with "\n": the trimmed question, " - ", the verdict's word.
// With `explanations` (one per outcome), each line is followed by its explanation.
std::string FormatAnswerLines(const std::vector<QuestionOutcome>& outcomes, TextEncoding encoding,
                              const ExplainedRun* explanations = nullptr);
// The same lines handed to `write` in pieces of some tens of kilobytes; false as soon as `write`
// fails.
bool WriteOutcomeLines(const std::vector<QuestionOutcome>& outcomes, TextEncoding encoding,
                       const ExplainedRun* explanations,
                       const std::function<bool(std::string_view)>& write);

// A JSON array, one object per question in the order of the text, ending with "\n":
// {"line": N, "question": "...", "answer": "yes", "cut_short": false}
// With `explanations`, each object also has "explanation": {"rule": [...], "steps": [{"line",
// "statement", "position", "word", "rule"}, ...], "more_steps": N, "decided_by": {"line",
// "statement", "how"} or null, "cut_short_by": null, "rule length", "record count" or
// "run budget"}. The steps of a question cut short are its first 100 at most; "more_steps" counts
// the ones left out (0 for every other question).
std::string FormatAnswersJson(const std::vector<QuestionOutcome>& outcomes,
                              const ExplainedRun* explanations = nullptr);
// The same array handed to `write` in pieces of some tens of kilobytes, so that it is never held
// whole; false as soon as `write` fails.
bool WriteAnswersJson(const std::vector<QuestionOutcome>& outcomes,
                      const ExplainedRun* explanations,
                      const std::function<bool(std::string_view)>& write);

// The encoding's byte-order mark, then the document's lines (CR LF joined in `text`), each
// followed by `lineBreak`, in `encoding`, with each answer line followed by its explanation (its
// lines also ended by `lineBreak`). Handed to `write` in pieces of some tens of kilobytes, so a
// large document is never held twice; false as soon as `write` fails.
bool WriteExplainedDocument(std::string_view text, const std::vector<QuestionOutcome>& outcomes,
                            const ExplainedRun& explanations, TextEncoding encoding,
                            std::string_view lineBreak,
                            const std::function<bool(std::string_view)>& write);

// FILE:LINE:COLUMN: warning: TEXT, one line per warning, in `encoding`.
std::string FormatWarnings(std::string_view file, const std::vector<DocumentWarning>& warnings,
                           TextEncoding encoding);

// A JSON array of {"file": "FILE", "line": L, "column": C, "code": "...", "message": "..."},
// ending with "\n". The file name is given as it was named, in UTF-8 where it is valid UTF-8.
std::string FormatWarningsJson(std::string_view file, const std::vector<DocumentWarning>& warnings);

// FILE:LINE:COLUMN: note: the search for question N ("<question>") was cut short by its
// <bound> bound; answered maybe
// or, for a question that the run's budget left unsearched,
// FILE:LINE:COLUMN: note: question N ("<question>") was not searched: the run's work budget was
// spent; answered maybe
// followed by "\n". LINE and COLUMN are where the question's first word stands, so that an editor
// can jump there.
std::string FormatCutShortNotice(std::string_view file, const QuestionOutcome& outcome,
                                 TextEncoding encoding);
// The notice's text alone, after "note: " and without the line break.
std::string CutShortNotice(const QuestionOutcome& outcome, TextEncoding encoding);

}  // namespace mirvak

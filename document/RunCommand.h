// The run command: replace everything from the answers marker on with fresh answers.
//
// 1. Delete from the first line equal to the marker (ignoring case) to the end.
// 2. Append one marker line.
// 3. Read the whole text, have the engine run over it and append its report to the text.
// 4. Write the text back, so every line feed of the report starts a line below the marker.
// The vocabulary for the completion list is the engine's Words after the run.
//
// The command comes in two forms over one set of steps. The streamed form hands the answers on as
// they come and leaves the lines holding the user's lines and the marker line: a caller that only
// prints the result writes the answer lines from the engine's questions a piece at a time
// (WriteAnswerLines, OutcomeReader) and never holds the report or an outcome per question. The
// held form, built on it, writes the same answer lines into the lines (AppendAnswerLines) and
// describes every question. Steps 1 and 2, and the text a run reads, have their one home here
// (PutAnswersMarker, TextARunReads): the window, mirvak and the document check all call them.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/AnswerExplanation.h"
#include "document/Platform.h"
#include "document/TextCodec.h"
#include "document/TextLineList.h"
#include "document/TextPositions.h"
#include "engine/Reasoner.h"

namespace mirvak {

// The question's text is a view of the engine's copy of its questions (Reasoner::QuestionTexts):
// valid while the engine that ran is neither cleared nor run again. A run of millions of questions
// thus keeps no string per question.
struct QuestionOutcome {
  int Number = 0;         // 1-based, in the order of the text
  int Line = 0;           // 1-based line on which the question's words start
  int Column = 0;         // 1-based column of its first word there, in characters
  std::string_view Text;  // the question's sentence, trimmed
  QuestionAnswer Answer;
  int AnswerLine = 0;  // 0-based index of its answer line among the lines after the run
};

// Where steps 1 and 2 left the marker.
struct MarkerPlace {
  int Line = 0;        // 0-based: the last line now
  bool Found = false;  // the document had a marker on that line before
};

struct RunSummary {
  MarkerPlace Marker;
  std::size_t Statements = 0;
  std::size_t Questions = 0;
  std::vector<QuestionOutcome> Outcomes;
  // When the control asked for explanations: one per question, in the same order, taken over
  // from the control's list.
  ExplainedRun Explanations;
  std::chrono::nanoseconds Elapsed{0};
  // The run was stopped through its control. The lines then hold the user's lines and one marker
  // line, without answers; a caller that ran on a copy of the document simply drops the copy.
  bool Cancelled = false;
};

// Whether `line` is the answers marker: equal to it as a whole, without regard to case.
bool IsAnswersMarker(std::string_view line);
// The line of the first answers marker among `lines`; -1 when there is none.
int FindAnswersMarker(const TextLineList& lines);

// Steps 1 and 2: deletes the lines from the first answers marker on and appends one marker line.
// The lines' text is then the text a run reads: it ends with the marker and no break, so the
// marker forms no sentence of its own.
MarkerPlace PutAnswersMarker(TextLineList& lines);
// Where the first line of `text` that is the answers marker starts, its lines cut at every line
// break; the end of `text` when no line is: the end of what a run reads.
std::size_t AnswersMarkerOffset(std::string_view text);
// The text a run reads of `text` (lines joined by CR LF, as TextLineList::Text holds them, a
// final break being one more, empty line): the lines above its first marker, then the marker.
std::string TextARunReads(std::string_view text);
// The same without a copy where none is needed: `text` itself up to the end of its first marker
// line when that line is written exactly as the marker (as a run writes it), else `held`, made to
// hold the text a run reads. `markerOffset` is AnswersMarkerOffset(text).
std::string_view TextARunReads(std::string_view text, std::size_t markerOffset, std::string& held);

// The held form: the answers end up in the lines and in the summary's outcomes.
RunSummary RunCommand(Reasoner& engine, TextLineList& lines, const RunControl* control = nullptr);

// What the held form does after the streamed form: the answer lines of a finished streamed run
// appended to its lines (the user's lines and the marker line), and the outcomes of its questions
// in `outcomes` when asked for. The engine holds its own copy of the question texts from then on.
void AppendAnswerLines(Reasoner& engine, std::span<const QuestionAnswer> answers,
                       TextLineList& lines, std::vector<QuestionOutcome>* outcomes = nullptr);

// The streamed form: each answer goes to `sink`, in question order, and the lines hold the user's
// lines and the marker line afterwards, finished or not. The summary has no outcomes. The engine's
// question texts view the lines' own text: valid while the lines stay unchanged.
RunSummary RunCommand(Reasoner& engine, TextLineList& lines, const AnswerSink& sink,
                      const RunControl* control = nullptr);

// The outcomes of a finished streamed run, a few questions at a time in question order, so that a
// caller that prints them holds none for long. `userText` is the text the engine ran over (the
// lines after the run, joined by CR LF), and `answers` its answers, one per question.
class OutcomeReader {
 public:
  OutcomeReader(const Reasoner& engine, std::string_view userText,
                std::span<const QuestionAnswer> answers);

  // Replaces `outcomes` with those of the next `count` questions (fewer at the end); false when
  // none were left.
  bool Next(std::size_t count, std::vector<QuestionOutcome>& outcomes);

 private:
  const Reasoner& engine_;
  std::string_view userText_;
  std::span<const QuestionAnswer> answers_;
  TextPositions positions_;
  std::size_t next_ = 0;
  int answerLine_ = 0;
};

// An answer line as it reads: the question's text, " - " and a verdict's word.
struct AnswerLineParts {
  std::string_view Question;     // all before the last " - "
  std::size_t VerdictStart = 0;  // where the verdict's word starts in the line
  Verdict Answer = Verdict::Maybe;
};
// Reads `line` (without its line break) as an answer line: the one reader of what
// WriteAnswerLines writes. Nothing when the line holds no " - " or the text after its last one is
// no verdict's word.
std::optional<AnswerLineParts> ReadAnswerLine(std::string_view line);

// Hands `write` the lines that a finished streamed run's report makes below the marker, each
// followed by `lineBreak`, in `encoding` (without a byte-order mark), a piece at a time: after the
// lines of the run, the very bytes that the held form's lines would end with. False as soon as
// `write` fails.
bool WriteAnswerLines(const Reasoner& engine, std::span<const QuestionAnswer> answers,
                      std::string_view lineBreak, TextEncoding encoding, const ByteWriter& write);

}  // namespace mirvak

// The run command: replace everything from the answers marker on with fresh answers.
//
// 1. Delete from the first line equal to the marker (ignoring case) to the end.
// 2. Append one marker line.
// 3. Read the whole text, have the engine run over it and append its report to the text.
// 4. Write the text back, so every line feed of the report starts a line below the marker.
// The vocabulary for the completion list is the engine's Words after the run.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/AnswerExplanation.h"
#include "document/LineList.h"
#include "engine/Mirvak2.h"

// The question's text is a view of the engine's copy of its questions (TMirvak2::QuestionTexts):
// valid while the engine that ran is neither cleared nor run again. A run of millions of questions
// thus keeps no string per question.
struct QuestionOutcome {
  int Number = 0;         // 1-based, in the order of the text
  int Line = 0;           // 1-based line on which the question's words start
  std::string_view Text;  // the question's sentence, trimmed
  TmAnswer Answer;
  int AnswerLine = 0;  // 0-based index of its answer line among the lines after the run
};

struct RunSummary {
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

RunSummary RunCommand(TMirvak2& engine, LineList& lines, const TmRunControl* control = nullptr);

// One question's explanation, worked out after a run from the engine's state, for a reader that
// asks about a few questions (the window, as the caret moves) rather than all of them.
//
// The search is the very one the run made for the question: the same statements in the same
// order, the same bounds. So the explanation ends at the same first marker as the run's verdict,
// and a run pays nothing for explanations nobody reads: a reader that shows one question at a
// time asks for that one alone. The statements are laid out for the search once, when the first
// question is asked, as a run lays them out once for all its questions.
//
// An explainer is valid while the engine holds the state of the run over its text: the next run,
// or Clear, ends it. It reads the engine and changes nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "document/AnswerExplanation.h"
#include "engine/Reasoner.h"

namespace mirvak {

struct StatementLayout;

class QuestionExplainer {
 public:
  // `text` is the text of the run (the lines joined by CR LF, as RunCommand read them, answers
  // after them or not).
  QuestionExplainer(const Reasoner& engine, std::string text);
  ~QuestionExplainer();
  QuestionExplainer(const QuestionExplainer&) = delete;
  QuestionExplainer& operator=(const QuestionExplainer&) = delete;

  // The explanation of question `question` (0-based, in the order of the engine's Questions), as
  // the only answer of the result, with the answer its search gives, which is the run's.
  ExplainedRun Explain(std::size_t question, QuestionAnswer* answer = nullptr);

 private:
  const Reasoner& engine_;
  std::string text_;
  // The statements laid out for the search, made when the first question is asked.
  std::unique_ptr<StatementLayout> layout_;
};

}  // namespace mirvak

// An answer's explanation as the user reads it: statements by their line and sentence, words as
// the vocabulary holds them (A to Z lowered).
//
// Built from the engine's explanations (engine/Explanation.h) after a run that asked for them,
// over the text that run read, so that statement offsets point into it. Each statement that some
// explanation names is described once, in `ExplainedRun::Statements`; steps refer to it by
// position. Words are views into the engine's vocabulary, which only grows, so they stay valid
// for the life of the engine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Explanation.h"
#include "engine/Mirvak2.h"

struct ExplainedStatement {
  int Line = 0;          // 1-based line on which the sentence's words start
  std::string Sentence;  // as written, trimmed
};

struct ExplainedStep {
  std::size_t Statement = 0;  // into ExplainedRun::Statements
  std::size_t Position = 0;   // 0-based, in the rule before the step
  std::string_view Word;      // the word rewritten there
  std::vector<std::string_view> Rule;
};

struct AnswerExplanation {
  std::vector<std::string_view> Rule;  // the question's rule
  std::vector<ExplainedStep> Steps;
  bool Decided = false;
  std::size_t DecidedBy = 0;  // into ExplainedRun::Statements, when Decided
  TmDecision How = TmDecision::States;
  TmBound CutShortBy = TmBound::None;
};

struct ExplainedRun {
  std::vector<ExplainedStatement> Statements;  // in the order of the text
  std::vector<AnswerExplanation> Answers;      // one per question
};

// The explanations of `explanations`, for the engine's state after the run over `text`.
ExplainedRun DescribeExplanations(const TMirvak2& engine, std::string_view text,
                                  const std::vector<TmExplanation>& explanations);

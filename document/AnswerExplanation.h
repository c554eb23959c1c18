// An answer's explanation as the user reads it: statements by their line and sentence, words as
// the vocabulary holds them (A to Z lowered).
//
// Built from the engine's explanations (engine/Explanation.h) after a run that asked for them,
// over the text that run read, so that statement offsets point into it.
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
  ExplainedStatement Statement;
  std::size_t Position = 0;  // 0-based, in the rule before the step
  std::string Word;          // the word rewritten there
  std::vector<std::string> Rule;
};

struct AnswerExplanation {
  std::vector<std::string> Rule;  // the question's rule
  std::vector<ExplainedStep> Steps;
  bool Decided = false;
  ExplainedStatement DecidedBy;  // when Decided
  TmDecision How = TmDecision::States;
  TmBound CutShortBy = TmBound::None;
};

// One AnswerExplanation per entry of `explanations`, for the engine's state after the run over
// `text`.
std::vector<AnswerExplanation> DescribeExplanations(const TMirvak2& engine, std::string_view text,
                                                    const std::vector<TmExplanation>& explanations);

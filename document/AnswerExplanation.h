// An answer's explanation as the user reads it: statements by their line and sentence, words as
// the vocabulary holds them (A to Z lowered).
//
// Built from the engine's explanations (engine/Explanation.h) after a run that asked for them,
// over the text that run read, so that statement offsets point into it. Each statement that some
// explanation names is described once, in `ExplainedRun::Statements`. The explanations themselves
// stay as the engine gave them, word indices and statement numbers, and no step keeps a rule: a
// writer replays the chain and spells each rule as it goes, and Describe spells out one answer for
// a reader that wants it whole. So an explained run of many long chains holds no more than the
// chains.
//
// An ExplainedRun reads the engine's statements and words: it is valid while the engine that ran
// is neither cleared nor run again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/LargeBlocks.h"
#include "engine/Explanation.h"
#include "engine/Reasoner.h"

namespace mirvak {

struct ExplainedStatement {
  int Line = 0;          // 1-based line on which the sentence's words start
  std::string Sentence;  // as written, trimmed
};

// One step with its words spelt out.
struct ExplainedStep {
  std::size_t Statement = 0;  // into ExplainedRun::Statements
  std::size_t Position = 0;   // 0-based, in the rule before the step
  std::string_view Word;      // the word rewritten there
  std::vector<std::string_view> Rule;
};

// One answer's explanation with its words spelt out.
struct AnswerExplanation {
  std::vector<std::string_view> Rule;  // the question's rule
  std::vector<ExplainedStep> Steps;
  bool Decided = false;
  std::size_t DecidedBy = 0;  // into ExplainedRun::Statements, when Decided
  Decision How = Decision::States;
  SearchBound CutShortBy = SearchBound::None;
};

struct ExplainedRun {
  const Reasoner* Engine = nullptr;
  // The tables below take a block of the engine's shared huge pages each (engine/LargeBlocks.h):
  // a run of many questions names tens of thousands of statements.
  LargeVector<ExplainedStatement> Statements;  // in the order of the text
  std::vector<Explanation> Answers;            // one per question, as the engine gave them
  // For each statement of the run that an explanation names, its place in Statements.
  LargeVector<std::uint32_t> Described;

  const ExplainedStatement& StatementOf(std::int32_t statement) const {
    return Statements[Described[static_cast<std::size_t>(statement)]];
  }
  std::string_view Word(WordIndex word) const { return Engine->Words[word]; }
  // The answer to question `q` with its words and every step's rule spelt out.
  AnswerExplanation Describe(std::size_t q) const;
};

// The run's explanations, taken over from `explanations`, for the engine's state after the run
// over `text`.
ExplainedRun DescribeExplanations(const Reasoner& engine, std::string_view text,
                                  std::vector<Explanation>&& explanations);

}  // namespace mirvak

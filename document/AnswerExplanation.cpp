/*
 * Turns the engine's explanations, which name statements and words by number, into line numbers,
 * sentences and spelt-out words. DescribeExplanations comes first: it takes the explanations over
 * and builds the list of named statements, with an index into it by statement number. Describe
 * then spells out one answer through that index, replaying its steps to recover the rules.
 */
#include "document/AnswerExplanation.h"

#include <limits>
#include <utility>

#include "document/TextPositions.h"

namespace mirvak {

namespace {

std::vector<std::string_view> RuleWords(const ExplainedRun& run, const std::vector<WordIndex>& rule) {
  std::vector<std::string_view> words;
  words.reserve(rule.size());
  for (WordIndex word : rule) words.push_back(run.Word(word));
  return words;
}

}  // namespace

AnswerExplanation ExplainedRun::Describe(std::size_t q) const {
  const Explanation& explanation = Answers[q];
  AnswerExplanation answer;
  answer.Rule = RuleWords(*this, explanation.Rule);
  answer.Steps.reserve(explanation.Steps.size());
  StepReplay replay(Engine->Facts, explanation);
  for (const ExplanationStep& step : explanation.Steps) {
    replay.Next();
    answer.Steps.push_back(ExplainedStep{Described[static_cast<std::size_t>(step.Statement)],
                                         step.Position, Word(step.Word),
                                         RuleWords(*this, replay.Rule())});
  }
  // A negative number means that no statement decided the answer. DecidedBy then stays 0, which is
  // also a valid place in Statements, so a reader must test Decided first.
  if (explanation.DecidingStatement >= 0) {
    answer.Decided = true;
    answer.DecidedBy = Described[static_cast<std::size_t>(explanation.DecidingStatement)];
    answer.How = explanation.How;
  }
  answer.CutShortBy = explanation.CutShortBy;
  return answer;
}

ExplainedRun DescribeExplanations(const Reasoner& engine, std::string_view text,
                                  std::vector<Explanation>&& explanations) {
  ExplainedRun run;
  run.Engine = &engine;
  run.Answers = std::move(explanations);

  // Mark every statement that an explanation names; statement order is text order, so one walk
  // over the statements, and with it over the text, numbers and describes them all.
  constexpr std::uint32_t kUnnamed = std::numeric_limits<std::uint32_t>::max();
  run.Described.assign(engine.Facts.size(), kUnnamed);
  std::size_t named = 0;
  const auto mark = [&](std::int32_t statement) {
    std::uint32_t& described = run.Described[static_cast<std::size_t>(statement)];
    if (described == kUnnamed) {
      // The 0 only marks the entry as named, and the walk below replaces it. Steps naming
      // statements 5, 2 and 5 leave `named` at 2, and the walk gives statement 2 place 0 and
      // statement 5 place 1.
      described = 0;
      ++named;
    }
  };
  for (const Explanation& explanation : run.Answers) {
    for (const ExplanationStep& step : explanation.Steps) mark(step.Statement);
    if (explanation.DecidingStatement >= 0) mark(explanation.DecidingStatement);
  }

  run.Statements.reserve(named);
  TextPositions positions(text);
  for (std::size_t f = 0; f < run.Described.size(); ++f) {
    if (run.Described[f] == kUnnamed) continue;
    run.Described[f] = static_cast<std::uint32_t>(run.Statements.size());
    const std::size_t offset = engine.FactOffsets[f];
    const std::string_view sentence = SentenceAt(text, offset);
    const std::string_view trimmed = TrimSentence(sentence);
    // The pointer difference is the number of bytes trimmed from the front, so the line is the one
    // where the words start, even when the sentence begins on an earlier line.
    positions.MoveTo(offset + static_cast<std::size_t>(trimmed.data() - sentence.data()));
    run.Statements.push_back(ExplainedStatement{positions.Line(), std::string(trimmed)});
  }
  return run;
}

}  // namespace mirvak

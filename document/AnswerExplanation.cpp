#include "document/AnswerExplanation.h"

#include <algorithm>

#include "document/TextPositions.h"

namespace {

std::vector<std::string_view> RuleWords(const TMirvak2& engine, const std::vector<TmWord>& rule) {
  std::vector<std::string_view> words;
  words.reserve(rule.size());
  for (TmWord word : rule) words.emplace_back(engine.Words[word]);
  return words;
}

}  // namespace

ExplainedRun DescribeExplanations(const TMirvak2& engine, std::string_view text,
                                  const std::vector<TmExplanation>& explanations) {
  // Every statement that an explanation names, sorted: statement order is text order, so one
  // walk over the text numbers them all.
  std::vector<std::int32_t> named;
  for (const TmExplanation& explanation : explanations) {
    for (const TmExplanationStep& step : explanation.Steps) named.push_back(step.Statement);
    if (explanation.DecidingStatement >= 0) named.push_back(explanation.DecidingStatement);
  }
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  const auto described = [&](std::int32_t statement) {
    return static_cast<std::size_t>(std::lower_bound(named.begin(), named.end(), statement) -
                                    named.begin());
  };

  ExplainedRun run;
  run.Statements.reserve(named.size());
  TextPositions positions(text);
  for (std::int32_t f : named) {
    const std::size_t offset = engine.FactOffsets[static_cast<std::size_t>(f)];
    const std::string_view sentence = SentenceAt(text, offset);
    const std::string_view trimmed = TrimSentence(sentence);
    positions.MoveTo(offset + static_cast<std::size_t>(trimmed.data() - sentence.data()));
    run.Statements.push_back(ExplainedStatement{positions.Line(), std::string(trimmed)});
  }

  run.Answers.reserve(explanations.size());
  for (const TmExplanation& explanation : explanations) {
    AnswerExplanation& answer = run.Answers.emplace_back();
    answer.Rule = RuleWords(engine, explanation.Rule);
    answer.Steps.reserve(explanation.Steps.size());
    for (const TmExplanationStep& step : explanation.Steps) {
      answer.Steps.push_back(ExplainedStep{described(step.Statement), step.Position,
                                           engine.Words[step.Word], RuleWords(engine, step.Rule)});
    }
    if (explanation.DecidingStatement >= 0) {
      answer.Decided = true;
      answer.DecidedBy = described(explanation.DecidingStatement);
      answer.How = explanation.How;
    }
    answer.CutShortBy = explanation.CutShortBy;
  }
  return run;
}

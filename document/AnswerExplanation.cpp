#include "document/AnswerExplanation.h"

#include <algorithm>
#include <unordered_map>

#include "document/TextPositions.h"

namespace {

std::vector<std::string> RuleWords(const TMirvak2& engine, const std::vector<TmWord>& rule) {
  std::vector<std::string> words;
  words.reserve(rule.size());
  for (TmWord word : rule) words.push_back(engine.Words[word]);
  return words;
}

}  // namespace

std::vector<AnswerExplanation> DescribeExplanations(const TMirvak2& engine, std::string_view text,
                                                    const std::vector<TmExplanation>& explanations) {
  // Every statement that an explanation names, with its line: the statements are sorted by
  // offset, so that one walk over the text numbers them all.
  std::vector<std::int32_t> named;
  for (const TmExplanation& explanation : explanations) {
    for (const TmExplanationStep& step : explanation.Steps) named.push_back(step.Statement);
    if (explanation.DecidingStatement >= 0) named.push_back(explanation.DecidingStatement);
  }
  std::sort(named.begin(), named.end());  // statement order is text order
  named.erase(std::unique(named.begin(), named.end()), named.end());
  std::unordered_map<std::int32_t, ExplainedStatement> statements;
  statements.reserve(named.size());
  TextPositions positions(text);
  for (std::int32_t f : named) {
    const std::size_t offset = engine.FactOffsets[static_cast<std::size_t>(f)];
    const std::string_view sentence = SentenceAt(text, offset);
    const std::string_view trimmed = TrimSentence(sentence);
    positions.MoveTo(offset + static_cast<std::size_t>(trimmed.data() - sentence.data()));
    statements.emplace(f, ExplainedStatement{positions.Line(), std::string(trimmed)});
  }

  std::vector<AnswerExplanation> described;
  described.reserve(explanations.size());
  for (const TmExplanation& explanation : explanations) {
    AnswerExplanation& answer = described.emplace_back();
    answer.Rule = RuleWords(engine, explanation.Rule);
    answer.Steps.reserve(explanation.Steps.size());
    for (const TmExplanationStep& step : explanation.Steps) {
      answer.Steps.push_back(ExplainedStep{statements.at(step.Statement), step.Position,
                                           engine.Words[step.Word], RuleWords(engine, step.Rule)});
    }
    if (explanation.DecidingStatement >= 0) {
      answer.Decided = true;
      answer.DecidedBy = statements.at(explanation.DecidingStatement);
      answer.How = explanation.How;
    }
    answer.CutShortBy = explanation.CutShortBy;
  }
  return described;
}

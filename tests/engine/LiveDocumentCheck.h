// The live document's oracle, for its property test and its fuzz target: a fresh run over the
// text the run command reads, compared with the live document field by field.
//
// Word indices of the two engines differ (the live one's words only grow), so words are compared
// by their folded spelling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/FoldCase.h"
#include "base/LineBreaks.h"
#include "engine/Explanation.h"
#include "engine/LiveDocument.h"
#include "engine/Reasoner.h"

namespace mirvak {

namespace mirvak_test {

// What the run command hands the engine for `text`: its lines up to the first one equal to the
// marker (ignoring case), joined by CR LF, then the marker line. The live document's text breaks
// its lines with CR LF alone.
inline std::string RunTextOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find("\r\n", start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  const std::string marker = FoldCase(kAnswersMarker);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (FoldCase(lines[i]) == marker) {
      lines.resize(i);
      break;
    }
  }
  lines.emplace_back(kAnswersMarker);
  return JoinLinesCrLf(lines);
}

inline std::string SpelledWord(const Reasoner& engine, WordIndex word) {
  return FoldCase(engine.Words[word]);
}

inline std::string SpelledRule(const Reasoner& engine, std::span<const WordIndex> words) {
  std::string out = "(";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += SpelledWord(engine, words[i]);
  }
  return out + ")";
}

inline std::string SpelledExplanation(const Reasoner& engine, const Explanation& explanation) {
  std::string out = SpelledRule(engine, explanation.Rule);
  for (const ExplanationStep& step : explanation.Steps) {
    out.append(" [").append(std::to_string(step.Statement)).append("@");
    out.append(std::to_string(step.Position)).append(":").append(SpelledWord(engine, step.Word));
    out.append("]");
  }
  out.append(" decided by ").append(std::to_string(explanation.DecidingStatement)).append("@");
  out.append(std::to_string(explanation.DecidingPosition));
  if (explanation.DecidingStatement >= 0) out.append(" ").append(DecisionText(explanation.How));
  out.append(" cut ").append(BoundText(explanation.CutShortBy));
  return out;
}

inline std::string SpelledAnswer(QuestionAnswer answer) {
  return std::string(VerdictWord(answer.Verdict)) + (answer.CutShort ? " cut " : " whole ") +
         std::string(BoundText(answer.CutBy));
}

// Empty when the live document, after an Update that finished, answers as a fresh run over its
// text with `budget` does; else the first difference.
inline std::string LiveDocumentDifference(const LiveDocument& live, std::uint64_t budget) {
  const std::string runText = RunTextOf(live.Text());
  Reasoner fresh;
  std::vector<QuestionAnswer> answers;
  std::vector<Explanation> explanations;
  RunControl control;
  control.Jobs = 1;
  control.Budget = budget;
  control.Explanations = &explanations;
  fresh.Run(
      runText,
      [&answers](std::span<const QuestionAnswer> chunk) {
        answers.insert(answers.end(), chunk.begin(), chunk.end());
      },
      &control);

  const Reasoner& engine = live.Engine();
  if (engine.Facts.size() != fresh.Facts.size()) {
    return "statements: " + std::to_string(engine.Facts.size()) + " live, " +
           std::to_string(fresh.Facts.size()) + " fresh";
  }
  for (std::size_t f = 0; f < fresh.Facts.size(); ++f) {
    const std::string got = SpelledRule(engine, engine.Facts[f].Items);
    const std::string want = SpelledRule(fresh, fresh.Facts[f].Items);
    if (got != want || engine.FactOffsets[f] != fresh.FactOffsets[f]) {
      return "statement " + std::to_string(f) + ": " + got + " at " +
             std::to_string(engine.FactOffsets[f]) + " live, " + want + " at " +
             std::to_string(fresh.FactOffsets[f]) + " fresh";
    }
  }
  const std::span<const LiveQuestion> questions = live.Questions();
  if (questions.size() != fresh.Questions.size() || engine.Questions.size() != questions.size()) {
    return "questions: " + std::to_string(questions.size()) + " live, " +
           std::to_string(fresh.Questions.size()) + " fresh";
  }
  for (std::size_t q = 0; q < questions.size(); ++q) {
    const std::string name = "question " + std::to_string(q) + " ";
    const std::string_view sentence = fresh.Questions.Text(q);
    if (questions[q].Offset != fresh.Questions.Offset(q) || questions[q].Length != sentence.size() ||
        engine.Questions.Text(q) != sentence) {
      return name + "sentence at " + std::to_string(questions[q].Offset) + "+" +
             std::to_string(questions[q].Length) + " live, " +
             std::to_string(fresh.Questions.Offset(q)) + "+" + std::to_string(sentence.size()) +
             " fresh";
    }
    const std::string got = SpelledAnswer(questions[q].Answer);
    const std::string want = SpelledAnswer(answers[q]);
    if (got != want) return name + "answer: " + got + " live, " + want + " fresh";
    const std::string gotWhy = SpelledExplanation(engine, live.Explain(q));
    const std::string wantWhy = SpelledExplanation(fresh, explanations[q]);
    if (gotWhy != wantWhy) return name + "explanation: " + gotWhy + " live, " + wantWhy + " fresh";
  }
  return "";
}

}  // namespace mirvak_test

}  // namespace mirvak

// The verdict search against the literal expansion: for every question whose expansion ends
// without meeting a bound, the engine's answer is exactly Judge(Expand(question)).
//
// The input is read as a small document over six words w0 ... w5, which keeps the expansions
// small and makes cycles, repeated words and shared rules likely: byte 0xFF ends the statements
// and starts the questions, byte 0xFE ends a sentence, and any other byte is the word of its value
// modulo six. A sentence with no words is kept: "." is an empty statement and "?" an empty
// question.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Reasoner.h"

namespace mirvak {

namespace {

constexpr int kWords = 6;
constexpr std::size_t kMaxStatements = 16;
constexpr std::size_t kMaxQuestions = 4;
constexpr std::size_t kMaxSentenceWords = 6;
// A literal expansion larger than this is left out of the comparison, to keep each input fast.
constexpr std::size_t kRecordBudget = 1500;

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text;
  bool questions = false;
  std::size_t sentenceCount = 0;
  std::size_t words = 0;
  const auto endSentence = [&] {
    text += questions ? "?\r\n" : ".\r\n";
    ++sentenceCount;
    words = 0;
  };
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = data[i];
    if (byte == 0xFF) {
      if (questions) break;
      if (words > 0) endSentence();
      questions = true;
      sentenceCount = 0;
    } else if (byte == 0xFE) {
      endSentence();
    } else if (words < kMaxSentenceWords) {
      if (words > 0) text += ' ';
      text += 'w';
      text += static_cast<char>('0' + byte % kWords);
      ++words;
    }
    if (sentenceCount == (questions ? kMaxQuestions : kMaxStatements)) {
      if (questions) break;
      questions = true;
      sentenceCount = 0;
    }
  }
  if (words > 0) endSentence();

  Reasoner engine;
  std::vector<std::string_view> sentences;
  SplitSentences(text, sentences);
  engine.Compile(sentences, text);

  // The questions whose literal expansion ends without meeting a bound, with their verdicts; the
  // others are taken out before the run answers, so that no input spends long on a search that
  // would be cut short anyway.
  std::vector<Verdict> expected;
  std::vector<Rule> keptRules;
  std::vector<std::string> keptTexts;
  for (std::size_t q = 0; q < engine.Questions.size(); ++q) {
    ExpandBounds bounds;
    const RuleList expansion = engine.Expand(engine.Questions[q], &bounds, kRecordBudget);
    if (bounds.RecordLimit || bounds.RuleTooLong) continue;
    expected.push_back(VerdictOfMarker(*engine.Judge(expansion)));
    keptRules.push_back(engine.Questions[q]);
    keptTexts.emplace_back(engine.QuestionTexts[q].Text);
  }
  engine.Questions.clear();
  for (std::size_t q = 0; q < keptRules.size(); ++q) {
    engine.Questions.Add(keptRules[q].Items, keptTexts[q]);
  }
  const std::size_t kept = keptRules.size();

  std::string report;
  std::vector<QuestionAnswer> answers;
  Require(engine.Answer(report, &answers));
  Require(answers.size() == kept);
  for (std::size_t q = 0; q < kept; ++q) {
    Require(answers[q].Verdict == expected[q]);
    Require(!answers[q].CutShort);
  }
  return 0;
}

}  // namespace mirvak

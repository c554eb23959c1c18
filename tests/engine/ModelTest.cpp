// Random small knowledge bases against the plain definition of the expansion: a recursive model,
// written as literally as possible (positions left to right, statements in order, markers at the
// ends, a rule met on its own path recorded but not expanded). The engine's Expand must give the
// model's list entry for entry, and Answer must give the verdict of Judge over that list.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Reasoner.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using mirvak_test::RenderList;

namespace {

using Words = std::vector<WordIndex>;

// A record as the model keeps it: the rewritten rule and the letters of its markers.
struct ModelRecord {
  Words rule;
  std::string markers;  // "", "T", "S" or "TS"
};

// Returns false when the expansion would pass `maxRecords` or grow a rule past 40 words.
bool ModelExpand(const Words& rule, const std::vector<Words>& facts, std::vector<Words>& path,
                 std::vector<ModelRecord>& out, std::size_t maxRecords) {
  const std::size_t n = rule.size();
  for (std::size_t p = 0; p < n; ++p) {
    Words remainder;
    if (p == 0) remainder.insert(remainder.end(), rule.begin() + 1, rule.end());
    if (p == n - 1) remainder.insert(remainder.end(), rule.begin(), rule.end() - 1);
    for (const Words& f : facts) {
      if (!f.empty() && f[0] != rule[p]) continue;
      const Words tail(f.empty() ? f.end() : f.begin() + 1, f.end());
      Words rewritten(rule.begin(), rule.begin() + static_cast<std::ptrdiff_t>(p));
      rewritten.insert(rewritten.end(), tail.begin(), tail.end());
      rewritten.insert(rewritten.end(), rule.begin() + static_cast<std::ptrdiff_t>(p) + 1,
                       rule.end());
      ModelRecord record{rewritten, ""};
      if ((p == 0 || p == n - 1) && (tail.empty() || remainder == tail)) {
        if (p == 0) record.markers += 'T';
        if (p == n - 1) record.markers += 'S';
      }
      out.push_back(record);
      // Past these the case is left out: the bounds are tested elsewhere.
      if (out.size() > maxRecords || rewritten.size() > 40) return false;
      bool onPath = false;
      for (const Words& earlier : path) onPath = onPath || earlier == rewritten;
      if (onPath) continue;
      path.push_back(rewritten);
      const bool ended = ModelExpand(rewritten, facts, path, out, maxRecords);
      path.pop_back();
      if (!ended) return false;
    }
  }
  return true;
}

std::string RenderModel(const Reasoner& engine, const std::vector<ModelRecord>& records) {
  std::string out;
  for (const ModelRecord& record : records) {
    if (!out.empty()) out += ' ';
    out += '(';
    out += mirvak_test::RuleWords(engine, Rule(record.rule));
    out += ')';
    for (char marker : record.markers) out += std::string(" ") + marker;
    out += " H";
  }
  return out;
}

Verdict ModelVerdict(const std::vector<ModelRecord>& records) {
  for (const ModelRecord& record : records) {
    if (!record.markers.empty())
      return record.markers[0] == 'T' ? Verdict::Yes : Verdict::Sometimes;
  }
  return Verdict::Maybe;
}

// A small deterministic generator, so a failing case can be named by its seed.
class Generator {
 public:
  explicit Generator(std::uint64_t seed)
      : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  int Below(int bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(bound));
  }

 private:
  std::uint64_t state_;
};

TEST(ExpandModel, RandomKnowledgeBasesGiveTheModelsListAndVerdict) {
  const char* const kWords[] = {"a1", "b2", "c3", "d4"};
  const std::size_t kMaxRecords = 3000;
  int compared = 0;
  int verdicts[3] = {0, 0, 0};
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    Generator random(seed);
    Reasoner engine;
    for (const char* word : kWords) engine.Words.Add(word);
    std::vector<Words> facts;
    const int statementCount = 1 + random.Below(5);
    for (int s = 0; s < statementCount; ++s) {
      Words statement;
      // Empty statements are rare: they match everywhere and make most expansions explode.
      const int length = random.Below(12) == 0 ? 0 : 1 + random.Below(3);
      for (int i = 0; i < length; ++i) statement.push_back(random.Below(4));
      facts.push_back(statement);
      engine.Facts.Add(statement);
    }
    Words question;
    const int questionLength = 1 + random.Below(3);
    for (int i = 0; i < questionLength; ++i) question.push_back(random.Below(4));

    std::vector<ModelRecord> model;
    std::vector<Words> path{question};
    if (!ModelExpand(question, facts, path, model, kMaxRecords)) continue;
    ++compared;
    ++verdicts[static_cast<int>(ModelVerdict(model))];

    const std::string name = "seed " + std::to_string(seed) + ": statements " +
                             RenderList(engine, engine.Facts) + "; question (" +
                             mirvak_test::RuleWords(engine, Rule(question)) + ")";
    SCOPED_TRACE(name);
    ExpandBounds bounds;
    const RuleList expansion = engine.Expand(Rule(question), &bounds);
    ASSERT_EQ(RenderList(engine, expansion), RenderModel(engine, model));
    EXPECT_FALSE(bounds.RecordLimit);
    EXPECT_FALSE(bounds.RuleTooLong);
    ASSERT_EQ(VerdictOfMarker(*engine.Judge(expansion)), ModelVerdict(model));

    engine.Questions.Add(question, "q?");
    std::string report;
    std::vector<QuestionAnswer> answers;
    engine.Answer(report, &answers);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(VerdictWord(answers[0].Verdict), VerdictWord(ModelVerdict(model)))
        << "Answer differs from Judge over the expansion";
    EXPECT_FALSE(answers[0].CutShort);
    EXPECT_EQ(report, "\nq? - " + std::string(VerdictWord(ModelVerdict(model))));
  }
  EXPECT_GT(compared, 2000) << "too few random cases ended within the model's record limit";
  // The generator must reach every verdict often, or the comparison proves little.
  EXPECT_GT(verdicts[static_cast<int>(Verdict::Yes)], 100);
  EXPECT_GT(verdicts[static_cast<int>(Verdict::Sometimes)], 100);
  EXPECT_GT(verdicts[static_cast<int>(Verdict::Maybe)], 100);
}

}  // namespace

}  // namespace mirvak

// Verdicts and the answer report: Judge over lists of markers, and whole answers from the lines of
// a document to the report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/Mirvak2.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using mirvak_test::kMarker;
using mirvak_test::SplitWords;
using mirvak_test::Visible;

namespace {

// A list from letters: R a plain rule, T TmTrue, S TmSometimes, M TmMaybe, H TmHierarhyStep.
TmRuleList MakeList(std::string_view letters) {
  TmRuleList list;
  for (const std::string& letter : SplitWords(letters)) {
    if (letter == "R") list.push_back(std::make_unique<TmRule>(TmRule{1, 2}));
    if (letter == "T") list.push_back(std::make_unique<TmTrue>());
    if (letter == "S") list.push_back(std::make_unique<TmSometimes>());
    if (letter == "M") list.push_back(std::make_unique<TmMaybe>());
    if (letter == "H") list.push_back(std::make_unique<TmHierarhyStep>());
  }
  return list;
}

const char* VerdictName(const TmRule* verdict) {
  if (verdict == nullptr) return "no verdict";
  if (typeid(*verdict) == typeid(TmTrue)) return "yes";
  if (typeid(*verdict) == typeid(TmSometimes)) return "sometimes";
  if (typeid(*verdict) == typeid(TmMaybe)) return "maybe";
  return "an object of another class";
}

TEST(Judge, TakesTheFirstDecidingMarker) {
  struct Case {
    const char* name;
    const char* list;
    const char* verdict;
  };
  const Case kCases[] = {
      {"empty", "", "maybe"},
      {"plain rules", "R R", "maybe"},
      {"TmTrue after TmSometimes", "S T", "yes"},
      {"step makes TmSometimes final", "S H T", "sometimes"},
      {"step before TmSometimes is passed over", "H S", "sometimes"},
      {"steps before TmTrue are passed over", "H H T", "yes"},
      {"TmMaybe is passed over", "M T", "yes"},
      {"lone TmSometimes", "S", "sometimes"},
      {"lone TmTrue", "T", "yes"},
      {"lone TmMaybe", "M", "maybe"},
      {"steps only", "H H", "maybe"},
      {"expansion record with TmTrue", "R T H R S H", "yes"},
      {"TmSometimes of an early record outweighs a later TmTrue", "R H R S H R T H", "sometimes"},
      {"TmTrue and TmSometimes of one record", "R T S H", "yes"},
      {"TmSometimes then TmTrue of one record", "R S T H", "yes"},
      {"two TmSometimes before a step", "S R S H T", "sometimes"},
  };
  TMirvak2 engine;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TmRuleList list = MakeList(c.list);
    const std::unique_ptr<TmRule> verdict = engine.Judge(list);
    EXPECT_STREQ(VerdictName(verdict.get()), c.verdict) << "list: " << c.list;
    if (verdict != nullptr) {
      EXPECT_TRUE(verdict->Items.empty()) << "a verdict carries no words";
      for (const auto& entry : list) EXPECT_NE(entry.get(), verdict.get()) << "not a new object";
    }

    // The overload over references judges the same.
    std::vector<const TmRule*> refs;
    for (const auto& entry : list) refs.push_back(entry.get());
    const std::unique_ptr<TmRule> refVerdict = engine.Judge(refs);
    EXPECT_STREQ(VerdictName(refVerdict.get()), c.verdict) << "over references; list: " << c.list;
  }
}

// Whole answers: the lines are the user's; the marker line follows them, as the run command
// appends it.
TEST(Answer, ReportFromTheLinesOfADocument) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* report;
  };
  const Case kCases[] = {
      {"yes", {"cats are animals.", "are cats animals?"}, "\n\nare cats animals? - yes"},
      {"yes through two levels",
       {"cats are mammals.", "mammals are animals.", "are cats animals?"},
       "\n\nare cats animals? - yes"},
      {"sometimes",
       {"cats are animals.", "are animals cats?"},
       "\n\nare animals cats? - sometimes"},
      {"maybe", {"cats are animals.", "are dogs animals?"}, "\n\nare dogs animals? - maybe"},
      {"sometimes through a common word",
       {"cats are animals.", "dogs are animals.", "are cats dogs?"},
       "\n\nare cats dogs? - sometimes"},
      {"early TmSometimes outweighs a later TmTrue",
       {"cats are pets.", "animals are pets.", "cats are animals.", "are cats animals?"},
       "\n\nare cats animals? - sometimes"},
      {"question first, statement after it",
       {"are cats animals?", "cats are animals."},
       "\nare cats animals? - yes"},
      {"one line", {"cats are animals. are cats animals?"}, "\n are cats animals? - yes"},
      {"report keeps the question's case",
       {"Cats are animals.", "ARE CATS ANIMALS?"},
       "\n\nARE CATS ANIMALS? - yes"},
      {"three questions on one line",
       {"cats are animals.", "are cats animals? are animals cats? are dogs animals?"},
       "\n\nare cats animals? - yes\n are animals cats? - sometimes\n are dogs animals? - maybe"},
      {"one-word statement settles the question",
       {"cats.", "are cats dogs?"},
       "\n\nare cats dogs? - yes"},
      {"empty statements match everywhere",
       {"cats are animals...", "are dogs animals?"},
       "\n\nare dogs animals? - yes"},
      {"one-word question", {"cats are animals.", "cats?"}, "\n\ncats? - maybe"},
      {"one-word question and statement", {"cats.", "cats?"}, "\n\ncats? - yes"},
      {"question of link words only", {"cats are animals.", "is a?"}, "\n\nis a? - maybe"},
      {"no question", {"cats are animals."}, ""},
      {"indented question keeps its indentation",
       {"cats are animals.", "  are cats animals?"},
       "\n\n  are cats animals? - yes"},
      {"lone question mark", {"?"}, "\n? - maybe"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = c.lines;
    lines.emplace_back(kMarker);
    TMirvak2 engine;
    std::string report;
    engine.Run(lines, report);
    EXPECT_EQ(Visible(report), Visible(c.report));
  }
}

TEST(Answer, AppendsAgainAndChangesNoField) {
  TMirvak2 engine;
  std::string report;
  engine.Run(JoinLinesCrLf({"cats are animals.", "are cats animals? are animals cats?"}), report);
  const std::size_t words = engine.Words.Count();
  std::string again = "x";
  std::vector<TmAnswer> answers;
  engine.Answer(again, &answers);
  EXPECT_EQ(Visible(again), Visible("x" + report));
  engine.Answer(again);
  EXPECT_EQ(Visible(again), Visible("x" + report + report));
  EXPECT_EQ(static_cast<std::size_t>(engine.Words.Count()), words);
  EXPECT_EQ(engine.Facts.size(), 1u);
  EXPECT_EQ(engine.Questions.size(), 2u);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].Verdict, TmVerdict::Yes);
  EXPECT_EQ(answers[1].Verdict, TmVerdict::Sometimes);
}

}  // namespace

}  // namespace mirvak

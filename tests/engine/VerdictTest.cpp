// Verdicts and the answer report: Judge over lists of markers, and whole answers from the lines of
// a document to the report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/Reasoner.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using mirvak_test::kMarker;
using mirvak_test::SplitWords;
using mirvak_test::Visible;

namespace {

// A list from letters: R a plain rule, T TrueMarker, S SometimesMarker, M MaybeMarker, H HierarchyStepMarker.
RuleList MakeList(std::string_view letters) {
  // The order of the letters becomes the order of the list, so "S H T" gives three entries. A
  // letter that none of the tests below matches adds nothing, so a mistyped row would silently
  // judge a shorter list.
  RuleList list;
  for (const std::string& letter : SplitWords(letters)) {
    if (letter == "R") list.push_back(std::make_unique<Rule>(Rule{1, 2}));
    if (letter == "T") list.push_back(std::make_unique<TrueMarker>());
    if (letter == "S") list.push_back(std::make_unique<SometimesMarker>());
    if (letter == "M") list.push_back(std::make_unique<MaybeMarker>());
    if (letter == "H") list.push_back(std::make_unique<HierarchyStepMarker>());
  }
  return list;
}

// Turns the class of the object behind the base pointer into text, so a failed row shows both
// verdicts by name. typeid compares the exact class, so an object of a class derived from a marker
// would count as another class. Null is handled first because typeid of a dereferenced null
// pointer throws.
const char* VerdictName(const Rule* verdict) {
  if (verdict == nullptr) return "no verdict";
  if (typeid(*verdict) == typeid(TrueMarker)) return "yes";
  if (typeid(*verdict) == typeid(SometimesMarker)) return "sometimes";
  if (typeid(*verdict) == typeid(MaybeMarker)) return "maybe";
  return "an object of another class";
}

TEST(Judge, TakesTheFirstDecidingMarker) {
  struct Case {
    const char* name;
    const char* list;
    const char* verdict;
  };
  // The rows fit one reading from left to right: T gives yes at once, S is remembered, and an H
  // after a remembered S settles on sometimes. At the end a remembered S gives sometimes, anything
  // else maybe. In "R H R S H R T H" the first H has nothing to settle and the second follows S,
  // so the T comes too late.
  const Case kCases[] = {
      {"empty", "", "maybe"},
      {"plain rules", "R R", "maybe"},
      {"TrueMarker after SometimesMarker", "S T", "yes"},
      {"step makes SometimesMarker final", "S H T", "sometimes"},
      {"step before SometimesMarker is passed over", "H S", "sometimes"},
      {"steps before TrueMarker are passed over", "H H T", "yes"},
      {"MaybeMarker is passed over", "M T", "yes"},
      {"lone SometimesMarker", "S", "sometimes"},
      {"lone TrueMarker", "T", "yes"},
      {"lone MaybeMarker", "M", "maybe"},
      {"steps only", "H H", "maybe"},
      {"expansion record with TrueMarker", "R T H R S H", "yes"},
      {"SometimesMarker of an early record outweighs a later TrueMarker", "R H R S H R T H", "sometimes"},
      {"TrueMarker and SometimesMarker of one record", "R T S H", "yes"},
      {"SometimesMarker then TrueMarker of one record", "R S T H", "yes"},
      {"two SometimesMarker before a step", "S R S H T", "sometimes"},
  };
  // One engine judges all the rows, so a verdict must not depend on the lists judged before it.
  Reasoner engine;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RuleList list = MakeList(c.list);
    const std::unique_ptr<Rule> verdict = engine.Judge(list);
    EXPECT_STREQ(VerdictName(verdict.get()), c.verdict) << "list: " << c.list;
    // A failed EXPECT_STREQ does not end the test, so a null verdict can get this far and must not
    // be dereferenced.
    if (verdict != nullptr) {
      EXPECT_TRUE(verdict->Items.empty()) << "a verdict carries no words";
      // The list owns its entries and the caller owns the verdict; if Judge handed back an entry,
      // both would delete it.
      for (const auto& entry : list) EXPECT_NE(entry.get(), verdict.get()) << "not a new object";
    }

    // The overload over references judges the same.
    std::vector<const Rule*> refs;
    // These pointers are borrowed: list keeps the ownership and has to outlive refs.
    for (const auto& entry : list) refs.push_back(entry.get());
    const std::unique_ptr<Rule> refVerdict = engine.Judge(refs);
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
  // Each answer in a report is a line break, the question together with the white space since the
  // previous sentence, then the verdict. A question on the line after a statement therefore starts
  // with two breaks, one on the same line as its statement with a break and a space, and one that
  // opens the document with a single break.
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
      {"early SometimesMarker outweighs a later TrueMarker",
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
    // Each row gets a new engine, because facts left from an earlier row could change the answer:
    // "cats?" is maybe or yes depending on whether "cats." was stated.
    Reasoner engine;
    std::string report;
    engine.Run(lines, report);
    EXPECT_EQ(Visible(report), Visible(c.report));
  }
}

TEST(Answer, AppendsAgainAndChangesNoField) {
  Reasoner engine;
  std::string report;
  engine.Run(JoinLinesCrLf({"cats are animals.", "are cats animals? are animals cats?"}), report);
  // Taken after Run, so the comparison below shows whether answering again adds words.
  const std::size_t words = engine.Words.Count();
  // Starting with text shows that Answer appends to the string and does not replace it.
  std::string again = "x";
  std::vector<QuestionAnswer> answers;
  engine.Answer(again, &answers);
  EXPECT_EQ(Visible(again), Visible("x" + report));
  engine.Answer(again);
  EXPECT_EQ(Visible(again), Visible("x" + report + report));
  EXPECT_EQ(static_cast<std::size_t>(engine.Words.Count()), words);
  // Still one statement and two questions after three rounds of answers; reading the text again
  // would have raised these counts.
  EXPECT_EQ(engine.Facts.size(), 1u);
  EXPECT_EQ(engine.Questions.size(), 2u);
  // ASSERT stops the test here on a wrong size, before the elements are indexed. The answers stand
  // in the order of the questions.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].Verdict, Verdict::Yes);
  EXPECT_EQ(answers[1].Verdict, Verdict::Sometimes);
}

}  // namespace

}  // namespace mirvak

// Explanations: the chain of rewrites a question's search followed to its verdict, read off the
// same search. Each case shows the chain it must give; a random property checks that every chain
// replays to its rules and that its deciding statement decides the last one.
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/Explanation.h"
#include "engine/Reasoner.h"
#include "engine/VerdictSearch.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using mirvak_test::ChainWord;
using mirvak_test::RuleWords;
using mirvak_test::Visible;

namespace {

// The three results of one run over a text. Answers and explanations run in parallel: entry q of
// both belongs to question q of the document.
struct Explained {
  std::string report;
  std::vector<QuestionAnswer> answers;
  std::vector<Explanation> explanations;
};

// The control only borrows the address of result.explanations, so it is used here and dropped.
// Chains hold word indices and statement numbers, not words, so they can be rendered only with the
// engine passed in here.
Explained RunExplained(Reasoner& engine, const std::string& text) {
  Explained result;
  RunControl control;
  control.Explanations = &result.explanations;
  engine.Run(text, result.report, &result.answers, &control);
  return result;
}

// Wraps the indices in a temporary Rule to reuse the support function's spelling. The brackets are
// added here so that an empty rule still shows, as "()".
std::string Words(const Reasoner& engine, const std::vector<WordIndex>& words) {
  std::string out = "(";
  out += RuleWords(engine, Rule(words));
  out += ')';
  return out;
}

// "(cats animals) > s0@0:cats (mammals animals) = s1@0 states": the question's rule, each step as
// statement (0-based in Facts), position, word rewritten and the rule made, then the deciding
// statement and how it decides, or "= none", or "cut <bound>".
std::string Render(const Reasoner& engine, const Explanation& explanation) {
  std::string out = Words(engine, explanation.Rule);
  // The replay starts at the question's rule and applies one step per Next, so the rules between
  // need not be stored in the explanation.
  StepReplay replay(engine.Facts, explanation);
  for (const ExplanationStep& step : explanation.Steps) {
    // Next has to come before replay.Rule() is read, as the text shows the rule a step made. For
    // (cats animals) and the statement "cats mammals" at position 0, that is (mammals animals).
    replay.Next();
    out += " > s" + std::to_string(step.Statement) + "@" + std::to_string(step.Position) + ":" +
           mirvak_test::WordName(engine, step.Word) + " " + Words(engine, replay.Rule());
  }
  // Statement 0 is a valid decider, so "none" is a negative number and the test must be >= 0. A
  // decision is looked at first; the bound matters only without one.
  if (explanation.DecidingStatement >= 0) {
    out += " = s" + std::to_string(explanation.DecidingStatement) + "@" +
           std::to_string(explanation.DecidingPosition) + " " +
           std::string(DecisionText(explanation.How));
  } else if (explanation.CutShortBy != SearchBound::None) {
    out += " cut " + std::string(BoundText(explanation.CutShortBy));
  } else {
    // Neither a decider nor a bound: the search went through all it could reach, and the question
    // stays open.
    out += " = none";
  }
  return out;
}

// The length of chains is itself an expectation, the number of questions in text; an empty list
// says that the text asks nothing.
struct Case {
  const char* name;
  const char* text;
  std::vector<std::string> chains;  // one per question
};

TEST(Explanation, EachAnswerShowsTheChainItWasFoundBy) {
  const Case kCases[] = {
      // The answers of whole documents.
      {"stated", "cats are animals.\r\nare cats animals?", {"(cats animals) = s0@0 states"}},
      {"two levels",
       "cats are mammals.\r\nmammals are animals.\r\nare cats animals?",
       {"(cats animals) > s0@0:cats (mammals animals) = s1@0 states"}},
      {"backwards",
       "cats are animals.\r\nare animals cats?",
       {"(animals cats) = s0@1 states backwards"}},
      {"no statement decides", "cats are animals.\r\nare dogs animals?", {"(dogs animals) = none"}},
      {"sometimes after a rewrite",
       "cats are animals.\r\ndogs are animals.\r\nare cats dogs?",
       {"(cats dogs) > s0@0:cats (animals dogs) = s1@1 states backwards"}},
      {"a deep sometimes before a later yes",
       "cats are pets.\r\nanimals are pets.\r\ncats are animals.\r\nare cats animals?",
       {"(cats animals) > s0@0:cats (pets animals) = s1@1 states backwards"}},
      {"statement after the question",
       "are cats animals?\r\ncats are animals.",
       {"(cats animals) = s0@0 states"}},
      {"one line", "cats are animals. are cats animals?", {"(cats animals) = s0@0 states"}},
      {"capitals", "Cats are animals.\r\nARE CATS ANIMALS?", {"(cats animals) = s0@0 states"}},
      {"three questions",
       "cats are animals.\r\nare cats animals? are animals cats? are dogs animals?",
       {"(cats animals) = s0@0 states", "(animals cats) = s0@1 states backwards",
        "(dogs animals) = none"}},
      {"one-word statement",
       "cats.\r\nare cats dogs?",
       {"(cats dogs) = s0@0 settles every rule starting with its word"}},
      {"one-word statement at the end",
       "dogs.\r\nare cats dogs?",
       {"(cats dogs) = s0@1 settles every rule ending with its word"}},
      {"empty statements",
       "cats are animals...\r\nare dogs animals?",
       {"(dogs animals) = s1@0 settles every rule"}},
      {"rewritten but not decided", "cats are animals.\r\ncats?", {"(cats) = none"}},
      {"one word asks one word",
       "cats.\r\ncats?",
       {"(cats) = s0@0 settles every rule starting with its word"}},
      {"question of link words", "cats are animals.\r\nis a?", {"() = none"}},
      {"no question", "cats are animals.", {}},
      // The expansions of single rules, asked as questions.
      {"a word that does not come back",
       "cats are pets.\r\ncats are animals.\r\ncats animals?",
       {"(cats animals) = s1@0 states"}},
      {"three words forwards and backwards",
       "cats are small animals.\r\ncats small animals? small animals cats?",
       {"(cats small animals) = s0@0 states", "(small animals cats) = s0@2 states backwards"}},
      {"middle position",
       "cats are small pets.\r\nbig cats animals?",
       {"(big cats animals) = none"}},
      {"empty statement at every position",
       "is a.\r\ncats dogs?",
       {"(cats dogs) = s0@0 settles every rule"}},
      {"cycle out of reach",
       "cats are animals.\r\nanimals are cats.\r\ndogs birds?",
       {"(dogs birds) = none"}},
      {"cycle that ends in nothing",
       "cats are animals.\r\nanimals are cats.\r\ncats dogs?",
       {"(cats dogs) = none"}},
      {"cycle with a way out",
       "cats are animals.\r\nanimals are cats.\r\nanimals are pets.\r\nare cats pets?",
       {"(cats pets) > s0@0:cats (animals pets) = s2@0 states"}},
      {"the same rule asked twice",
       "cats are mammals.\r\nmammals are animals.\r\n"
       "are cats animals?\r\ncats animals?",
       {"(cats animals) > s0@0:cats (mammals animals) = s1@0 states",
        "(cats animals) > s0@0:cats (mammals animals) = s1@0 states"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new engine per case, so that statement numbers start at 0 and no statement of an earlier
    // case can decide this one.
    Reasoner engine;
    const Explained result = RunExplained(engine, c.text);
    // Has to stop the test on a mismatch, since the loop below indexes explanations by the
    // expected count.
    ASSERT_EQ(result.explanations.size(), c.chains.size());
    for (std::size_t q = 0; q < c.chains.size(); ++q) {
      EXPECT_EQ(Render(engine, result.explanations[q]), c.chains[q]) << "question " << q;
    }
  }
}

// Runs the same text through two engines, one with a place for explanations and one without, and
// compares report, verdicts and cuts. The questions include one without content words, "is a?",
// and the statements include empty ones, from the extra full stops.
TEST(Explanation, AskingForItChangesNoAnswer) {
  const std::string text =
      "cats are pets.\r\nanimals are pets.\r\ncats are animals...\r\nw are x w.\r\n"
      "are cats animals? are dogs cats? w? is a?";
  Reasoner plain;
  std::string report;
  std::vector<QuestionAnswer> answers;
  plain.Run(text, report, &answers);
  Reasoner engine;
  const Explained result = RunExplained(engine, text);
  EXPECT_EQ(Visible(result.report), Visible(report));
  ASSERT_EQ(result.answers.size(), answers.size());
  for (std::size_t q = 0; q < answers.size(); ++q) {
    EXPECT_EQ(result.answers[q].Verdict, answers[q].Verdict) << "question " << q;
    EXPECT_EQ(result.answers[q].CutShort, answers[q].CutShort) << "question " << q;
  }
}

// An offset marks where the sentence begins, right behind the one before it, not its first letter.
// Here they are 0, 17 (the space before "dogs") and 52 (the line feed before "is a."). The
// question between takes up text but gets no entry in FactOffsets, while the empty statement "is
// a." does.
TEST(Explanation, StatementOffsetsPointAtTheirSentences) {
  Reasoner engine;
  const std::string text = "cats are animals. dogs are animals.\r\nare cats dogs?\r\nis a.";
  std::string report;
  engine.Run(text, report);
  ASSERT_EQ(engine.FactOffsets.size(), engine.Facts.size());
  const std::vector<std::string> expected = {"cats are animals.", " dogs are animals.", "\nis a."};
  ASSERT_EQ(engine.FactOffsets.size(), expected.size());
  // Takes as many characters from the offset as the expected sentence has, so an offset that is
  // off by one shows as shifted text.
  for (std::size_t f = 0; f < expected.size(); ++f) {
    EXPECT_EQ(Visible(text.substr(engine.FactOffsets[f], expected[f].size())),
              Visible(expected[f]));
  }
}

TEST(Explanation, TenThousandStepChain) {
  // w0 are w1. w1 are w2. ... w9999 are z. — the question (w0 z) is rewritten 9,999 times before
  // the last statement states it.
  constexpr int kSteps = 9999;
  std::string text;
  for (int i = 0; i < kSteps; ++i) {
    text += ChainWord(i) + " are " + ChainWord(i + 1) + ".\r\n";
  }
  // The loop wrote statements 0 to kSteps - 1, so this one has the number kSteps, which is what
  // DecidingStatement is compared with below.
  text += ChainWord(kSteps) + " are z.\r\nare w0 z?";
  Reasoner engine;
  const Explained result = RunExplained(engine, text);
  ASSERT_EQ(result.explanations.size(), 1u);
  const Explanation& explanation = result.explanations[0];
  ASSERT_EQ(explanation.Steps.size(), static_cast<std::size_t>(kSteps));
  StepReplay replay(engine.Facts, explanation);
  for (int i = 0; i < kSteps; ++i) {
    const ExplanationStep& step = explanation.Steps[static_cast<std::size_t>(i)];
    // Step i must use statement i, as only that one starts with the word at position 0. Asserting
    // stops at the first wrong step instead of reporting thousands that follow from it.
    ASSERT_EQ(step.Statement, i);
    ASSERT_TRUE(replay.Next());
    const std::vector<WordIndex> expected = {engine.Words.IndexOf(ChainWord(i + 1)),
                                          engine.Words.IndexOf("z")};
    ASSERT_EQ(replay.Rule(), expected);
  }
  // With the steps used up, Next reports false, which also shows that the replay has no step
  // beyond those listed.
  EXPECT_FALSE(replay.Next());
  EXPECT_EQ(explanation.DecidingStatement, kSteps);
  EXPECT_EQ(explanation.How, Decision::States);
}

TEST(Explanation, RuleTooLongShowsThePathToIt) {
  // "w are x w" makes every rule one word longer; the chain ends at the first rule too long to
  // expand.
  Reasoner engine;
  const Explained result = RunExplained(engine, "w are x w. w?");
  ASSERT_EQ(result.explanations.size(), 1u);
  const Explanation& explanation = result.explanations[0];
  EXPECT_EQ(explanation.CutShortBy, SearchBound::RuleLength);
  EXPECT_EQ(explanation.DecidingStatement, -1);
  // The question has one word and a step adds one, so after kMaxExpandedRuleLength steps the rule
  // has one word more than the bound: the first length that is recorded but not expanded.
  ASSERT_EQ(explanation.Steps.size(), kMaxExpandedRuleLength);
  StepReplay replay(engine.Facts, explanation);
  // Two steps by hand: (w) becomes (x w), then (x x w).
  replay.Next();
  replay.Next();
  EXPECT_EQ(Words(engine, replay.Rule()), "(x x w)");
  // Goes on from the second step rather than from the start, and StepsDone counts those two as
  // well, so the total equals the number of steps.
  replay.ToEnd();
  EXPECT_EQ(replay.StepsDone(), kMaxExpandedRuleLength);
  EXPECT_EQ(replay.Rule().size(), kMaxExpandedRuleLength + 1);
}

TEST(Explanation, RecordCountShowsTheRuleReached) {
  // "p are q. p are r." over (p p p z): no statement decides, and the search is stopped after
  // its third record, at the rule it had then reached: (q q q z) was searched completely, and
  // the fourth record would have rewritten (q q p z) again.
  Reasoner engine;
  std::string report;
  // This run serves to compile the statements and the question; its own verdict is not looked at.
  // The search below goes over the same compiled data with its limit of three records.
  engine.Run("p are q. p are r. p p p z?", report);
  VerdictSearch search(engine.Facts, engine.Words.Count(), 3);
  Explanation explanation;
  // The search writes through this pointer, so it has to be set before Search, and the explanation
  // must live until the search is done with it.
  search.SetExplanation(&explanation);
  const QuestionAnswer answer = search.Search(engine.Questions[0]);
  EXPECT_TRUE(answer.CutShort);
  CompleteExplanation(engine.Facts, explanation);
  EXPECT_EQ(Render(engine, explanation),
            "(p p p z) > s0@0:p (q p p z) > s0@1:p (q q p z) cut record count");
}

// The property of every explanation: rewriting step by step from the question's rule gives the
// rules that the engine's replay shows for the steps, and the deciding statement decides the last
// rule as `How` says, which also gives the verdict.
void CheckExplanation(const Reasoner& engine, const Explanation& explanation,
                      const QuestionAnswer& answer) {
  // A second, independent replay: the rule is rewritten here by hand, and StepReplay has to agree
  // with it after each step.
  std::vector<WordIndex> rule = explanation.Rule;
  StepReplay replay(engine.Facts, explanation);
  for (std::size_t s = 0; s < explanation.Steps.size(); ++s) {
    SCOPED_TRACE("step " + std::to_string(s));
    const ExplanationStep& step = explanation.Steps[s];
    const std::span<const WordIndex> statement = engine.Facts.at(step.Statement).Items;
    ASSERT_LT(step.Position, rule.size());
    ASSERT_EQ(rule[step.Position], step.Word);
    // An empty statement matches at any position, so it has no first word to compare with the one
    // rewritten.
    if (!statement.empty()) {
      ASSERT_EQ(statement[0], step.Word);
    }
    // The new rule is the words before the position, the statement without its first word, and the
    // words after it. "cats small pets" at position 1 turns (big cats animals) into (big small
    // pets animals); an empty or one-word statement just removes the word.
    std::vector<WordIndex> next(rule.begin(), rule.begin() + step.Position);
    if (!statement.empty()) next.insert(next.end(), statement.begin() + 1, statement.end());
    next.insert(next.end(), rule.begin() + step.Position + 1, rule.end());
    ASSERT_TRUE(replay.Next());
    ASSERT_EQ(replay.Rule(), next);
    rule = std::move(next);
  }
  if (explanation.DecidingStatement < 0) {
    EXPECT_EQ(answer.Verdict, Verdict::Maybe);
    EXPECT_EQ(answer.CutShort, explanation.CutShortBy != SearchBound::None);
    // Only a search stopped by a bound keeps the path to where it stood. One that ran to its end
    // undecided has backed out of its rewrites, so its chain is empty.
    if (!answer.CutShort) {
      EXPECT_TRUE(explanation.Steps.empty());
    }
    return;
  }
  EXPECT_EQ(explanation.CutShortBy, SearchBound::None);
  const std::span<const WordIndex> deciding = engine.Facts.at(explanation.DecidingStatement).Items;
  const std::vector<WordIndex> statement(deciding.begin(), deciding.end());
  const std::size_t p = explanation.DecidingPosition;
  // Asserted because it also proves the rule non-empty, which the iterator arithmetic for after
  // and before depends on.
  ASSERT_LT(p, rule.size());
  const std::vector<WordIndex> after(rule.begin() + 1, rule.end());
  const std::vector<WordIndex> before(rule.begin(), rule.end() - 1);
  // Stepping past the first word of an empty statement would leave its range, so its tail is taken
  // as empty.
  const std::vector<WordIndex> tail(statement.empty() ? statement.begin() : statement.begin() + 1,
                                 statement.end());
  // Decisions at the front of the rule give Yes and those at its back give Sometimes. For "cats
  // animals", (cats animals) is decided at position 0 by the tail (animals) equal to what follows,
  // and (animals cats) at position 1 by the same tail equal to what precedes.
  switch (explanation.How) {
    case Decision::States:
      EXPECT_EQ(p, 0u);
      EXPECT_EQ(statement.at(0), rule.front());
      EXPECT_EQ(Words(engine, tail), Words(engine, after));
      EXPECT_EQ(answer.Verdict, Verdict::Yes);
      break;
    case Decision::StatesBackwards:
      EXPECT_EQ(p, rule.size() - 1);
      EXPECT_EQ(statement.at(0), rule.back());
      EXPECT_EQ(Words(engine, tail), Words(engine, before));
      EXPECT_EQ(answer.Verdict, Verdict::Sometimes);
      break;
    case Decision::SettlesStarting:
      EXPECT_EQ(p, 0u);
      EXPECT_EQ(statement.size(), 1u);
      EXPECT_EQ(statement.at(0), rule.front());
      EXPECT_EQ(answer.Verdict, Verdict::Yes);
      break;
    case Decision::SettlesEnding:
      EXPECT_EQ(p, rule.size() - 1);
      EXPECT_EQ(statement.size(), 1u);
      EXPECT_EQ(statement.at(0), rule.back());
      EXPECT_EQ(answer.Verdict, Verdict::Sometimes);
      break;
    case Decision::SettlesEvery:
      EXPECT_TRUE(statement.empty());
      EXPECT_TRUE(p == 0 || p == rule.size() - 1);
      // In a one-word rule position 0 is both first and last; the front reading wins, so the
      // verdict is Yes.
      EXPECT_EQ(answer.Verdict, p == 0 ? Verdict::Yes : Verdict::Sometimes);
      break;
  }
}

TEST(Explanation, RandomDocumentsReplayToTheirVerdicts) {
  // The search runs with a small record bound, so that documents whose rules grow are cut short
  // quickly and their chains are checked too.
  std::mt19937 random(20261216);
  const char* const kWords[] = {"a1", "b2", "c3", "d4", "e5", "f6"};
  for (int document = 0; document < 200; ++document) {
    std::string text;
    const int statements = std::uniform_int_distribution<int>(1, 12)(random);
    for (int s = 0; s < statements; ++s) {
      // Empty statements are rare: each one settles every question.
      const int length = std::uniform_int_distribution<int>(0, 30)(random) == 0
                             ? 0
                             : std::uniform_int_distribution<int>(1, 3)(random);
      // The leading "is" is a link word and drops out of the rule, so a length of 0 still makes a
      // sentence, and an empty statement. The "are" of the questions does the same, giving the
      // empty rule for length 0.
      text += "is";
      for (int w = 0; w < length; ++w) text += std::string(" ") + kWords[random() % 6];
      text += ".\r\n";
    }
    for (int q = 0; q < 4; ++q) {
      const int length = std::uniform_int_distribution<int>(0, 4)(random);
      text += "are";
      for (int w = 0; w < length; ++w) text += std::string(" ") + kWords[random() % 6];
      text += "? ";
    }
    SCOPED_TRACE(Visible(text));
    Reasoner engine;
    std::vector<std::string_view> sentences;
    SplitSentences(text, sentences);
    engine.Compile(sentences, text);
    // One search object answers the document's four questions in turn, so anything left over from
    // one question would show in the checks of the next.
    VerdictSearch search(engine.Facts, engine.Words.Count(), 5000);
    for (std::size_t q = 0; q < engine.Questions.size(); ++q) {
      SCOPED_TRACE("question " + std::to_string(q));
      Explanation explanation;
      // Set anew for each question, because the explanation lives for one pass of the loop and the
      // pointer from the pass before is no longer valid.
      search.SetExplanation(&explanation);
      const QuestionAnswer answer = search.Search(engine.Questions[q]);
      CompleteExplanation(engine.Facts, explanation);
      EXPECT_EQ(Words(engine, explanation.Rule), Words(engine, engine.Questions[q].Items));
      CheckExplanation(engine, explanation, answer);
    }
  }
}

}  // namespace

}  // namespace mirvak

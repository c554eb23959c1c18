// The taxonomy's translation into a Prolog program: the facts and questions it writes, in the
// document's order, and the documents it refuses because the program would mean something else
// for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bench/PrologTranslation.h"

using namespace mirvak;

namespace {

// The program after its fixed rules: the facts and questions that the document gave.
std::string FactsOf(const PrologProgram& program) {
  // A find without a match gives npos, the largest size, so min takes the other one: a document of
  // questions alone is cut at its first question. With neither in the text, substr would throw.
  const std::size_t start = program.Text.find("are('");
  const std::size_t questions = program.Text.find("question('");
  return program.Text.substr(std::min(start, questions));
}

}  // namespace

TEST(PrologTranslation, StatementsAndQuestionsBecomeFactsInTheirOrder) {
  // The last statement stands after both questions, yet its fact must come before theirs: facts
  // and questions form two groups, each in the document's order.
  const std::string document =
      "kodura are mifazo.\n"
      "c12 are kodura.\n"
      "\n"
      "are c12 mifazo?\n"
      "are mifazo c7?\n"
      "sefago are c12.\n";
  PrologProgram program;
  std::string error;
  ASSERT_TRUE(TranslateTaxonomy(document, program, error)) << error;
  EXPECT_EQ(program.Statements, 3u);
  EXPECT_EQ(program.Questions, 2u);
  EXPECT_EQ(FactsOf(program),
            "are('kodura', 'mifazo').\n"
            "are('c12', 'kodura').\n"
            "are('sefago', 'c12').\n"
            "question('c12', 'mifazo').\n"
            "question('mifazo', 'c7').\n");
  // The rules that answer them come first and define what the harness calls.
  EXPECT_NE(program.Text.find(":- table ancestor/2."), std::string::npos);
  EXPECT_NE(program.Text.find("answer_all :-"), std::string::npos);
}

TEST(PrologTranslation, QuestionsWithoutStatementsDeclareTheEmptyRelation) {
  PrologProgram program;
  std::string error;
  ASSERT_TRUE(TranslateTaxonomy("are cats dogs?\n", program, error)) << error;
  // In Prolog a call to a predicate with no clauses and no declaration raises an error. Declared
  // dynamic, are/2 merely fails, so the question can still be answered.
  EXPECT_NE(program.Text.find(":- dynamic are/2."), std::string::npos);
  EXPECT_EQ(program.Questions, 1u);
}

TEST(PrologTranslation, RefusesWhatTheProgramWouldNotAnswerAsTheEngineDoes) {
  struct Case {
    const char* name;
    const char* document;
    const char* error;
  };
  // Messages are compared whole, so the line number counts too: in the link word case it is the
  // second line that is refused. In the three-cycle a1 has two parents, r and c1; following only
  // the first would reach the root and miss the loop a1, c1, b1, a1.
  const Case kCases[] = {
      {"three content words", "cats are small animals.\nare cats animals?\n",
       "line 1 is neither \"x are y.\" nor \"are x y?\" over two class names"},
      {"upper case, which the reader would lower", "Cats are animals.\nare cats animals?\n",
       "line 1 is neither \"x are y.\" nor \"are x y?\" over two class names"},
      {"a link word in a class's place", "cats are animals.\nare cats a?\n",
       "line 2 is neither \"x are y.\" nor \"are x y?\" over two class names"},
      {"two sentences on one line", "cats are animals. are cats animals?\n",
       "line 1 is neither \"x are y.\" nor \"are x y?\" over two class names"},
      {"a carriage return", "cats are animals.\r\nare cats animals?\n",
       "line 1 is neither \"x are y.\" nor \"are x y?\" over two class names"},
      {"other link words", "cats is animals.\nare cats animals?\n",
       "line 1 is neither \"x are y.\" nor \"are x y?\" over two class names"},
      {"a two-cycle", "cats are animals.\nanimals are cats.\nare cats dogs?\n",
       "the statements form a cycle"},
      {"a class that is itself", "cats are cats.\nare cats dogs?\n", "the statements form a cycle"},
      {"a three-cycle below a root", "a1 are r.\nb1 are a1.\nc1 are b1.\na1 are c1.\nare b1 r?\n",
       "the statements form a cycle"},
      {"no question", "cats are animals.\n", "the document asks no question"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Both start empty for each case, so a message left by the case before cannot pass for this
    // one.
    PrologProgram program;
    std::string error;
    EXPECT_FALSE(TranslateTaxonomy(c.document, program, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(PrologTranslation, VerdictOfAnAnswerLineOrAPrintedWord) {
  struct Case {
    const char* name;
    const char* line;
    char verdict;
  };
  // The word after the last dash must be a verdict in full, so "yesno" gives none, and '\0' stands
  // for no verdict. Cut at its first dash, "are x - y? - sometimes" would leave "y? - sometimes",
  // which is no verdict word.
  const Case kCases[] = {
      {"swipl's yes", "yes", 'y'},
      {"swipl's sometimes", "sometimes", 's'},
      {"swipl's maybe", "maybe", 'm'},
      {"mirvak's answer line", "are kodura mifazo? - yes", 'y'},
      {"mirvak's answer line, indented", "  are c1 c2? - maybe", 'm'},
      {"the last dash decides", "are x - y? - sometimes", 's'},
      {"the empty line before an answer", "", '\0'},
      {"another word", "are x y? - no", '\0'},
      {"a verdict inside a word", "are x y? - yesno", '\0'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VerdictOfLine(c.line), c.verdict);
  }
}

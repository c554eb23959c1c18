// An answer's explanation in words: the one wording of the rule, the steps and what decided them,
// which mirvak's printouts, the window's Why panel and its tooltips all use.
//
// Everything here is UTF-8 text. The form says how a sentence is quoted: plain text (mirvak's
// output, in the document's own encoding) quotes with '"', rich text (the window) with curly
// quotes. Words are as the vocabulary holds them (A to Z lowered); sentences as written, trimmed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/AnswerExplanation.h"
#include "document/RunCommand.h"

namespace mirvak {

enum class ExplanationForm { PlainText, RichText };

// (cats, animals)
void AppendRuleText(std::string& out, const ExplainedRun& run, const std::vector<WordIndex>& rule);
// line 2 "mammals are animals."
void AppendStatementText(std::string& out, const ExplainedStatement& statement,
                         ExplanationForm form);

// Appends the explanation of question `q` (0-based) as mirvak prints it: lines indented by four
// spaces, each ended by `lineBreak`, in plain text:
//     rule: (cats, animals)
//     line 1 "cats are mammals." rewrites cats at position 0: (mammals, animals)
//     line 2 "mammals are animals." states it
// A question cut short shows its first 100 steps at most, then "(N more steps)", then the rule
// the search had reached.
void AppendExplanation(std::string& out, const ExplainedRun& run, std::size_t q,
                       std::string_view lineBreak = "\n");

// The steps of an explanation that are spelt out. A search that was cut short may have followed
// a path of millions of rewrites, each of a rule of up to a thousand words; its first steps show
// where it went, and the rest would only make the output as large as the search.
inline constexpr std::size_t kCutShortStepsShown = 100;
std::size_t ShownSteps(const Explanation& explanation);

// One row of an explanation as the window shows it: its text, and the line of the sentence it
// names (0 for none).
struct ExplanationRow {
  std::string Text;
  int Line = 0;
};

// The rows that explain `outcome` by the explanation `answer` of `run`, in rich text: its answer,
// its rule, its rewriting steps and what decided it (or that nothing did, and which bound cut the
// search short). Of a chain longer than `maxSteps` (at least 1), the first maxSteps - 1 steps and
// the last one are given, with a row between that counts the others: a chain can be a million
// steps long.
std::vector<ExplanationRow> ExplanationRows(const QuestionOutcome& outcome, const ExplainedRun& run,
                                            std::size_t answer, std::size_t maxSteps);

// Why `outcome`, a question cut short, was answered without its search's verdict: in plain text
//   question 7 ("are cats animals?") was not searched: the run's work budget was spent
// for a question that the run's work budget left unsearched, and
//   the search for question 1 ("are x z?") was cut short by its rule length bound
// for one whose search met a bound; rich text quotes the question with curly quotes instead.
std::string CutShortReason(const QuestionOutcome& outcome, ExplanationForm form);

// The explanation of `outcome` in one plain sentence: the statements its answer rests on, each
// with its line, in the order the search used them (at most `maxStatements` of them named), and
// the answer: "cats are mammals (line 1), and mammals are animals (line 4), so: yes".
std::string PlainExplanation(const QuestionOutcome& outcome, const ExplainedRun& run,
                             std::size_t answer, std::size_t maxStatements);

}  // namespace mirvak

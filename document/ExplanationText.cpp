/*
 * Puts the outcome of a search into words, as indented printout lines, as rows that carry a line
 * number, or as a single sentence. Small helpers append each phrase to the caller's string, so the
 * printout and the rows share one wording and differ only in quotes, separators and how many steps
 * they spell out. The rule after a step comes from a StepReplay, which has to advance in lockstep
 * with the steps being written. An answer ends either with its deciding statement or with the
 * reason that none was found. The single sentence needs no replay, since it names statements and
 * not rules.
 */
#include "document/ExplanationText.h"

#include <algorithm>
#include <cassert>

#include "base/NumberText.h"
#include "engine/Explanation.h"

namespace mirvak {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// `text` in the quotes of `form`.
void AppendQuoted(std::string& out, std::string_view text, ExplanationForm form) {
  // The text goes in unescaped, so a quote character inside a sentence stands as it is.
  const bool rich = form == ExplanationForm::RichText;
  out += rich ? "\u201C" : "\"";
  out += text;
  out += rich ? "\u201D" : "\"";
}

// The wording of an explanation that no statement decides, and of what may have ended its search.
constexpr std::string_view kUndecided = "no statement decides it";
constexpr std::string_view kBudgetSpent = "the run's work budget was spent before its search";
constexpr std::string_view kCutShort = "the search was cut short";

// <statement> rewrites <word> at position <p>: <rule>
void AppendStepText(std::string& out, const ExplainedRun& run, const ExplanationStep& step,
                    const std::vector<WordIndex>& rule, ExplanationForm form) {
  // `rule` is the rule after this rewrite while step.Word is the word it replaced, so callers
  // advance the replay before they call this.
  AppendStatementText(out, run.StatementOf(step.Statement), form);
  out += " rewrites ";
  out += run.Word(step.Word);
  out += " at position ";
  AppendNumber(out, step.Position);
  out += ": ";
  AppendRuleText(out, run, rule);
}

// <statement> states it
void AppendDecisionText(std::string& out, const ExplainedRun& run, const Explanation& explanation,
                        ExplanationForm form) {
  AppendStatementText(out, run.StatementOf(explanation.DecidingStatement), form);
  switch (explanation.How) {
    case Decision::States:
      out += " states it";
      break;
    case Decision::StatesBackwards:
      out += " states it backwards";
      break;
    default:
      out += ' ';
      out += DecisionText(explanation.How);
  }
}

// no statement decides it<separator>the search was cut short by its <bound> bound at <rule>, with
// the rule where `replay` stands (the one the search reached); or <separator> and that the run's
// budget was spent; or nothing more for a search that ended by itself.
void AppendUndecidedText(std::string& out, const ExplainedRun& run, SearchBound cutShortBy,
                         const StepReplay& replay, std::string_view separator) {
  // The replay must already have passed the last step, or the rule named here would not be the one
  // the search reached. Both callers see to that, by stepping through every step or by ToEnd. It
  // is read only for a bound other than the run's budget.
  out += kUndecided;
  // Returning before the separator keeps a search that ended by itself from leaving a dangling ";
  // " or ": ".
  if (cutShortBy == SearchBound::None) return;
  out += separator;
  if (cutShortBy == SearchBound::RunBudget) {
    out += kBudgetSpent;
    return;
  }
  out += kCutShort;
  out += " by its ";
  out += BoundText(cutShortBy);
  out += " bound at ";
  AppendRuleText(out, run, replay.Rule());
}

// "mammals are animals (line 4)"
std::string PlainStatement(const ExplainedStatement& statement) {
  std::string_view sentence = statement.Sentence;
  // The sentence is set inside a longer one, where its full stop would seem to end it. Only one is
  // removed, and a sentence that ends otherwise stays whole.
  if (sentence.ends_with('.')) sentence.remove_suffix(1);
  std::string text(sentence);
  text += " (line ";
  AppendNumber(text, statement.Line);
  text += ')';
  return text;
}

}  // namespace

// Words are joined by ", " and an empty rule gives "()".
void AppendRuleText(std::string& out, const ExplainedRun& run, const std::vector<WordIndex>& rule) {
  out += '(';
  for (std::size_t i = 0; i < rule.size(); ++i) {
    if (i > 0) out += ", ";
    out += run.Word(rule[i]);
  }
  out += ')';
}

void AppendStatementText(std::string& out, const ExplainedStatement& statement,
                         ExplanationForm form) {
  out += "line ";
  AppendNumber(out, statement.Line);
  out += ' ';
  AppendQuoted(out, statement.Sentence, form);
}

std::size_t ShownSteps(const Explanation& explanation) {
  // Only a search cut short is capped: with 250 steps it shows 100, with 40 all 40. One that ended
  // by itself shows its whole chain, however long.
  if (explanation.CutShortBy == SearchBound::None) return explanation.Steps.size();
  return std::min(explanation.Steps.size(), kCutShortStepsShown);
}

void AppendExplanation(std::string& out, const ExplainedRun& run, std::size_t q,
                       std::string_view lineBreak) {
  // `q` indexes the answers unchecked, so it must be below their number, and run.Engine must be
  // set because the replay reads its statements.
  const Explanation& explanation = run.Answers[q];
  out += "    rule: ";
  AppendRuleText(out, run, explanation.Rule);
  out += lineBreak;
  // Each step's rule is spelt as the replay reaches it, straight into `out`.
  StepReplay replay(run.Engine->Facts, explanation);
  const std::size_t shown = ShownSteps(explanation);
  for (std::size_t k = 0; k < shown; ++k) {
    replay.Next();
    out += "    ";
    AppendStepText(out, run, explanation.Steps[k], replay.Rule(), ExplanationForm::PlainText);
    out += lineBreak;
  }
  if (explanation.DecidingStatement >= 0) {
    out += "    ";
    AppendDecisionText(out, run, explanation, ExplanationForm::PlainText);
    out += lineBreak;
    return;
  }
  // Reached only without a deciding statement. With 250 steps and 100 shown this prints "(150 more
  // steps)", then ToEnd replays those 150 unprinted so that the rule named below is the last one.
  if (shown < explanation.Steps.size()) {
    out += "    (";
    AppendNumber(out, explanation.Steps.size() - shown);
    out += explanation.Steps.size() - shown == 1 ? " more step)" : " more steps)";
    out += lineBreak;
    replay.ToEnd();
  }
  out += "    ";
  AppendUndecidedText(out, run, explanation.CutShortBy, replay, "; ");
  out += lineBreak;
}

std::vector<ExplanationRow> ExplanationRows(const QuestionOutcome& outcome, const ExplainedRun& run,
                                            std::size_t answer, std::size_t maxSteps) {
  // With maxSteps 0 the unsigned maxSteps - 1 below would wrap round and never match, so a long
  // chain would be listed in full.
  assert(maxSteps >= 1 && answer < run.Answers.size());
  const Explanation& explanation = run.Answers[answer];
  const std::size_t steps = explanation.Steps.size();
  std::vector<ExplanationRow> rows;
  // The 4 are the question, its rule, the row that counts skipped steps and the closing row.
  rows.reserve(std::min(steps, maxSteps) + 4);
  {
    ExplanationRow& row = rows.emplace_back();
    row.Text = "line ";
    AppendNumber(row.Text, outcome.Line);
    row.Text += ' ';
    AppendQuoted(row.Text, outcome.Text, ExplanationForm::RichText);
    row.Text += " is answered ";
    row.Text += VerdictWord(outcome.Answer.Verdict);
    row.Line = outcome.Line;
  }
  {
    ExplanationRow& row = rows.emplace_back();
    row.Text = "its rule: ";
    AppendRuleText(row.Text, run, explanation.Rule);
  }
  // One rule at a time, spelt out only for the rows shown.
  StepReplay replay(run.Engine->Facts, explanation);
  for (std::size_t i = 0; i < steps; ++i) {
    // For 10 steps and maxSteps 4, steps 0 to 2 have their rows. At i = 3 this row counts 10 - 4 =
    // 6 skipped steps, the replay moves on to 9 steps done, and i jumps to 9, so the code below
    // writes the last step with its own rule.
    if (steps > maxSteps && i == maxSteps - 1) {
      ExplanationRow& row = rows.emplace_back();
      row.Text = kEllipsis;
      row.Text += ' ';
      AppendNumber(row.Text, steps - maxSteps);
      row.Text += " more steps ";
      row.Text += kEllipsis;
      while (replay.StepsDone() < steps - 1) replay.Next();
      i = steps - 1;
    }
    replay.Next();
    const ExplanationStep& step = explanation.Steps[i];
    ExplanationRow& row = rows.emplace_back();
    AppendStepText(row.Text, run, step, replay.Rule(), ExplanationForm::RichText);
    row.Line = run.StatementOf(step.Statement).Line;
  }
  ExplanationRow& last = rows.emplace_back();
  if (explanation.DecidingStatement >= 0) {
    AppendDecisionText(last.Text, run, explanation, ExplanationForm::RichText);
    last.Line = run.StatementOf(explanation.DecidingStatement).Line;
  } else {
    AppendUndecidedText(last.Text, run, explanation.CutShortBy, replay, ": ");
  }
  return rows;
}

// Meant for a question that was cut short: CutBy is not tested for None, which would take the
// wording of a bound.
std::string CutShortReason(const QuestionOutcome& outcome, ExplanationForm form) {
  const bool rich = form == ExplanationForm::RichText;
  const bool unsearched = outcome.Answer.CutBy == SearchBound::RunBudget;
  std::string reason = unsearched ? "question " : "the search for question ";
  AppendNumber(reason, outcome.Number);
  reason += rich ? " " : " (";
  AppendQuoted(reason, outcome.Text, form);
  if (!rich) reason += ')';
  if (unsearched) {
    reason += " was not searched: the run's work budget was spent";
  } else {
    reason += " was cut short by its ";
    reason += BoundText(outcome.Answer.CutBy);
    reason += " bound";
  }
  return reason;
}

std::string PlainExplanation(const QuestionOutcome& outcome, const ExplainedRun& run,
                             std::size_t answer, std::size_t maxStatements) {
  // With maxStatements 0 the pop_back below would run on an empty list.
  assert(maxStatements >= 1 && answer < run.Answers.size());
  const Explanation& explanation = run.Answers[answer];
  // The statements in the order the search used them, each once; the deciding one last.
  std::vector<const ExplainedStatement*> used;
  bool more = false;
  const auto use = [&](const ExplainedStatement& statement) {
    // Statements are compared by address, so StatementOf has to return the same lasting object for
    // the same statement. A repeat is dropped before the limit is tested and so never sets `more`.
    if (std::find(used.begin(), used.end(), &statement) != used.end()) return;
    if (used.size() == maxStatements) {
      more = true;
      return;
    }
    used.push_back(&statement);
  };
  for (const ExplanationStep& step : explanation.Steps) {
    // Once one statement too many has turned up, the remaining steps cannot change the list, and a
    // chain may be very long.
    if (more) break;
    use(run.StatementOf(step.Statement));
  }
  const ExplainedStatement* deciding = explanation.DecidingStatement >= 0
                                           ? &run.StatementOf(explanation.DecidingStatement)
                                           : nullptr;
  if (deciding != nullptr) {
    // The deciding statement may have rewritten a word earlier too. Erasing it first frees its
    // place, so another is dropped only when the list is still full.
    used.erase(std::remove(used.begin(), used.end(), deciding), used.end());
    // The deciding statement is always named, in place of the last of the others if need be.
    if (used.size() == maxStatements) {
      used.pop_back();
      more = true;
    }
    used.push_back(deciding);
  }
  std::vector<std::string> named;
  for (const ExplainedStatement* statement : used) named.push_back(PlainStatement(*statement));
  if (more) {
    // The ellipsis goes just before the deciding statement, or last when there is none. With
    // maxStatements 2, steps using A and B, and C deciding, the list is A, C and the text reads
    // "A, …, and C, so: " with the verdict.
    named.insert(named.end() - (deciding != nullptr ? 1 : 0), std::string(kEllipsis));
  }
  std::string because;
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (i > 0) because += i + 1 == named.size() ? ", and " : ", ";
    because += named[i];
  }
  if (deciding == nullptr) {
    std::string_view gap;
    if (explanation.CutShortBy == SearchBound::RunBudget) {
      gap = kBudgetSpent;
    } else if (explanation.CutShortBy != SearchBound::None) {
      gap = kCutShort;
    } else {
      gap = kUndecided;
    }
    // Without any step there is nothing to contrast with, so the reason stands alone and "but" is
    // left out.
    because = because.empty() ? std::string(gap) : because + ", but " + std::string(gap);
  }
  because += ", so: ";
  because += VerdictWord(outcome.Answer.Verdict);
  return because;
}

}  // namespace mirvak

#include "engine/LiveDocument.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/FoldCase.h"
#include "base/LineBreaks.h"
#include "engine/VerdictSearch.h"

namespace mirvak {

namespace {

// Where the run command's text ends in `text`: the start of the first line equal to the answers
// marker without regard to case, or the end of the text when no line is.
std::size_t UserTextEnd(std::string_view text) {
  const std::string marker = FoldCase(kAnswersMarker);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string_view line = text.substr(start, end - start);
    if (line.size() == kAnswersMarker.size() && FoldCase(line) == marker) return start;
    if (end == text.size()) break;
    start = end + LineBreakLength(text, end);
  }
  return text.size();
}

}  // namespace

// Every Update is a whole run over the text, as the run command makes it: the user's lines, then
// one marker line with no break after it. The engine is replaced only when the run finished, so
// a cancelled update leaves the last answers in place.
struct LiveDocument::State {
  std::string Text;
  bool UpToDate = false;
  unsigned Jobs = 0;
  std::uint64_t Budget = kDefaultRunBudget;

  std::unique_ptr<Reasoner> Engine = std::make_unique<Reasoner>();
  std::vector<LiveQuestion> Questions;
  // The statements laid out for a question's search, made when the first explanation is asked:
  // an explanation is the question's search made again with its chain kept, as the run made it.
  mutable std::unique_ptr<StatementLayout> Layout;
  std::size_t LastSearched = 0;
  bool BudgetSpent = false;
};

LiveDocument::LiveDocument() : state_(std::make_unique<State>()) {}
LiveDocument::~LiveDocument() = default;

void LiveDocument::SetRunOptions(unsigned jobs, std::uint64_t budget) {
  state_->Jobs = jobs;
  state_->Budget = budget;
  state_->UpToDate = false;
}

void LiveDocument::SetText(std::string text) {
  state_->Text = std::move(text);
  state_->UpToDate = false;
}

void LiveDocument::Edit(std::size_t offset, std::size_t removed, std::string_view inserted) {
  std::string& text = state_->Text;
  offset = std::min(offset, text.size());
  removed = std::min(removed, text.size() - offset);
  text.replace(offset, removed, inserted);
  state_->UpToDate = false;
}

const std::string& LiveDocument::Text() const { return state_->Text; }

bool LiveDocument::Update(const std::atomic<bool>* cancel) {
  State& state = *state_;
  std::string runText(std::string_view(state.Text).substr(0, UserTextEnd(state.Text)));
  // The marker is its own line: after the user's last line, or the first line of an empty text.
  if (!runText.empty() && FinalLineBreakLength(runText) == 0) runText += kCrLf;
  runText += kAnswersMarker;

  auto engine = std::make_unique<Reasoner>();
  std::vector<QuestionAnswer> answers;
  RunControl control;
  control.Cancel = cancel;
  control.Jobs = state.Jobs;
  control.Budget = state.Budget;
  const AnswerSink keep = [&answers](std::span<const QuestionAnswer> chunk) {
    answers.insert(answers.end(), chunk.begin(), chunk.end());
  };
  if (!engine->Run(runText, keep, &control)) return false;
  // The question texts view the run's text, which ends here.
  engine->HoldQuestionTexts();

  std::vector<LiveQuestion> questions(answers.size());
  bool budgetSpent = false;
  for (std::size_t q = 0; q < answers.size(); ++q) {
    questions[q].Offset = engine->QuestionOffsets[q];
    questions[q].Length = engine->QuestionTexts[q].Text.size();
    questions[q].Answer = answers[q];
    budgetSpent = budgetSpent || answers[q].CutBy == SearchBound::RunBudget;
  }
  state.Engine = std::move(engine);
  state.Questions = std::move(questions);
  state.Layout.reset();
  state.LastSearched = state.Questions.size();
  state.BudgetSpent = budgetSpent;
  state.UpToDate = true;
  return true;
}

bool LiveDocument::UpToDate() const { return state_->UpToDate; }

std::span<const LiveQuestion> LiveDocument::Questions() const { return state_->Questions; }

Explanation LiveDocument::Explain(std::size_t question) const {
  const State& state = *state_;
  const Reasoner& engine = *state.Engine;
  const std::span<const WordIndex> words = engine.Questions.Words(question);
  Explanation explanation;
  if (state.Questions.at(question).Answer.CutBy == SearchBound::RunBudget) {
    // The run never searched it.
    explanation.Rule.assign(words.begin(), words.end());
    explanation.CutShortBy = SearchBound::RunBudget;
    return explanation;
  }
  if (!state.Layout) {
    state.Layout = std::make_unique<StatementLayout>(engine.Facts, engine.Words.Count());
  }
  VerdictSearch search(*state.Layout);
  search.SetExplanation(&explanation);
  Rule rule;
  rule.Items.assign(words.begin(), words.end());
  search.Search(rule);
  CompleteExplanation(engine.Facts, explanation);
  return explanation;
}

const Reasoner& LiveDocument::Engine() const { return *state_->Engine; }

std::size_t LiveDocument::LastSearched() const { return state_->LastSearched; }

bool LiveDocument::BudgetSpent() const { return state_->BudgetSpent; }

}  // namespace mirvak

#include "engine/LiveDocument.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/FoldCase.h"

namespace mirvak {

namespace {

// Where the text a run reads ends: the start of the first line equal to the answers marker,
// ignoring case, or the end of the text.
std::size_t MarkerLineStart(std::string_view text, bool& found) {
  const std::string marker = FoldCase(kAnswersMarker);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line == kAnswersMarker || FoldCase(line) == marker) {
      found = true;
      return start;
    }
    if (end == text.size()) break;
    start = end + 2;
  }
  found = false;
  return text.size();
}

}  // namespace

struct LiveDocument::State {
  std::string text;
  unsigned jobs = 0;
  std::uint64_t budget = kDefaultRunBudget;
  bool upToDate = false;
  std::string runText;
  Reasoner engine;
  std::vector<LiveQuestion> questions;
  std::vector<Explanation> explanations;
  std::size_t searched = 0;
  bool budgetSpent = false;
};

LiveDocument::LiveDocument() : state_(std::make_unique<State>()) {}
LiveDocument::~LiveDocument() = default;

void LiveDocument::SetRunOptions(unsigned jobs, std::uint64_t budget) {
  state_->jobs = jobs;
  state_->budget = budget;
  state_->upToDate = false;
}

void LiveDocument::SetText(std::string text) {
  state_->text = std::move(text);
  state_->upToDate = false;
}

void LiveDocument::Edit(std::size_t offset, std::size_t removed, std::string_view inserted) {
  std::string& text = state_->text;
  offset = std::min(offset, text.size());
  removed = std::min(removed, text.size() - offset);
  text.replace(offset, removed, inserted);
  state_->upToDate = false;
}

const std::string& LiveDocument::Text() const { return state_->text; }

bool LiveDocument::Update(const std::atomic<bool>* cancel) {
  State& s = *state_;
  if (s.upToDate) return true;
  bool found = false;
  const std::size_t end = MarkerLineStart(s.text, found);
  std::string runText = s.text.substr(0, end);
  // The run command reads the lines above the marker and then the marker line itself.
  if (!found && end > 0) runText += "\r\n";
  runText += kAnswersMarker;
  std::vector<Explanation> explanations;
  RunControl control;
  control.Cancel = cancel;
  control.Jobs = s.jobs;
  control.Budget = s.budget;
  control.Explanations = &explanations;
  std::vector<QuestionAnswer> answers;
  s.runText = std::move(runText);
  if (!s.engine.Run(s.runText, [&](std::span<const QuestionAnswer> chunk) {
        answers.insert(answers.end(), chunk.begin(), chunk.end());
      }, &control)) {
    return false;
  }
  s.questions.clear();
  s.questions.reserve(answers.size());
  bool spent = false;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const std::size_t offset = s.engine.QuestionOffsets[i];
    s.questions.push_back(
        LiveQuestion{offset, SentenceAt(s.runText, offset).size(), answers[i]});
    spent = spent || answers[i].CutBy == SearchBound::RunBudget;
  }
  s.explanations = std::move(explanations);
  s.searched = answers.size();
  s.budgetSpent = spent;
  s.upToDate = true;
  return true;
}

bool LiveDocument::UpToDate() const { return state_->upToDate; }

std::span<const LiveQuestion> LiveDocument::Questions() const { return state_->questions; }

Explanation LiveDocument::Explain(std::size_t question) const {
  return state_->explanations.at(question);
}

const Reasoner& LiveDocument::Engine() const { return state_->engine; }

std::size_t LiveDocument::LastSearched() const { return state_->searched; }

bool LiveDocument::BudgetSpent() const { return state_->budgetSpent; }

}  // namespace mirvak

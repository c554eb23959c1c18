// Answering: each distinct rule of the questions is searched once by the verdict search, on the
// run's thread or on several, and the answers are handed on in question order, within the run's
// work budget.
#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "base/LineBreaks.h"
#include "engine/Explanation.h"
#include "engine/Reasoner.h"
#include "engine/VerdictSearch.h"

namespace mirvak {

namespace {

// Answers are handed on in chunks of this many, so that a run of millions of questions holds none
// of them for long and a sink sees few calls.
constexpr std::size_t kAnswerChunk = 4096;

// A search of one distinct rule of the questions. The rule is copied into a Rule that the
// searcher reuses, so no question keeps a Rule of its own.
class RuleSearcher {
 public:
  explicit RuleSearcher(const StatementLayout& layout) : search_(layout) {}
  void SetCancel(const std::atomic<bool>* cancel) { search_.SetCancel(cancel); }
  // The rule likely to be searched after the next one, whose first lines are fetched meanwhile.
  void SetAfterNext(std::span<const WordIndex> words) { search_.SetAfterNext(words); }
  QuestionAnswer Search(std::span<const WordIndex> words, Explanation* explanation) {
    rule_.Items.assign(words.begin(), words.end());
    search_.SetExplanation(explanation);
    return search_.Search(rule_);
  }
  // The work the last Search spent, which the run's budget is charged.
  std::uint64_t WorkSpent() const { return search_.WorkSpent(); }

 private:
  VerdictSearch search_;
  Rule rule_;
};

// The threads that search the questions of one Answer, taking the distinct rules in turn from a
// shared counter, each with a search of its own over the one layout. The thread that called
// Answer is one of them: while it waits for the answers in question order, it takes rules from
// the counter too, and blocks only when every rule is taken and the one it needs is still being
// searched. So a run of `jobs` searchers has `jobs` threads, and the others never wake it but for
// that answer: a third thread woken for each answer would take turns with the searchers on the
// cores and slow them. Stops and joins its threads when it goes, on every way out.
//
// A thread that cannot be started is no failure: the rules are taken from the counter by
// whichever searchers there are, the calling thread at least, and the answers are the same. Nor is
// a searcher that runs out of memory: it gives its rule back and ends, and the rule is searched
// again by another searcher, the calling thread at least, once the failed one's memory is free.
// Only a failure of the calling thread's own search, or one that is not for want of memory,
// fails the run.
//
// The run's budget is charged by the caller, in rule order (see RunControl::Budget), from the
// work each search reports. The searchers only stop taking rules once the searches finished so far
// have spent the budget between them: the rules are taken in order, so those searches all belong
// to rules below the counter, and so does the first rule that the budget leaves unsearched.
class AnswerWorkers {
 public:
  // With `explained` (one slot per rule), each searcher also fills the explanation of each rule it
  // searches; a slot is written by one searcher and read only after Wait has seen it done.
  AnswerWorkers(const StatementLayout& layout, const QuestionList& questions,
                const RunControl* control, unsigned jobs, const StatementList& facts,
                Explanation* explained, std::uint64_t budget)
      : questions_(questions),
        control_(control),
        facts_(facts),
        explained_(explained),
        found_(questions.RuleCount()),
        work_(questions.RuleCount(), 0),
        done_(questions.RuleCount(), 0),
        jobs_(jobs),
        budget_(budget),
        own_(layout) {
    own_.SetCancel(control_ != nullptr ? control_->Cancel : nullptr);
    // Each searcher but the calling thread can give back one rule at most.
    abandoned_.reserve(jobs);
    threads_.reserve(jobs - 1);
    for (unsigned j = 1; j < jobs; ++j) {
      try {
        threads_.emplace_back([this, &layout] { Work(layout); });
      } catch (const std::system_error&) {
        break;  // the system has no more threads to give: answer on those there are
      }
    }
  }
  ~AnswerWorkers() {
    stop_ = true;
    threads_.clear();  // joins
  }
  AnswerWorkers(const AnswerWorkers&) = delete;
  AnswerWorkers& operator=(const AnswerWorkers&) = delete;

  struct Found {
    QuestionAnswer answer;
    std::uint64_t work;
  };

  // The answer for rule `index` and the work its search spent, once a searcher has it; nothing
  // when the run was stopped first. A failure of another searcher (out of memory) is raised here,
  // on the caller's thread.
  std::optional<Found> Wait(std::size_t index) {
    for (;;) {
      {
        const std::lock_guard lock(mutex_);
        if (failure_) std::rethrow_exception(failure_);
        if (done_[index]) return Found{found_[index], work_[index]};
      }
      if (control_ != nullptr && control_->Cancelled()) return std::nullopt;
      if (!SearchNext(own_)) break;
    }
    // Every rule is taken: the one asked for is being searched on another thread.
    std::unique_lock lock(mutex_);
    waitingFor_ = index;
    while (!done_[index] && !failure_) {
      if (!abandoned_.empty()) {  // a searcher gave its rule back: search it here
        waitingFor_ = kNobodyWaits;
        lock.unlock();
        SearchNext(own_);
        lock.lock();
        waitingFor_ = index;
        continue;
      }
      // Woken by that answer, or by a rule given back; looks at the cancel flag at least every
      // 10 ms meanwhile.
      changed_.wait_for(lock, std::chrono::milliseconds(10));
      if (control_ != nullptr && control_->Cancelled()) return std::nullopt;
    }
    waitingFor_ = kNobodyWaits;
    if (failure_) std::rethrow_exception(failure_);
    return Found{found_[index], work_[index]};
  }

 private:
  static constexpr std::size_t kNobodyWaits = static_cast<std::size_t>(-1);

  // Takes the next rule from the counter and searches it; false when every rule is taken, or
  // when the searches so far have spent the run's budget.
  bool SearchNext(RuleSearcher& search) {
    std::size_t index = kNobodyWaits;
    if (anyAbandoned_.load(std::memory_order_acquire)) {
      const std::lock_guard lock(mutex_);
      if (!abandoned_.empty()) {
        index = abandoned_.back();
        abandoned_.pop_back();
        anyAbandoned_ = !abandoned_.empty();
      }
    }
    if (index == kNobodyWaits) {
      if (spent_.load(std::memory_order_relaxed) >= budget_) return false;
      index = next_.fetch_add(1);
      if (index >= questions_.RuleCount()) return false;
    }
    Explanation* const explanation = explained_ != nullptr ? &explained_[index] : nullptr;
    // The searchers take the rules in turn, so this one's next is most often `jobs` on, and the
    // one after it twice that.
    if (index + 2 * jobs_ < questions_.RuleCount()) {
      search.SetAfterNext(questions_.RuleWords(index + 2 * jobs_));
    }
    QuestionAnswer answer;
    try {
      answer = search.Search(questions_.RuleWords(index), explanation);
    } catch (const std::bad_alloc&) {
      const std::lock_guard lock(mutex_);
      abandoned_.push_back(index);  // reserved room: giving a rule back never allocates
      anyAbandoned_ = true;
      changed_.notify_all();
      throw;
    }
    if (explanation != nullptr && !(control_ != nullptr && control_->Cancelled())) {
      CompleteExplanation(facts_, *explanation);
    }
    const std::uint64_t work = search.WorkSpent();
    spent_.fetch_add(work, std::memory_order_relaxed);
    const std::lock_guard lock(mutex_);
    found_[index] = answer;
    work_[index] = work;
    done_[index] = 1;
    if (waitingFor_ == index) changed_.notify_one();
    return true;
  }

  void Work(const StatementLayout& layout) {
    try {
      RuleSearcher search(layout);
      search.SetCancel(control_ != nullptr ? control_->Cancel : nullptr);
      while (!stop_ && !(control_ != nullptr && control_->Cancelled())) {
        if (!SearchNext(search)) return;
      }
    } catch (const std::bad_alloc&) {
      // This searcher's rule, if it had one, was given back; the others go on without it.
    } catch (...) {
      {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      stop_ = true;
      changed_.notify_all();
    }
  }

  const QuestionList& questions_;
  const RunControl* control_;
  const StatementList& facts_;
  Explanation* explained_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> spent_{0};  // the work of every search finished, in any order
  std::vector<std::size_t> abandoned_;   // rules given back by searchers that ran out of memory
  std::atomic<bool> anyAbandoned_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<QuestionAnswer> found_;
  std::vector<std::uint64_t> work_;
  std::vector<char> done_;
  std::size_t jobs_;
  std::uint64_t budget_;
  std::size_t waitingFor_ = kNobodyWaits;  // the rule the calling thread is blocked on
  std::exception_ptr failure_;
  RuleSearcher own_;                   // the calling thread's search
  std::vector<std::jthread> threads_;  // last, so the threads end before what they use goes
};

}  // namespace

bool Reasoner::Answer(const AnswerSink& sink, const RunControl* control) const {
  std::vector<Explanation>* const explanations =
      control != nullptr ? control->Explanations : nullptr;
  if (explanations != nullptr) {
    explanations->clear();
    explanations->reserve(Questions.size());
  }
  if (Questions.empty()) {
    if (control != nullptr && control->Progress) control->Progress(0, 0);
    return true;
  }

  // The same rule over the same statements always gets the same answer, so each distinct rule of
  // the questions is searched once; that matters when a search runs into its bounds.
  const std::size_t ruleCount = Questions.RuleCount();
  const StatementLayout layout(Facts, Words.Count());
  const unsigned jobs =
      control == nullptr
          ? 1u
          : static_cast<unsigned>(std::min<std::size_t>(control->ThreadCount(), ruleCount));
  const std::uint64_t budget = control != nullptr ? control->Budget : kDefaultRunBudget;
  // The budget is charged in rule order: rules are numbered in the order of their first question,
  // so each rule is met first right after every rule below it. `spent` is the work of the rules
  // below `nextRule`; `budgetFrom` is the first rule the budget left unsearched, once there is one:
  // every rule from it on is left unsearched too.
  std::uint64_t spent = 0;
  std::size_t nextRule = 0;
  std::size_t budgetFrom = ruleCount;
  // One thread: the searches run here, one after the other, each as its question comes.
  std::optional<RuleSearcher> search;
  std::vector<QuestionAnswer> found;
  std::vector<Explanation> explained;  // by distinct rule, when asked for
  std::optional<AnswerWorkers> workers;
  std::vector<std::uint32_t> lastAsked;  // by distinct rule, the last question that asks it
  if (explanations != nullptr) {
    explained.resize(ruleCount);
    lastAsked.resize(ruleCount);
    for (std::size_t i = 0; i < Questions.size(); ++i) {
      lastAsked[Questions.RuleOf(i)] = static_cast<std::uint32_t>(i);
    }
  }
  if (jobs <= 1) {
    search.emplace(layout);
    search->SetCancel(control != nullptr ? control->Cancel : nullptr);
  } else {
    workers.emplace(layout, Questions, control, jobs, Facts,
                    explanations != nullptr ? explained.data() : nullptr, budget);
  }
  found.resize(ruleCount);

  std::vector<QuestionAnswer> chunk;
  chunk.reserve(std::min(kAnswerChunk, Questions.size()));
  // A stopped run still hands on every answer it found before the stop.
  const auto stopped = [&] {
    if (!chunk.empty()) sink(chunk);
    return false;
  };
  for (std::size_t i = 0; i < Questions.size(); ++i) {
    if (control != nullptr) {
      if (control->Cancelled()) return stopped();
      if (control->Progress) control->Progress(i, Questions.size());
    }
    const std::uint32_t r = Questions.RuleOf(i);
    if (r == nextRule) {  // the rule's first question
      ++nextRule;
      if (spent >= budget) {
        budgetFrom = std::min<std::size_t>(budgetFrom, r);
        found[r] = kBudgetSpentAnswer;
      } else if (workers) {
        const std::optional<AnswerWorkers::Found> got = workers->Wait(r);
        if (!got) return stopped();
        found[r] = got->answer;
        spent += got->work;
      } else {
        Explanation* const explanation = explanations != nullptr ? &explained[r] : nullptr;
        if (i + 2 < Questions.size()) {
          search->SetAfterNext(Questions.RuleWords(Questions.RuleOf(i + 2)));
        }
        found[r] = search->Search(Questions.RuleWords(r), explanation);
        spent += search->WorkSpent();
        if (explanation != nullptr && !(control != nullptr && control->Cancelled())) {
          CompleteExplanation(Facts, *explanation);
        }
      }
    }
    assert(r < nextRule);
    const QuestionAnswer answer = found[r];
    // A search that was stopped has no verdict to report.
    if (control != nullptr && control->Cancelled()) return stopped();
    chunk.push_back(answer);
    if (explanations != nullptr) {
      // A rule's explanation is copied for each question that asks it but the last, which
      // takes it. A rule the budget left unsearched has its own: a searcher that took it before
      // the budget was known to be spent may still be writing the slot.
      if (r >= budgetFrom) {
        Explanation unsearched;
        const std::span<const WordIndex> words = Questions.RuleWords(r);
        unsearched.Rule.assign(words.begin(), words.end());
        unsearched.CutShortBy = SearchBound::RunBudget;
        explanations->push_back(std::move(unsearched));
      } else if (lastAsked[r] == i) {
        explanations->push_back(std::move(explained[r]));
      } else {
        explanations->push_back(explained[r]);
      }
    }
    if (chunk.size() == kAnswerChunk) {
      sink(chunk);
      chunk.clear();
    }
  }
  if (!chunk.empty()) sink(chunk);
  if (control != nullptr && control->Progress)
    control->Progress(Questions.size(), Questions.size());
  return true;
}

bool Reasoner::Answer(std::string& report, std::vector<QuestionAnswer>* answers,
                      const RunControl* control) const {
  // Made once at a size that no verdict's word can pass, so a run of millions of questions does
  // not copy its report while it grows.
  std::size_t reportSize = report.size();
  for (std::size_t q = 0; q < Questions.size(); ++q) {
    reportSize += AnswerLineLength(Questions.Text(q), Verdict::Sometimes);
  }
  report.reserve(reportSize);
  if (answers != nullptr) answers->reserve(answers->size() + Questions.size());
  std::size_t next = 0;
  return Answer(
      [&](std::span<const QuestionAnswer> chunk) {
        for (const QuestionAnswer answer : chunk) {
          AppendAnswerLine(report, Questions.Text(next++), answer.Verdict);
        }
        if (answers != nullptr) answers->insert(answers->end(), chunk.begin(), chunk.end());
      },
      control);
}

bool Reasoner::Run(std::string_view text, const AnswerSink& sink, const RunControl* control) {
  Clear();
  // The sentences are read as they are split, without a list of them: a text of millions of
  // empty lines would need more memory for the list than for itself.
  CompileText(text, control);
  ReleaseReaderMemory();
  return Answer(sink, control);
}

bool Reasoner::Run(std::string_view text, std::string& report, std::vector<QuestionAnswer>* answers,
                   const RunControl* control) {
  Clear();
  // The sentences are read as they are split, without a list of them: a text of millions of
  // empty lines would need more memory for the list than for itself.
  CompileText(text, control);
  ReleaseReaderMemory();
  // `report` may be the string that `text` views, so the answers must not read it.
  HoldQuestionTexts();
  return Answer(report, answers, control);
}

bool Reasoner::Run(const std::vector<std::string>& lines, std::string& report,
                   std::vector<QuestionAnswer>* answers, const RunControl* control) {
  return Run(JoinLinesCrLf(lines), report, answers, control);
}

}  // namespace mirvak

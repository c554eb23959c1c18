// What a caller hands a run besides the text: where the answers go, how much work the run may
// spend, and how it is stopped, followed and spread over threads.
//
// Invariants: answers reach a sink in question order, each chunk going on where the one before
// ended; a run's answers are the same for every number of threads, since its budget counts work,
// never time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/Rule.h"

namespace mirvak {

struct Explanation;

// Receives the answers of a run in question order, a chunk at a time: the first chunk starts at
// question 0 and each one goes on where the one before ended.
using AnswerSink = std::function<void(std::span<const QuestionAnswer> answers)>;

// No budget for the run: every question is searched, each within its own bounds.
inline constexpr std::uint64_t kNoRunBudget = static_cast<std::uint64_t>(-1);
// The run's budget when the caller names none: about fourteen times the work of all the searches
// of a taxonomy of a million statements and a hundred thousand questions, and about eighty
// questions that each run into their own work bound (some seconds of searching in all), so that
// no document of questions that never end keeps the user waiting for minutes.
inline constexpr std::uint64_t kDefaultRunBudget = 1'000'000'000;

// What a caller may ask of a run while it goes on: to stop it, to hear how far it got, and on
// how many threads to answer. Only `Cancel` may be set from another thread.
struct RunControl {
  // Once set, the run stops soon: it is looked at between questions and every few thousand
  // records inside one question's search. A stopped run's answers are incomplete.
  const std::atomic<bool>* Cancel = nullptr;
  // Called on the run's thread before question `index` (0-based) of `total` is answered, and
  // once more with index == total when all are answered.
  std::function<void(std::size_t index, std::size_t total)> Progress;
  // When set, receives one explanation per question, in the order of Questions (see
  // engine/Explanation.h). Without it a run spends nothing on explanations.
  std::vector<Explanation>* Explanations = nullptr;

  // Threads that answer the questions at once; 0 for one per core. The questions are searched
  // in parallel over the same statements, each thread with its own search; the report, the
  // answers and their order are the same for every count. Progress is still called on the run's
  // thread, in question order. A run without a control answers on one thread.
  unsigned Jobs = 0;
  // The work the whole run may spend on its searches, in the units the searches count their work
  // in (see engine/VerdictSearch.h); kNoRunBudget for none. The distinct rules of the questions
  // are charged in the order of their first question: once the searches of the rules before one
  // have spent the budget, that rule and every later one is answered maybe, cut short by
  // SearchBound::RunBudget, without a search. The rule that passes the budget keeps its answer.
  // Work is counted, not time, so the same document gets the same answers on every machine and for
  // every number of threads.
  std::uint64_t Budget = kDefaultRunBudget;
  // The reader too splits a text among Jobs threads, at sentence ends, when each part would hold
  // at least this many bytes; a smaller text is read on the run's thread alone. The statements,
  // questions and word numbering come out the same for every count.
  std::size_t ReadPartBytes = std::size_t{4} << 20;

  bool Cancelled() const { return Cancel != nullptr && Cancel->load(std::memory_order_relaxed); }
  // Jobs, with 0 turned into the number of cores.
  unsigned ThreadCount() const;
};

}  // namespace mirvak

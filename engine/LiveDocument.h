// A document that stays answered while it is edited: the window's live answers and the language
// server both hold one.
//
// It holds the document's text (its lines joined by CR LF, as the run command reads them) and
// takes edits: a range of the text replaced by new text. Update then re-reads only the sentences
// the edits touched and searches again only the questions whose answer may have changed; every
// other question keeps its answer without a search.
//
// Invariant after every Update that was not cancelled: Questions(), their answers, cut-short
// marks and explanations are byte for byte those of a fresh run (the run command) over Text(),
// and Engine() holds the statements, their offsets, the questions and their offsets that a fresh
// reading of the text above the answers marker gives (word indices may differ: words only grow).
//
// The text's line breaks are CR LF, as the window and the language server keep them, and an edit
// never splits one: a lone CR or LF would be a line break to the run command, which joins the
// lines with CR LF again, but an ordinary character or a sentence end to the reader here.
//
// How it stays exact. A question's answer, and the work its search spends, are a function of its
// rule, of the statements (in document order) that begin with each first word its search
// consulted, and of the empty statements. So each distinct rule keeps its answer, its work and the
// first words its search consulted; an edit that adds, removes, changes or moves a statement makes
// the rules that consulted its first word unknown (every rule, for an empty statement), and Update
// searches only the unknown ones. The run's budget is then charged again in rule order from the
// work each rule keeps, so the rules it cuts off are the very ones a fresh run cuts off.
//
// Not thread-safe: one thread edits and updates; Update itself answers on the run's threads.
// A caller that keeps typing while an update runs sets `cancel` and updates again afterwards: the
// searches that finished before the cancel are kept, so the next Update resumes the work.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/Explanation.h"
#include "engine/Reasoner.h"

namespace mirvak {

// One question of the live document, in the order of the text.
struct LiveQuestion {
  std::size_t Offset = 0;  // where its sentence (as the reader splits it) starts in Text()
  std::size_t Length = 0;  // the sentence's bytes, its delimiter included
  QuestionAnswer Answer;
};

class LiveDocument {
 public:
  LiveDocument();
  ~LiveDocument();
  LiveDocument(const LiveDocument&) = delete;
  LiveDocument& operator=(const LiveDocument&) = delete;

  // The threads that answer (0: one per core) and the work budget of one update, as a run's.
  void SetRunOptions(unsigned jobs, std::uint64_t budget);

  // Replaces the whole text: the document's lines joined by CR LF.
  void SetText(std::string text);
  // Replaces Text()[offset, offset + removed) by `inserted`. Clamped to the text.
  void Edit(std::size_t offset, std::size_t removed, std::string_view inserted);
  // Brings the text to `text` by one edit: the part between the longest common beginning and the
  // longest common end of the two. For a caller that knows the new text but not where it changed.
  // Two texts of CR LF breaks never differ first or last between a CR and its LF, so the edit
  // never splits a line break.
  void EditTo(std::string_view text);
  const std::string& Text() const;

  // Brings the answers up to date with the text. Returns false when `cancel` was set meanwhile;
  // the answers are then those of the last update that finished, and the next Update does the work.
  bool Update(const std::atomic<bool>* cancel = nullptr);
  // True when no edit came since the last Update that finished.
  bool UpToDate() const;

  // The questions of the text the run command reads (above the answers marker), after Update.
  std::span<const LiveQuestion> Questions() const;
  // Question i's explanation, equal to a fresh run's with explanations asked for. Made on
  // demand by searching the question again (its explanation names statements by their place,
  // which edits before them move). Valid until the next Update; after a cancelled Update, only
  // once an Update has finished.
  Explanation Explain(std::size_t question) const;
  // The reading of the text as of the last Update (see the invariant above).
  const Reasoner& Engine() const;

  // How many questions the last Update that finished searched again (the questions whose rule
  // was searched), for benchmarks and the status bar.
  std::size_t LastSearched() const;
  // True when the last Update stopped because re-answering would have passed the budget: the
  // questions it did not reach are then answered maybe, cut short by the run's budget, as a run
  // would answer them.
  bool BudgetSpent() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace mirvak

// The verdict of a question without building its expansion.
//
// The search walks the records of the expansion in exactly the order Expand makes them (positions
// left to right, statements in statement order, a rewritten rule's own expansion right after its
// record) and stops at the first marker, which is the verdict. Three things keep it cheap while the
// verdict stays the one of the full expansion:
//  - Statements are indexed by their first word, so a position costs only the statements that
//    begin with its word, merged in statement order with the empty statements (which match at
//    every position).
//  - A rewritten rule that this question's search has already searched completely is not searched
//    again. Its search met no marker (else the search would have stopped), and every rule that it
//    can reach while the rules now on the path stay unexpanded was searched completely too, so
//    its expansion here would hold no marker either.
//  - Only the rule at the top of the path is held, in one buffer that is rewritten in place on the
//    way down and restored on the way up; the path and the searched rules are known by 128-bit
//    fingerprints. Memory grows with the number of records, not with their lengths.
// The path rule and the bounds are those of Expand: a rule equal to one on the path is not
// expanded, nor a rule longer than kMaxExpandedRuleLength, and at most kMaxRecordsPerQuestion
// records are looked at before the question is answered maybe.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Explanation.h"
#include "engine/Mirvak2.h"

class TmVerdictSearch {
 public:
  // `wordCount` bounds every word index. The search keeps its own copy of what it needs of the
  // statements, laid out for the walk.
  TmVerdictSearch(const TmRuleList& facts, std::int32_t wordCount,
                  std::size_t maxRecords = kMaxRecordsPerQuestion);

  // Once `*cancel` is set, a search under way ends soon with an answer that means nothing; the
  // caller looks at the flag and drops it.
  void SetCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }

  // When set, each Search also fills `*explanation` with the path it followed to its verdict (or
  // to where it was cut short); the steps' rules and How are left for CompleteExplanation. Looked
  // at once per question and at the verdict, never per record.
  void SetExplanation(TmExplanation* explanation) { explanation_ = explanation; }

  TmAnswer Search(const TmRule& question);

  // Records looked at by the last Search.
  std::size_t RecordsSeen() const { return records_; }

 private:
  struct Fingerprint {
    std::uint64_t low;
    std::uint64_t high;
    bool operator==(const Fingerprint&) const = default;
  };
  // One rule on the path. Its words are in rule_ while it is at the top; when it was made by
  // rewriting the word `replacedWord` at `madeAt` of its parent into `madeLength` words, undoing
  // that edit gives the parent back.
  struct Frame {
    std::uint32_t position;
    std::uint32_t nextStarting;  // cursor into the statements that begin with the word
    std::uint32_t nextEmpty;     // cursor into the empty statements
    TmWord replacedWord;
    std::uint16_t madeAt;  // rules that are expanded are at most kMaxExpandedRuleLength long
    std::uint16_t madeLength;
    std::int32_t madeBy;  // the statement that made it
  };
  static_assert(kMaxExpandedRuleLength < 0xFFFF);
  // The table holds the rules that are on the path or were searched completely: either way they
  // are not expanded again, so it need not tell the two apart. An all-zero slot is empty; no rule's
  // fingerprint is all zero.

  // A statement as the walk needs it: its place in statement order and its tail (the words
  // after the first).
  struct Match {
    std::int32_t statement;
    std::uint32_t tailOffset;  // into tails_
    std::uint32_t tailLength;
  };

  // The next statement that matches at the frame's position, or nullptr.
  const Match* NextMatch(Frame& frame, TmWord word) const;
  bool Contains(const Fingerprint& fingerprint) const;
  void Insert(const Fingerprint& fingerprint);
  void Grow();
  void ClearTable();
  // The steps from the question down to the rule at the top of the path, into `explanation`.
  void ReadPath(TmExplanation& explanation) const;

  std::size_t maxRecords_;
  const std::atomic<bool>* cancel_ = nullptr;
  TmExplanation* explanation_ = nullptr;
  // Statements by first word: those beginning with word w are
  // starting_[firstOffsets_[w] .. firstOffsets_[w + 1]), in statement order. Their tails lie in
  // tails_ in the same order, so the statements of one word and their tails are read together.
  std::vector<std::uint32_t> firstOffsets_;
  std::vector<Match> starting_;
  std::vector<Match> empty_;
  std::vector<TmWord> tails_;

  // Per question: the rule at the top of the path, the frames of the path, and the table of rules
  // that are on the path or were searched completely. The table keeps its size from question to
  // question and is emptied slot by slot, so a short search after a long one costs little.
  std::vector<TmWord> rule_;
  std::vector<Frame> frames_;
  std::vector<Fingerprint> slots_;
  std::vector<std::uint32_t> usedSlots_;
  std::size_t records_ = 0;
};

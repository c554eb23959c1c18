// The verdict of a question without building its expansion.
//
// The search walks the records of the expansion in exactly the order Expand makes them (positions
// left to right, statements in statement order, a rewritten rule's own expansion right after its
// record) and stops at the first marker, which is the verdict. Two things keep it cheap while the
// verdict stays the one of the full expansion:
//  - Statements are indexed by their first word, so a position costs only the statements that
//    begin with its word, merged in statement order with the empty statements (which match at
//    every position).
//  - A rewritten rule that this question's search has already searched completely is not searched
//    again. Its search met no marker (else the search would have stopped), and every rule that it
//    can reach while the rules now on the path stay unexpanded was searched completely too, so
//    its expansion here would hold no marker either.
// The path rule and the bounds are those of Expand: a rule equal to one on the path is not
// expanded, nor a rule longer than kMaxExpandedRuleLength, and at most kMaxRecordsPerQuestion
// records are looked at before the question is answered maybe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Mirvak2.h"

class TmVerdictSearch {
 public:
  // `facts` must outlive the search and stay unchanged; `wordCount` bounds every word index.
  TmVerdictSearch(const TmRuleList& facts, std::int32_t wordCount,
                  std::size_t maxRecords = kMaxRecordsPerQuestion);

  TmAnswer Search(const TmRule& question);

  // Records looked at by the last Search.
  std::size_t RecordsSeen() const { return records_; }

 private:
  struct Frame {
    std::uint64_t hash;
    std::uint32_t offset;  // the rule's place in heldWords_
    std::uint32_t length;
    std::uint32_t position;
    std::uint32_t nextStarting;  // cursor into the statements that begin with the word
    std::uint32_t nextEmpty;     // cursor into the empty statements
  };
  struct Slot {
    std::uint64_t hash;
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t generation;  // the slot is in use only when it equals generation_
    bool onPath;
  };

  // Statement index of the next statement that matches at the frame's position, or -1.
  std::int32_t NextMatch(Frame& frame, TmWord word) const;
  std::uint64_t Hash(const TmWord* items, std::size_t length) const;
  Slot* Find(const TmWord* items, std::size_t length, std::uint64_t hash);
  void Insert(std::uint32_t offset, std::uint32_t length, std::uint64_t hash);
  void Grow();

  const TmRuleList& facts_;
  std::size_t maxRecords_;
  // Statements by first word: those beginning with word w are
  // startingFacts_[firstOffsets_[w] .. firstOffsets_[w + 1]), in statement order.
  std::vector<std::uint32_t> firstOffsets_;
  std::vector<std::int32_t> startingFacts_;
  std::vector<std::int32_t> emptyFacts_;

  // Per question: every rule that was expanded, end to end; the frames of the path; the table of
  // rules that are on the path or were searched completely.
  std::vector<TmWord> heldWords_;
  std::vector<Frame> frames_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::uint32_t generation_ = 0;
  std::vector<TmWord> child_;
  std::size_t records_ = 0;
};

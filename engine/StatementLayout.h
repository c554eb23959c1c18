// The statements laid out for the verdict search: for each word, the statements that begin with
// it in statement order, and the empty statements, which match at every position. Made once per
// run and shared read-only by the searches of all its threads; the live document patches it after
// an edit instead of making it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/LargeBlocks.h"
#include "engine/Rule.h"
#include "engine/RuleLists.h"

namespace mirvak {

// The statements laid out for the walk, read-only once made, so that searches on several threads
// share one. A record costs little arithmetic; what it waits for is memory, since each rewritten
// rule names a word at a random place among millions. The layout therefore answers "the statements
// that begin with word w" from one cache line in the common case: Heads[w] holds w's first
// statement in statement order itself (most words of a hierarchy begin one or two statements),
// and where its others lie in More, in statement order: More[Heads[w].More .. Heads[w + 1].More).
// A head is 16 bytes and aligned so, four to a line, so the next head, which ends the range, is
// mostly in the same line. A tail of one word (the common case: a hierarchy's "x are y") is held
// in its entry; longer tails lie in Tails word by word, so the statements of one word and their
// tails are read together.
struct StatementLayout {
  // `wordCount` bounds every word index.
  StatementLayout(const StatementList& facts, std::int32_t wordCount);

  // Brings the layout up to date after its statements [first, first + removed) were replaced by
  // the `inserted` statements that now stand at `first` of `facts`, which holds every statement
  // as it now is. `firstWords` holds the first words of the removed and of the inserted
  // statements; `empties` says that one of them was empty. The lists of those words are made
  // again and every later statement's place moves; the other lists keep their order, so the
  // layout is the one the constructor makes of `facts`, but for where the tails lie in Tails (a
  // removed statement's tail stays there unused, counted in UnusedTailWords). A pass over the
  // heads at most, and none when no statement moves and no list changes its length.
  void Replace(const StatementList& facts, std::size_t first, std::size_t removed,
               std::size_t inserted, std::span<const WordIndex> firstWords, bool empties,
               std::int32_t wordCount);

  // A statement as the walk needs it: its place in statement order and its tail (the words
  // after the first).
  struct Match {
    std::int32_t statement;  // kNoStatement in the head of a word that begins none
    // The tail's one word when tailLength is 1; else where the tail starts in Tails, as an
    // unsigned offset.
    WordIndex tail;
    std::uint32_t tailLength;
  };
  static constexpr std::int32_t kNoStatement = -1;
  struct alignas(16) Head {
    Match first;
    std::uint32_t More;  // where the word's further statements start in More
  };
  static_assert(sizeof(Head) == 16);

  const WordIndex* TailOf(const Match& match) const {
    return match.tailLength == 1 ? &match.tail
                                 : Tails.data() + static_cast<std::uint32_t>(match.tail);
  }

  // The `k`th statement (from 0) that begins with `word`, or nullptr past the last.
  const Match* Starting(WordIndex word, std::uint32_t k) const {
    const Head* head = Heads.data() + static_cast<std::size_t>(word);
    if (k == 0) return head->first.statement != kNoStatement ? &head->first : nullptr;
    const std::uint32_t i = head->More + (k - 1);
    return i < head[1].More ? More.data() + i : nullptr;
  }

  // Starts bringing the head of `word` into the cache, for a read a little later.
  void Prefetch(WordIndex word) const {
    __builtin_prefetch(Heads.data() + static_cast<std::size_t>(word));
  }

  LargeVector<Head> Heads;  // one per word and one more, whose More ends the last range
  LargeVector<Match> More;
  LargeVector<Match> Empty;
  LargeVector<WordIndex> Tails;   // tails of two words or more
  std::size_t StartingCount = 0;  // the statements that begin with a word
  std::size_t TailWords = 0;      // the words of all tails
  std::size_t LongestTail = 0;
  std::size_t UnusedTailWords = 0;  // words of Tails that no statement's tail uses any more
};

}  // namespace mirvak

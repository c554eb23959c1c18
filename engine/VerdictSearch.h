// The verdict of a question without building its expansion.
//
// The search walks the records of the expansion in exactly the order Expand makes them (positions
// left to right, statements in statement order, a rewritten rule's own expansion right after its
// record) and stops at the first marker, which is the verdict. Three things keep it cheap while the
// verdict stays the one of the full expansion:
//  - Statements are indexed by their first word, so a position costs only the statements that
//    begin with its word, merged in statement order with the empty statements (which match at
//    every position). A word's first statement lies in the word's own head, so the common record
//    of a large hierarchy waits for one cache line, not two.
//  - A rewritten rule that this question's search has already searched completely is not searched
//    again. Its search met no marker (else the search would have stopped), and every rule that it
//    can reach while the rules now on the path stay unexpanded was searched completely too, so
//    its expansion here would hold no marker either.
//  - Only the rule at the top of the path is held, in one buffer that is rewritten in place on the
//    way down and restored on the way up; the path and the searched rules are known by 128-bit
//    fingerprints. Memory grows with the number of records, not with their lengths.
//
// Fingerprints are two polynomial hashes modulo the prime 2^61 - 1, at bases drawn at random for
// each process, so that no document can be crafted to make two rules look alike. A false "already
// searched" needs two different rules with equal fingerprints. Two different rules of at most L
// words agree in one hash for fewer than L of its bases (their difference is a polynomial of
// degree below L that is not zero), so in both with a chance below (L / 2^61)^2, the bases being
// drawn independently. A search meets at most about 2^21 rules, so about 2^41 pairs: for rules
// of at most 1025 words, all that are expanded, the chance that a question's search meets any
// such pair is below 2^-58; for a question of a million words still below 2^-40. A polynomial
// hash changes by a formula when one word is replaced by a statement's tail, so a record costs
// work in proportion to the tail alone, never to the length of the rule: a record whose rule is
// met again (the common case in a cycle or a runaway search) costs the same for a rule of two
// words as for one of a thousand. Only going down to a new rule and back moves the words of the
// rule, and then the new rule's positions are scanned anyway.
//
// Memory and the cache. A long search is a deep one: a chain of a million statements puts a
// million rules on the path, each new, so the state of a search is kept lean and grows without
// copying:
//  - a frame of the path is 12 bytes: where its rule was made and by which statement follow from
//    its parent, which stands still while it is above;
//  - an open-addressing index over the rules met holds a tag byte and a 4-byte entry per slot, at
//    most four fifths full. A probe reads the tags, a fifth of the index, which stay in the cache
//    far longer than the rest would, and compares a fingerprint only where the tag and ten more
//    bits of the entry agree. The tags and the index only choose which fingerprints are
//    compared, so they add no false match;
//  - a rule on the path keeps no fingerprint: its hash follows from a checkpoint at most 15
//    rules below it, a term per rewrite, so a deep path costs its frames and little more. A rule
//    searched completely keeps its 16-byte fingerprint in a list, in the order it was left;
//  - the lists grow in chunks (ChunkedList.h), and the index grows by being made again from the
//    path and the list after the old one is gone, so no moment holds two copies of anything;
//  - the index starts small for every question and grows with its records, so the cost of a
//    record does not depend on the size of the document, only on how many rules its question
//    meets; a large index that the next question hardly uses is given back.
// In a document of a million words a record's wait is the memory, not the arithmetic: the head
// of the word it rewrites into, and, in a long search, the index slot of its rule. So the head of
// a new rule's word is fetched while its fingerprint is made, the next position's head while this
// one's statements are walked, and the first-statement chains of the words of the next two
// questions while this one is searched (SetAfterNext). These are hints to the cache only: no
// answer, count or bound depends on them.
// With the lean state above, a chain of a million statements costs about 24 MB a thread (12 for
// the path, 10 for the index, 1.5 for the checkpoints) besides the layout, which all threads
// share; a search that then leaves the whole chain behind holds 16 MB of fingerprints instead of
// the path, whose memory it gives back as it unwinds.
//
// Bounds. Some expansions never end (x are x x lets x grow for ever), and an expansion that ends
// can still be too large to walk. A search stops at the first bound it meets, and the question is
// then answered maybe and reported as cut short:
//  - a rewritten rule longer than kMaxExpandedRuleLength: a branch that keeps growing gets there
//    after at most that many levels, so a runaway question costs about a thousand records;
//  - more than kMaxRecordsPerQuestion records;
//  - more than kMaxWorkPerQuestion units of work (positions scanned, records, words hashed or
//    moved). A record of a rule of a thousand words costs a thousand times one of a rule of one
//    word, so the bound that keeps a question cheap is the work, not the records; it is set so
//    that a search of kMaxRecordsPerQuestion records of rules of a few words stays within it, and
//    such a search is therefore decided exactly as the literal expansion decides it.
// Stopping at the first bound, rather than passing over the branch and going on, is what keeps
// the answer honest: the records before that point are exactly those of the expansion, but an
// expansion that has a branch without end never reaches the records after it, so a marker found
// there would be no verdict of the expansion at all. A search that meets no bound gives exactly
// the verdict of Judge(Expand(question)), since neither the path rule nor the skipping of searched
// rules changes which marker comes first.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/ChunkedList.h"
#include "base/LargeBlocks.h"
#include "engine/Explanation.h"
#include "engine/StatementLayout.h"
#include "engine/Rule.h"
#include "engine/RuleLists.h"

namespace mirvak {

// Units of work one question's search may spend: a position scanned, a record, a word of a tail
// hashed, a word of the rule moved or hashed on the way down or up. A search of
// kMaxRecordsPerQuestion records spends about 4 million of them over rules of two words and about
// 8 million over rules of thirteen, so such searches stay within it and are decided exactly as the
// literal expansion decides them; a search of rules of a thousand words that runs into it has
// looked at some tens of thousands of records, and took less time than a search of
// kMaxRecordsPerQuestion records of short rules does.
inline constexpr std::size_t kMaxWorkPerQuestion = 10'000'000;

// The first words whose statements one search looked at, each once, in the order first met. A
// search's answer, records and work are a function of its rule, of the statements that begin
// with these words (in statement order) and of the empty statements; nothing else it reads
// decides anything. So a search need not be done again after an edit that changes no statement
// beginning with one of them and no empty statement. Words are marked with a stamp per search,
// so a word met at every record costs one compare.
class ConsultedWords {
 public:
  // Starts a new search's list, over words below `wordCount`.
  void Begin(std::size_t wordCount) {
    if (stamps_.size() < wordCount) stamps_.resize(wordCount, 0);
    if (++stamp_ == 0) {  // the stamps wrapped: none of the old ones may look current
      std::fill(stamps_.begin(), stamps_.end(), 0);
      stamp_ = 1;
    }
    words_.clear();
  }
  void Note(WordIndex word) {
    std::uint32_t& stamp = stamps_[static_cast<std::size_t>(word)];
    if (stamp != stamp_) {
      stamp = stamp_;
      words_.push_back(word);
    }
  }
  std::span<const WordIndex> Words() const { return words_; }

 private:
  std::vector<std::uint32_t> stamps_;
  std::uint32_t stamp_ = 0;
  std::vector<WordIndex> words_;
};

class VerdictSearch {
 public:
  // A search with its own layout of `facts`. A record bound above kMaxRecordsPerQuestion counts
  // as that bound.
  VerdictSearch(const StatementList& facts, std::int32_t wordCount,
                  std::size_t maxRecords = kMaxRecordsPerQuestion,
                  std::size_t maxWork = kMaxWorkPerQuestion);
  // A search over a layout that outlives it and that other searches may read at the same time.
  explicit VerdictSearch(const StatementLayout& layout,
                           std::size_t maxRecords = kMaxRecordsPerQuestion,
                           std::size_t maxWork = kMaxWorkPerQuestion);

  // Once `*cancel` is set, a search under way ends soon with an answer that means nothing; the
  // caller looks at the flag and drops it.
  void SetCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }

  // When set, each Search also fills `*explanation` with the path it followed to its verdict (or
  // to where it was cut short); How is left for CompleteExplanation.
  // Looked at once per question and at the verdict, never per record.
  void SetExplanation(Explanation* explanation) { explanation_ = explanation; }

  // When set, each Search also notes in `*consulted` the first words it looked statements up
  // for; the caller calls Begin before each Search.
  void SetConsulted(ConsultedWords* consulted) { consulted_ = consulted; }

  QuestionAnswer Search(const Rule& question);

  // The words of the question to be searched after the next Search, when the caller knows them.
  // While the next two Searches run, the heads of these words and of the words that their first
  // statements lead to are brought into the cache a step every other record, so that the question
  // starts on lines already fetched even after a question of a few records. A hint only: it
  // changes no answer and no count.
  void SetAfterNext(std::span<const WordIndex> words);

  // Records looked at by the last Search.
  std::size_t RecordsSeen() const { return records_; }
  // Units of work spent by the last Search.
  std::size_t WorkSpent() const { return work_; }

 private:
  // A value of each of the two polynomial hashes.
  struct HashPair {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
  };
  struct Fingerprint {
    std::uint64_t low;
    std::uint64_t high;
    bool operator==(const Fingerprint&) const = default;
  };
  // One rule on the path, 12 bytes, since a chain of statements puts a million of them on it. Its
  // cursor into the empty statements is in `nextEmpty_`, which a document without empty
  // statements (nearly every one) leaves empty.
  // Its words are in rule_ while it is at the top. It was made by rewriting the word
  // `replacedWord` of its parent, at the parent's position, with the statement that the parent's
  // cursors returned last (MadeBy): the parent stands still while a child is above it, so
  // neither the place nor the statement needs a field of its own. Undoing that edit gives the
  // parent back.
  //
  // The position and the rule's slot in the index share a word (Position, SlotOf): a rule above
  // the question has at most kMaxExpandedRuleLength words, so its position takes kPositionBits,
  // and the index never has more than 2^22 slots. The question's frame is never left for a
  // searched rule, so it needs no slot, and its position, which a long question can take past
  // those bits, takes the whole word.
  struct Frame {
    std::uint32_t place;
    std::uint32_t nextStarting;  // cursor into the statements that begin with the word
    WordIndex replacedWord;         // unused in the question's own frame
  };
  static_assert(sizeof(Frame) == 12);
  static constexpr std::uint32_t kPositionBits = 10;
  static constexpr std::uint32_t kPositionMask = (std::uint32_t{1} << kPositionBits) - 1;
  static_assert(kMaxExpandedRuleLength <= std::size_t{1} << kPositionBits);
  // The index grows past four fifths full; with a rule a record, and the question, it never needs
  // more slots than the bits above the position can number.
  static_assert((kMaxRecordsPerQuestion + 2) * 5 <= (std::size_t{1} << (32 - kPositionBits)) * 4);
  // `question` says that the frame is the question's.
  static std::uint32_t Position(const Frame& frame, bool question) {
    return question ? frame.place : frame.place & kPositionMask;
  }
  static void SetPosition(Frame& frame, bool question, std::uint32_t position) {
    frame.place = question ? position : (frame.place & ~kPositionMask) | position;
  }
  static std::uint32_t SlotOf(const Frame& frame) { return frame.place >> kPositionBits; }
  static void SetSlot(Frame& frame, std::uint32_t slot) {
    frame.place = (frame.place & kPositionMask) | slot << kPositionBits;
  }
  static Frame FrameAbove(std::uint32_t slot, WordIndex replacedWord) {
    return Frame{slot << kPositionBits, 0, replacedWord};
  }
  std::uint32_t PositionAt(std::size_t depth) const { return Position(frames_[depth], depth == 0); }
  // The rules that are on the path or were searched completely: either way they are not expanded
  // again. An open-addressing index over them keeps one byte per slot, a tag from the fingerprint
  // (0 for an empty slot), and, in a second array, where the rule's fingerprint is to be had: a
  // searched rule's place in `completed_`, or kOnPath with the depth of a rule on the path. A
  // probe reads the tags, which are small enough to stay in the cache, and looks at the entry
  // only when its tag agrees (about one slot in 255 that is not the one), and at a fingerprint
  // only when the entry's check bits agree too.
  //
  // A rule on the path keeps no fingerprint of its own: a deep search is mostly path (a chain of
  // a million statements puts every rule it meets on it), so the path's fingerprints would cost
  // as much as its frames. Its hash follows from the nearest checkpoint below it, one term a
  // rewrite: the question, every rule made by a tail other than one word, and every
  // kCheckpointEvery-th rule keep theirs. When a rule is searched completely its fingerprint
  // moves to `completed_` and its slot is pointed there.
  // An index entry: kOnPath, ten more bits of the hash than the tag holds (so that a rule on the
  // path, whose fingerprint takes some work to make, is compared about once in 260,000 probes of
  // other rules), and the depth or the place in `completed_`.
  static constexpr std::uint32_t kOnPath = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kPlaceMask = (std::uint32_t{1} << 21) - 1;
  static constexpr std::uint32_t kCheckMask = ~kOnPath & ~kPlaceMask;
  static_assert(kCheckMask == std::uint32_t{0x3FF} << 21);
  // The tag takes the top bits of a slot hash (never 0, which marks an empty slot), the slot the
  // low ones, so the two are independent.
  static std::uint8_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint8_t>(std::max<std::uint64_t>(hash >> 56, 1));
  }
  static std::uint32_t CheckOf(std::uint64_t hash) {
    // Bits 46 to 55: below the tag's, far above the slot's.
    return (static_cast<std::uint32_t>(hash >> 46) & 0x3FF) << 21;
  }
  static constexpr std::uint32_t kCheckpointEvery = 16;
  struct Checkpoint {
    HashPair hash;
    std::uint64_t depth;
  };

  using Match = StatementLayout::Match;

  // The table and the powers of the bases, as every new search starts.
  void Prepare();
  // The next statement that matches at the frame's position, or nullptr; `nextEmpty` is the
  // frame's cursor into the empty statements.
  const Match* NextMatch(Frame& frame, std::uint32_t& nextEmpty, WordIndex word) const;
  // The cursor into the empty statements of the frame at `depth`.
  std::uint32_t NextEmptyAt(std::size_t depth) const;
  // The statement that made the rule above the frame at `parentDepth`, whose position held
  // `replacedWord`.
  const Match& MadeBy(std::size_t parentDepth, WordIndex replacedWord) const;
  // Adds the fingerprint of a rule about to be put on the path at `depth` to the table and
  // returns its slot; kNotNew when it was there already.
  static constexpr std::uint32_t kNotNew = static_cast<std::uint32_t>(-1);
  std::uint32_t InsertIfNew(const Fingerprint& fingerprint, std::uint32_t depth);
  // The fingerprint that an index entry stands for.
  Fingerprint FingerprintAt(std::uint32_t entry) const;
  // The hashes of the rule on the path at `depth`.
  HashPair PathHash(std::size_t depth) const;
  // The hashes of the rule that the frame at `parentDepth`, whose hashes are given, made by
  // rewriting its word `replacedWord` into a tail of one word.
  HashPair StepHash(const HashPair& parentHash, std::size_t parentDepth, WordIndex replacedWord) const;
  // The rule at the top of the path, at `depth`, was searched completely: its fingerprint moves
  // from the path to `completed_`.
  void Complete(const Frame& top, std::uint32_t depth);
  // Doubles the index and puts every rule of the path and of `completed_` into it again.
  void Grow();
  // Empties the table for a new question; gives a large index back.
  void ClearTable();
  // The steps from the question down to the rule at the top of the path, into `explanation`.
  void ReadPath(Explanation& explanation) const;

  // Powers of the bases up to `exponent` at least.
  void EnsurePowers(std::size_t exponent);
  // The hashes of `count` words.
  HashPair HashOf(const WordIndex* words, std::size_t count) const;
  // `hash` with the coefficient of the word at `position` changed by `change`.
  HashPair WithTermChanged(const HashPair& hash, std::size_t position, std::uint64_t change) const;
  // The hashes of the rule made by rewriting the word at `position` of the top rule into `tail`.
  HashPair RewrittenHash(std::size_t position, const WordIndex* tail, std::size_t tailLength) const;
  // `hash` with the part `removed` at `position` replaced by `added`, the words after it moved by
  // `shift` (B to the power of the change of length); `prefix` is the hash of the words before.
  HashPair WithPartReplaced(const HashPair& hash, const HashPair& prefix, std::size_t position,
                            const HashPair& removed, const HashPair& added,
                            const HashPair& shift) const;
  static Fingerprint FingerprintOf(const HashPair& hash);
  // Where a fingerprint's probe starts in the table, before masking.
  static std::uint64_t SlotOf(const Fingerprint& fingerprint);
  // Spends `units` of work; false once the work bound is passed. Looks at the cancel flag now
  // and then, so that a stop takes effect within milliseconds.
  bool Spend(std::size_t units);

  std::size_t maxRecords_;
  std::size_t maxWork_;
  const std::atomic<bool>* cancel_ = nullptr;
  Explanation* explanation_ = nullptr;
  ConsultedWords* consulted_ = nullptr;
  std::unique_ptr<StatementLayout> ownLayout_;  // when the search made its own
  const StatementLayout* layout_;

  // The two bases and their powers; inversePowers_ only as far as the longest tail needs.
  HashPair base_;
  std::vector<HashPair> powers_;
  std::vector<HashPair> inversePowers_;

  // Per question: the rule at the top of the path with its hashes, and the hashes of its words
  // before the top frame's position; the frames of the path, and the table of rules that are on
  // the path or were searched completely. The index starts small and grows with the question
  // that needs it; a small one is kept for the next question and emptied with one fill, a large
  // one is given back, so the table is sized per question and a short search after a long one
  // costs little. The chunks of the two lists are kept for the next question.
  std::vector<WordIndex> rule_;
  HashPair topHash_;
  // The hashes of the first prefixLength_ words of the top rule, at most its position: made up to
  // the position only when a statement of a tail other than one word needs them.
  HashPair topPrefix_;
  std::size_t prefixLength_ = 0;
  ChunkedList<Frame> frames_;
  ChunkedList<std::uint32_t> nextEmpty_;  // parallel to frames_ when there are empty statements
  ChunkedList<Fingerprint> completed_;
  ChunkedList<Checkpoint> checkpoints_;  // by depth, the question's first
  LargeVector<std::uint8_t> tags_;
  LargeVector<std::uint32_t> entries_;
  // The words whose first-statement chains are being fetched for the next two questions, a pair
  // of chains for each, and the steps left in each chain and in all.
  static constexpr std::size_t kWarmChains = 4;
  WordIndex warm_[kWarmChains] = {-1, -1, -1, -1};
  std::uint32_t warmLeft_[kWarmChains] = {0, 0, 0, 0};
  std::uint32_t warmSteps_ = 0;
  std::size_t warmTurn_ = 0;  // the chain whose step is next, or the next after it with steps left
  std::size_t warmNewest_ = 0;  // the pair set last: chains 2 * warmNewest_ and the one after
  // One step of one chain.
  void Warm();

  // The rules a deep search is about to make, guessed ahead so that their index slots are in the
  // cache when they are looked up. A search that goes down a chain rewrites, in each new rule,
  // the first word that begins a statement by the first statement that begins with it; the guess
  // follows that chain kLookAhead rules ahead of the search, from the rule at the top, and
  // fetches the tag and the entry of each guessed rule's slot. The ring `guessed_` holds the
  // hashes of the rules guessed, the next one to be made first. A hint only: it changes no answer
  // and no count, and a wrong guess costs a few fetches.
  static constexpr std::size_t kLookAhead = 8;
  HashPair guessed_[kLookAhead];
  std::size_t guessedFirst_ = 0;  // where the oldest guess is in the ring
  std::size_t guessedCount_ = 0;
  // The guesses follow the first word that begins a statement, if one of the first few does.
  static constexpr std::size_t kGuessedPositions = 4;
  std::size_t guessPosition_ = 0;  // where the chain followed stands in the rule
  WordIndex guessWord_ = -1;  // the word there in the last rule guessed; -1 once the chain ends
  HashPair guessHash_;     // that rule's hashes
  // Called with each new rule at the top of the path: keeps the guesses if they foresaw it, else
  // starts them again from it, and guesses on to kLookAhead rules ahead.
  void LookAhead();
  std::size_t records_ = 0;
  std::size_t work_ = 0;
  std::size_t nextCancelLook_ = 0;
  bool cancelled_ = false;
};

}  // namespace mirvak

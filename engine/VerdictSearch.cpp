#include "engine/VerdictSearch.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <string_view>

#include "base/KeyedHash.h"

namespace mirvak {

namespace {

// Arithmetic modulo the Mersenne prime 2^61 - 1: a product of two residues fits in 122 bits and
// folds back with a shift and an add.
constexpr std::uint64_t kModulus = (std::uint64_t{1} << 61) - 1;
__extension__ typedef unsigned __int128 WideProduct;

std::uint64_t AddMod(std::uint64_t x, std::uint64_t y) {
  const std::uint64_t sum = x + y;
  return sum >= kModulus ? sum - kModulus : sum;
}

std::uint64_t SubMod(std::uint64_t x, std::uint64_t y) { return x >= y ? x - y : x + kModulus - y; }

std::uint64_t MulMod(std::uint64_t x, std::uint64_t y) {
  const WideProduct product = static_cast<WideProduct>(x) * y;
  const std::uint64_t folded =
      (static_cast<std::uint64_t>(product) & kModulus) + static_cast<std::uint64_t>(product >> 61);
  return folded >= kModulus ? folded - kModulus : folded;
}

std::uint64_t PowMod(std::uint64_t base, std::uint64_t exponent) {
  std::uint64_t result = 1;
  while (exponent != 0) {
    if ((exponent & 1) != 0) result = MulMod(result, base);
    base = MulMod(base, base);
    exponent >>= 1;
  }
  return result;
}

// A base drawn from the process's key, far from 0 and 1.
std::uint64_t DrawBase(std::string_view purpose) {
  constexpr std::uint64_t kMargin = std::uint64_t{1} << 32;
  return kMargin + SipHash13(ProcessHashKey(), purpose) % (kModulus - 2 * kMargin);
}

// The coefficient of a word: never zero, so that rules of different lengths never share a
// polynomial.
std::uint64_t Coefficient(WordIndex word) { return static_cast<std::uint64_t>(word) + 1; }

// Most questions touch a few rules; the index grows for the one that reaches many. An index of at
// most kKeptSlots is always kept for the next question: emptying it costs some microseconds.
constexpr std::size_t kInitialSlots = 1024;
constexpr std::size_t kKeptSlots = 65536;
// An index smaller than this stays in the cache by itself, and the search that fills it is too
// short for guessing ahead to pay for its own work; a search long enough to grow the index past
// it is mostly a deep one.
constexpr std::size_t kLookAheadSlots = std::size_t{1} << 18;
// How many rules below the one it leaves an unwinding path fetches the slot of.
constexpr std::size_t kUnwindAhead = 8;

// Whether two runs of `count` words are the same. The runs compared are a tail and a part of the
// rule, most often of one word, where a loop is quicker than a call to memcmp.
bool SameWords(const WordIndex* x, const WordIndex* y, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

}  // namespace

VerdictSearch::VerdictSearch(const StatementList& facts, std::int32_t wordCount,
                                 std::size_t maxRecords, std::size_t maxWork)
    : maxRecords_(maxRecords),
      maxWork_(maxWork),
      ownLayout_(std::make_unique<StatementLayout>(facts, wordCount)),
      layout_(ownLayout_.get()) {
  Prepare();
}

VerdictSearch::VerdictSearch(const StatementLayout& layout, std::size_t maxRecords,
                                 std::size_t maxWork)
    : maxRecords_(maxRecords), maxWork_(maxWork), layout_(&layout) {
  Prepare();
}

void VerdictSearch::Prepare() {
  // A search makes at most one rule per record, and the question's, so every depth and every
  // place in `completed_` fits in an index entry.
  maxRecords_ = std::min(maxRecords_, kMaxRecordsPerQuestion);
  static_assert(kMaxRecordsPerQuestion + 1 <= kPlaceMask);
  tags_.assign(kInitialSlots, 0);
  entries_.assign(kInitialSlots, 0);

  base_ = HashPair{DrawBase("verdict search base a"), DrawBase("verdict search base b")};
  const std::size_t longestTail = layout_->LongestTail;
  EnsurePowers(std::max(kMaxExpandedRuleLength, longestTail) + 1);
  // B^-(m-1) for every tail length m, which is B^1 for the empty tail.
  const HashPair inverse{PowMod(base_.a, kModulus - 2), PowMod(base_.b, kModulus - 2)};
  inversePowers_.assign(std::max<std::size_t>(longestTail, 2), HashPair{1, 1});
  for (std::size_t i = 1; i < inversePowers_.size(); ++i) {
    inversePowers_[i] = HashPair{MulMod(inversePowers_[i - 1].a, inverse.a),
                                 MulMod(inversePowers_[i - 1].b, inverse.b)};
  }
}

void VerdictSearch::EnsurePowers(std::size_t exponent) {
  if (powers_.empty()) powers_.push_back(HashPair{1, 1});
  while (powers_.size() <= exponent) {
    const HashPair& last = powers_.back();
    powers_.push_back(HashPair{MulMod(last.a, base_.a), MulMod(last.b, base_.b)});
  }
}

// Every rewrite of one word into one word, and every word added to a prefix, changes one term of
// each sum: B^position times the change of the coefficient there.
inline VerdictSearch::HashPair VerdictSearch::WithTermChanged(const HashPair& hash,
                                                                  std::size_t position,
                                                                  std::uint64_t change) const {
  const HashPair& power = powers_[position];
  return HashPair{AddMod(hash.a, MulMod(power.a, change)), AddMod(hash.b, MulMod(power.b, change))};
}

VerdictSearch::HashPair VerdictSearch::HashOf(const WordIndex* words, std::size_t count) const {
  if (count == 1) return HashPair{Coefficient(words[0]), Coefficient(words[0])};  // the most common
  HashPair hash;
  for (std::size_t i = count; i-- > 0;) {
    hash.a = AddMod(MulMod(hash.a, base_.a), Coefficient(words[i]));
    hash.b = AddMod(MulMod(hash.b, base_.b), Coefficient(words[i]));
  }
  return hash;
}

// With H(R) = sum of coefficient(R[i]) * B^i: the words before the position keep their powers,
// the tail's words take the powers from B^position on, and the words after the position move by
// the tail's length less one, which multiplies their part of the sum by B^(m-1).
// A tail of one word (the common case) moves nothing: the sum changes only by the replaced term,
// B^position * (coefficient(tail) - coefficient(word)), which saves four of six products.
VerdictSearch::HashPair VerdictSearch::RewrittenHash(std::size_t position, const WordIndex* tail,
                                                         std::size_t tailLength) const {
  if (tailLength == 1) {
    return WithTermChanged(topHash_, position,
                           SubMod(Coefficient(tail[0]), Coefficient(rule_[position])));
  }
  const std::uint64_t word = Coefficient(rule_[position]);
  return WithPartReplaced(topHash_, topPrefix_, position, HashPair{word, word},
                          HashOf(tail, tailLength),
                          tailLength >= 1 ? powers_[tailLength - 1] : inversePowers_[1]);
}

// H = prefix + B^position * part + (what follows the part), so the part is taken out, the rest
// after it shifted, and the new part put in: prefix + B^position * added
// + shift * (H - prefix - B^position * removed). The rewrite down the path and its undoing on the
// way up are both this, with the two parts swapped and the shift inverted.
VerdictSearch::HashPair VerdictSearch::WithPartReplaced(
    const HashPair& hash, const HashPair& prefix, std::size_t position, const HashPair& removed,
    const HashPair& added, const HashPair& shift) const {
  const HashPair& power = powers_[position];
  const auto replaced = [](std::uint64_t hash, std::uint64_t prefix, std::uint64_t power,
                           std::uint64_t removed, std::uint64_t added, std::uint64_t shift) {
    return AddMod(AddMod(prefix, MulMod(power, added)),
                  MulMod(shift, SubMod(SubMod(hash, prefix), MulMod(power, removed))));
  };
  return HashPair{replaced(hash.a, prefix.a, power.a, removed.a, added.a, shift.a),
                  replaced(hash.b, prefix.b, power.b, removed.b, added.b, shift.b)};
}

// A polynomial hash is far from uniform in its low bits: the rules (c0 w), (c1 w), (c2 w), ... of
// consecutive word indices have consecutive hashes and would fill one run of the table, which
// linear probing then walks end to end. Mixing both halves spreads them.
std::uint64_t VerdictSearch::SlotOf(const Fingerprint& fingerprint) {
  std::uint64_t h = fingerprint.low ^ (fingerprint.high * 0x9E3779B97F4A7C15ull);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

VerdictSearch::Fingerprint VerdictSearch::FingerprintOf(const HashPair& hash) {
  return Fingerprint{hash.a | (std::uint64_t{1} << 63), hash.b};  // never all zero
}

bool VerdictSearch::Spend(std::size_t units) {
  work_ += units;
  if (work_ >= nextCancelLook_) {
    // About a millisecond of work between two looks.
    nextCancelLook_ = work_ + 65536;
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) cancelled_ = true;
  }
  return !cancelled_ && work_ <= maxWork_;
}

const VerdictSearch::Match* VerdictSearch::NextMatch(Frame& frame, std::uint32_t& nextEmpty,
                                                         WordIndex word) const {
  const Match* starting = layout_->Starting(word, frame.nextStarting);
  const Match* empty = nextEmpty < layout_->Empty.size() ? &layout_->Empty[nextEmpty] : nullptr;
  if (starting != nullptr && (empty == nullptr || starting->statement < empty->statement)) {
    ++frame.nextStarting;
    return starting;
  }
  if (empty != nullptr) ++nextEmpty;
  return empty;
}

std::uint32_t VerdictSearch::NextEmptyAt(std::size_t depth) const {
  return layout_->Empty.empty() ? 0 : nextEmpty_[depth];
}

// NextMatch hands out the two lists merged in statement order and moves a cursor past each entry
// it returns, so of the two entries just behind the cursors the later statement is the last one
// returned.
const VerdictSearch::Match& VerdictSearch::MadeBy(std::size_t parentDepth,
                                                      WordIndex replacedWord) const {
  const Frame& parent = frames_[parentDepth];
  const std::uint32_t nextEmpty = NextEmptyAt(parentDepth);
  const Match* starting =
      parent.nextStarting > 0 ? layout_->Starting(replacedWord, parent.nextStarting - 1) : nullptr;
  const Match* empty = nextEmpty > 0 ? &layout_->Empty[nextEmpty - 1] : nullptr;
  assert(starting != nullptr || empty != nullptr);
  if (starting != nullptr && (empty == nullptr || starting->statement > empty->statement)) {
    return *starting;
  }
  return *empty;
}

std::uint32_t VerdictSearch::InsertIfNew(const Fingerprint& fingerprint, std::uint32_t depth) {
  // Linear probing stays short up to four fifths full, with fingerprints that are random.
  if ((frames_.size() + completed_.size() + 1) * 5 > tags_.size() * 4) Grow();
  const std::uint64_t hash = SlotOf(fingerprint);
  const std::uint8_t tag = TagOf(hash);
  const std::uint32_t check = CheckOf(hash);
  const std::size_t mask = tags_.size() - 1;
  std::size_t i = hash & mask;
  for (; tags_[i] != 0; i = (i + 1) & mask) {
    if (tags_[i] == tag && (entries_[i] & kCheckMask) == check &&
        FingerprintAt(entries_[i]) == fingerprint) {
      return kNotNew;
    }
  }
  tags_[i] = tag;
  entries_[i] = kOnPath | check | depth;
  return static_cast<std::uint32_t>(i);
}

VerdictSearch::Fingerprint VerdictSearch::FingerprintAt(std::uint32_t entry) const {
  const std::uint32_t place = entry & kPlaceMask;
  if ((entry & kOnPath) == 0) return completed_[place];
  return FingerprintOf(PathHash(place));
}

// A rule on the path is its checkpoint's rule rewritten one word at a time, one term of the hash
// each, as in RewrittenHash: the parent of each stands still at the place of the rewrite, and
// the word it replaced is in the child's frame.
VerdictSearch::HashPair VerdictSearch::PathHash(std::size_t depth) const {
  std::size_t low = 0;
  std::size_t high = checkpoints_.size();
  while (high - low > 1) {  // the last checkpoint at `depth` or below
    const std::size_t middle = low + (high - low) / 2;
    (checkpoints_[middle].depth <= depth ? low : high) = middle;
  }
  const Checkpoint& checkpoint = checkpoints_[low];
  assert(checkpoint.depth <= depth);
  HashPair hash = checkpoint.hash;
  for (std::size_t k = checkpoint.depth + 1; k <= depth; ++k) {
    hash = StepHash(hash, k - 1, frames_[k].replacedWord);
  }
  return hash;
}

VerdictSearch::HashPair VerdictSearch::StepHash(const HashPair& parentHash,
                                                    std::size_t parentDepth,
                                                    WordIndex replacedWord) const {
  const Match& made = MadeBy(parentDepth, replacedWord);
  assert(made.tailLength == 1);
  return WithTermChanged(parentHash, PositionAt(parentDepth),
                         SubMod(Coefficient(made.tail), Coefficient(replacedWord)));
}

inline void VerdictSearch::Complete(const Frame& top, std::uint32_t depth) {
  const std::uint32_t slot = SlotOf(top);
  assert(tags_[slot] != 0 && (entries_[slot] & ~kCheckMask) == (kOnPath | depth));
  entries_[slot] = (entries_[slot] & kCheckMask) | static_cast<std::uint32_t>(completed_.size());
  completed_.push_back(FingerprintOf(topHash_));
  if (checkpoints_.back().depth == depth) checkpoints_.pop_back();
}

// The old index goes before the new one is made: the fingerprints themselves are in `completed_`
// and follow from the path, so growing never holds two indexes at once.
void VerdictSearch::Grow() {
  const std::size_t size = tags_.size() * 2;
  tags_ = {};
  entries_ = {};
  tags_.assign(size, 0);
  entries_.resize(size);
  const std::size_t mask = size - 1;
  const auto place = [&](const Fingerprint& fingerprint, std::uint32_t entry) {
    const std::uint64_t hash = SlotOf(fingerprint);
    std::size_t i = hash & mask;
    while (tags_[i] != 0) i = (i + 1) & mask;
    tags_[i] = TagOf(hash);
    entries_[i] = CheckOf(hash) | entry;
    return static_cast<std::uint32_t>(i);
  };
  for (std::size_t e = 0; e < completed_.size(); ++e) {
    place(completed_[e], static_cast<std::uint32_t>(e));
  }
  // The path's hashes, from the question up, each from its checkpoint or its parent.
  HashPair hash;
  std::size_t next = 0;
  for (std::size_t k = 0; k < frames_.size(); ++k) {
    if (next < checkpoints_.size() && checkpoints_[next].depth == k) {
      hash = checkpoints_[next++].hash;
    } else {
      hash = StepHash(hash, k - 1, frames_[k].replacedWord);
    }
    const std::uint32_t slot = place(FingerprintOf(hash), kOnPath | static_cast<std::uint32_t>(k));
    if (k != 0) SetSlot(frames_[k], slot);
  }
}

void VerdictSearch::ClearTable() {
  // Emptying costs about a nanosecond a slot. An index that the last question filled at least an
  // eighth of is emptied, which costs less than filling it did, and is ready for a question as
  // long; a large one that it hardly used is given back, so that a run of short questions after
  // a long one pays for one emptying at most.
  if (tags_.size() > kKeptSlots && (frames_.size() + completed_.size()) * 8 < tags_.size()) {
    tags_ = {};
    entries_ = {};
    tags_.assign(kInitialSlots, 0);
    entries_.assign(kInitialSlots, 0);
  } else {
    std::fill(tags_.begin(), tags_.end(), std::uint8_t{0});
  }
  // The lists keep their first chunks for the next question; a long one's slabs go back, so that
  // a thread that goes on to short questions holds no more than they need while another thread
  // searches deep.
  frames_.clear();
  nextEmpty_.clear();
  completed_.clear();
  checkpoints_.clear();
  frames_.Shrink(0);
  nextEmpty_.Shrink(0);
  completed_.Shrink(0);
  checkpoints_.Shrink(0);
}

void VerdictSearch::ReadPath(Explanation& explanation) const {
  explanation.Steps.clear();
  explanation.Steps.reserve(frames_.size());
  for (std::size_t k = 1; k < frames_.size(); ++k) {
    const WordIndex replaced = frames_[k].replacedWord;
    explanation.Steps.push_back(
        ExplanationStep{MadeBy(k - 1, replaced).statement, PositionAt(k - 1), replaced});
  }
}

void VerdictSearch::SetAfterNext(std::span<const WordIndex> words) {
  // A question's lower classes are the lines least likely to be cached; their chains reach the
  // classes near the top, which many questions share, within a dozen steps or so.
  constexpr std::uint32_t kStepsPerChain = 16;
  // The new pair takes the place of the question about to be searched, whose own search now walks
  // its chains. The other pair's lines have had a question's time to arrive; the new pair's have
  // not, so the other pair steps first.
  warmNewest_ ^= 1;
  warmTurn_ = 2 * (warmNewest_ ^ 1);
  for (std::size_t k = 0; k < 2; ++k) {
    const std::size_t chain = 2 * warmNewest_ + k;
    warmSteps_ -= warmLeft_[chain];
    warm_[chain] = k < words.size() ? words[k] : -1;
    warmLeft_[chain] = 0;
    if (warm_[chain] >= 0) {
      layout_->Prefetch(warm_[chain]);
      warmLeft_[chain] = kStepsPerChain;
      warmSteps_ += kStepsPerChain;
    }
  }
}

// The chains take turns, so each line has a few records' time to arrive before it is read. Called
// only while some chain has steps left.
void VerdictSearch::Warm() {
  std::size_t chain = warmTurn_;
  while (warmLeft_[chain] == 0) chain = (chain + 1) % kWarmChains;
  warmTurn_ = (chain + 1) % kWarmChains;
  --warmLeft_[chain];
  --warmSteps_;
  WordIndex& word = warm_[chain];
  const Match& first = layout_->Heads[static_cast<std::size_t>(word)].first;
  if (first.statement == StatementLayout::kNoStatement || first.tailLength != 1) {
    warmSteps_ -= warmLeft_[chain];
    warmLeft_[chain] = 0;
    word = -1;
    return;
  }
  word = first.tail;
  layout_->Prefetch(word);
}

void VerdictSearch::LookAhead() {
  const StatementLayout& layout = *layout_;
  if (guessedCount_ != 0 && guessed_[guessedFirst_].a == topHash_.a &&
      guessed_[guessedFirst_].b == topHash_.b) {
    guessedFirst_ = (guessedFirst_ + 1) % kLookAhead;
    --guessedCount_;
  } else {
    // The first record of a new rule rewrites the first word that begins a statement, by the
    // first statement in statement order that matches there: the word's first, unless an empty
    // statement comes before (empty statements match at every position, so then at position 0).
    // The words before it begin none, and stay so down the chain, which changes only this one.
    guessedCount_ = 0;
    guessWord_ = -1;
    const std::size_t positions = std::min<std::size_t>(rule_.size(), kGuessedPositions);
    for (std::size_t p = 0; p < positions; ++p) {
      const Match& first = layout.Heads[static_cast<std::size_t>(rule_[p])].first;
      if (first.statement == StatementLayout::kNoStatement && layout.Empty.empty()) continue;
      guessWord_ = rule_[p];
      guessPosition_ = p;
      guessHash_ = topHash_;
      break;
    }
  }
  const std::int32_t firstEmpty =
      layout.Empty.empty() ? std::numeric_limits<std::int32_t>::max() : layout.Empty[0].statement;
  const std::size_t mask = tags_.size() - 1;
  while (guessedCount_ < kLookAhead && guessWord_ >= 0) {
    const Match& first = layout.Heads[static_cast<std::size_t>(guessWord_)].first;
    if (first.statement == StatementLayout::kNoStatement || first.statement > firstEmpty ||
        first.tailLength != 1) {
      guessWord_ = -1;
      break;
    }
    // The one term changes, as in RewrittenHash.
    const std::uint64_t change = SubMod(Coefficient(first.tail), Coefficient(guessWord_));
    guessHash_ = WithTermChanged(guessHash_, guessPosition_, change);
    guessWord_ = first.tail;
    layout.Prefetch(guessWord_);
    const std::size_t slot = SlotOf(FingerprintOf(guessHash_)) & mask;
    __builtin_prefetch(&tags_[slot]);
    __builtin_prefetch(&entries_[slot], 1);
    guessed_[(guessedFirst_ + guessedCount_) % kLookAhead] = guessHash_;
    ++guessedCount_;
  }
}

QuestionAnswer VerdictSearch::Search(const Rule& question) {
  QuestionAnswer answer;
  records_ = 0;
  work_ = 0;
  nextCancelLook_ = 0;
  cancelled_ = false;
  ClearTable();
  Explanation* const explanation = explanation_;
  if (explanation != nullptr) {
    *explanation = Explanation{};
    explanation->Rule = question.Items;
  }
  if (question.Items.empty()) return answer;

  rule_ = question.Items;
  EnsurePowers(rule_.size());
  topHash_ = HashOf(rule_.data(), rule_.size());
  topPrefix_ = HashPair{};
  prefixLength_ = 0;
  const bool hasEmpties = !layout_->Empty.empty();
  InsertIfNew(FingerprintOf(topHash_), 0);
  frames_.push_back(Frame{0, 0, 0});
  if (hasEmpties) nextEmpty_.push_back(0);
  checkpoints_.push_back(Checkpoint{topHash_, 0});
  if (rule_.size() > 1) layout_->Prefetch(rule_[1]);
  guessedCount_ = 0;
  bool boundMet = !Spend(rule_.size());

  while (!frames_.empty() && !boundMet) {
    Frame& frame = frames_.back();
    const bool atQuestion = frames_.size() == 1;
    const WordIndex* rule = rule_.data();
    const std::size_t n = rule_.size();
    const std::size_t p = Position(frame, atQuestion);
    if (consulted_ != nullptr) consulted_->Note(rule[p]);
    // Nearly every document has no empty statement, and its statements at a position are the
    // ones that begin with the word there.
    const Match* match;
    if (hasEmpties) {
      match = NextMatch(frame, nextEmpty_.back(), rule[p]);
    } else {
      match = layout_->Starting(rule[p], frame.nextStarting);
      if (match != nullptr) ++frame.nextStarting;
    }
    if (match == nullptr) {
      if (p + 1 < n) {
        SetPosition(frame, atQuestion, static_cast<std::uint32_t>(p + 1));
        frame.nextStarting = 0;
        if (hasEmpties) nextEmpty_.back() = 0;
        // The head of the word after next is fetched while this one's statements are walked.
        if (p + 2 < n) layout_->Prefetch(rule[p + 2]);
        boundMet = !Spend(1);
        continue;
      }
      // Searched completely without a marker. The rule stays in the table, so later meetings of
      // it are skipped.
      if (atQuestion) {
        frames_.pop_back();
        if (hasEmpties) nextEmpty_.pop_back();
        continue;
      }
      const WordIndex replaced = frame.replacedWord;
      const std::size_t depth = frames_.size() - 1;
      Complete(frame, static_cast<std::uint32_t>(depth));
      // A path that unwinds rule after rule (a chain searched to its end) points the slot of
      // each rule it leaves to `completed_`: the slots of the rules a few steps below, met long
      // ago, are fetched now, so that a large index's misses overlap.
      if (depth > kUnwindAhead && tags_.size() >= kLookAheadSlots) {
        __builtin_prefetch(&entries_[SlotOf(frames_[depth - kUnwindAhead])], 1);
      }
      frames_.pop_back();  // `frame` is gone
      if (hasEmpties) nextEmpty_.pop_back();
      // A path that was long and is short again gives its memory back now and then.
      if ((frames_.size() & ((std::size_t{1} << 16) - 1)) == 0) frames_.Shrink(1);
      // Give the parent its words and hashes back.
      const std::size_t at = PositionAt(frames_.size() - 1);
      const std::size_t tailLength = MadeBy(frames_.size() - 1, replaced).tailLength;
      if (tailLength == 1) {  // the one term changes back, as in RewrittenHash
        const std::uint64_t change = SubMod(Coefficient(replaced), Coefficient(rule_[at]));
        rule_[at] = replaced;
        topHash_ = WithTermChanged(topHash_, at, change);
        // The prefix is made again only if a statement of a longer tail needs it.
        topPrefix_ = HashPair{};
        prefixLength_ = 0;
        boundMet = !Spend(1);
        continue;
      }
      const HashPair tailHash = HashOf(rule_.data() + at, tailLength);
      {
        const auto from = rule_.begin() + static_cast<std::ptrdiff_t>(at);
        rule_.erase(from, from + static_cast<std::ptrdiff_t>(tailLength));
        rule_.insert(rule_.begin() + static_cast<std::ptrdiff_t>(at), replaced);
      }
      // The words before `at` are the same in both rules; undoing RewrittenHash gives the rest.
      const HashPair prefix = HashOf(rule_.data(), at);
      const std::uint64_t word = Coefficient(replaced);
      topHash_ = WithPartReplaced(topHash_, prefix, at, tailHash, HashPair{word, word},
                                  tailLength >= 1 ? inversePowers_[tailLength - 1] : base_);
      topPrefix_ = prefix;
      prefixLength_ = at;
      boundMet = !Spend(at + tailLength + rule_.size());
      continue;
    }

    if (records_ == maxRecords_ || !Spend(1 + match->tailLength)) {
      boundMet = true;
      break;
    }
    ++records_;
    if (warmSteps_ != 0 && (records_ & 1) == 0) Warm();

    const WordIndex* tail = layout_->TailOf(*match);
    const std::size_t tailLength = match->tailLength;
    // The child, if it is new, walks this word's statements soon: its head is fetched while the
    // child's fingerprint is made and looked up.
    if (tailLength != 0) layout_->Prefetch(tail[0]);

    // Markers: at the first position the statement must go on as the rule goes on after its
    // first word; at the last, as the rule stands before its last word. An empty tail always fits.
    if (p == 0 || p == n - 1) {
      const std::size_t remainderLength = n == 1 ? 0 : n - 1;
      if (tailLength == 0 || tailLength == remainderLength) {
        const bool states = p == 0 && SameWords(tail, rule + (n == 1 ? 0 : 1), tailLength);
        if (states || (p == n - 1 && SameWords(tail, rule, tailLength))) {
          answer.Verdict = states ? Verdict::Yes : Verdict::Sometimes;
          if (explanation != nullptr) {
            ReadPath(*explanation);
            explanation->DecidingStatement = match->statement;
            explanation->DecidingPosition = static_cast<std::uint32_t>(p);
          }
          return answer;
        }
      }
    }

    // The rewritten rule: rule[0..p), the tail, rule(p..n).
    const std::size_t childLength = n - 1 + tailLength;
    if (childLength == 0) continue;  // the empty rule expands to nothing
    if (childLength > kMaxExpandedRuleLength) {
      boundMet = true;
      answer.CutBy = SearchBound::RuleLength;
      if (explanation != nullptr) {  // the path ends at the rule too long to expand
        ReadPath(*explanation);
        explanation->Steps.push_back(
            ExplanationStep{match->statement, static_cast<std::uint32_t>(p), rule[p]});
        explanation->CutShortBy = SearchBound::RuleLength;
      }
      break;
    }
    // A tail of other than one word moves the words after `p`, so its hash needs the hashes of
    // the words before `p`, made only now: a scan of a long rule whose positions make no such
    // record (most of them, in a search over long rules) never pays for them.
    if (tailLength != 1 && prefixLength_ < p) {
      const std::size_t hashed = p - prefixLength_;
      for (; prefixLength_ < p; ++prefixLength_) {
        topPrefix_ = WithTermChanged(topPrefix_, prefixLength_, Coefficient(rule[prefixLength_]));
      }
      if (!Spend(hashed)) {
        boundMet = true;
        break;
      }
    }
    const HashPair childHash = RewrittenHash(p, tail, tailLength);
    const Fingerprint childPrint = FingerprintOf(childHash);
    const auto depth = static_cast<std::uint32_t>(frames_.size());
    const std::uint32_t slot = InsertIfNew(childPrint, depth);
    if (slot == kNotNew) continue;  // on the path, or searched already

    const WordIndex replaced = rule[p];
    if (tailLength == 1) {  // a word rewritten into one word, as a hierarchy does
      rule_[p] = tail[0];
    } else {
      rule_.erase(rule_.begin() + static_cast<std::ptrdiff_t>(p));
      rule_.insert(rule_.begin() + static_cast<std::ptrdiff_t>(p), tail, tail + tailLength);
      if (!Spend(childLength)) boundMet = true;
    }
    topHash_ = childHash;
    topPrefix_ = HashPair{};
    prefixLength_ = 0;
    frames_.push_back(FrameAbove(slot, replaced));
    if (hasEmpties) nextEmpty_.push_back(0);
    // A rule made by a tail of one word has its hash from its parent's; every other one, and
    // every kCheckpointEvery-th, keeps its own, so no hash is more than that many steps away.
    if (tailLength != 1 || depth % kCheckpointEvery == 0) {
      checkpoints_.push_back(Checkpoint{childHash, depth});
    }
    if (rule_.size() > 1) layout_->Prefetch(rule_[1]);
    if (tags_.size() >= kLookAheadSlots) LookAhead();
  }

  answer.CutShort = boundMet;
  // Every bound but the rule length is one of steps: records, or the work they took.
  if (boundMet && answer.CutBy == SearchBound::None) {
    answer.CutBy = SearchBound::RecordCount;
    if (explanation != nullptr) {  // the path ends at the rule the search had reached
      ReadPath(*explanation);
      explanation->CutShortBy = SearchBound::RecordCount;
    }
  }
  return answer;
}

}  // namespace mirvak

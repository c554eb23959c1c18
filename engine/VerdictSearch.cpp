#include "engine/VerdictSearch.h"

#include <algorithm>
#include <limits>

namespace {

// Two independent 64-bit hashes over the words of a rule, fed segment by segment so that a
// rewritten rule is fingerprinted without being built. With 128 bits, two of the at most few
// million rules of one search share a fingerprint with a chance below 2^-80.
class FingerprintBuilder {
 public:
  explicit FingerprintBuilder(std::size_t length)
      : low_(0x9E3779B97F4A7C15ull ^ length), high_(0xC2B2AE3D27D4EB4Full + length) {}

  void Add(const TmWord* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto word = static_cast<std::uint32_t>(words[i]);
      low_ = (low_ ^ word) * 0xFF51AFD7ED558CCDull;
      low_ ^= low_ >> 29;
      high_ = (high_ + word) * 0xC4CEB9FE1A85EC53ull;
      high_ ^= high_ >> 31;
    }
  }

  std::uint64_t Low() const { return Mix(low_) | 1; }  // never zero: zero marks an empty slot
  std::uint64_t High() const { return Mix(high_ ^ 0x94D049BB133111EBull); }

 private:
  static std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
  }

  std::uint64_t low_;
  std::uint64_t high_;
};

}  // namespace

TmVerdictSearch::TmVerdictSearch(const TmRuleList& facts, std::int32_t wordCount,
                                 std::size_t maxRecords)
    : maxRecords_(maxRecords) {
  const auto words = static_cast<std::size_t>(std::max<std::int32_t>(wordCount, 0));
  firstOffsets_.assign(words + 1, 0);
  std::size_t tailWords = 0;
  std::size_t empties = 0;
  for (const auto& fact : facts) {
    if (fact->Items.empty()) {
      ++empties;
    } else {
      ++firstOffsets_[static_cast<std::size_t>(fact->Items[0]) + 1];
      tailWords += fact->Items.size() - 1;
    }
  }
  for (std::size_t w = 0; w < words; ++w) firstOffsets_[w + 1] += firstOffsets_[w];
  starting_.resize(firstOffsets_[words]);
  empty_.reserve(empties);
  for (std::size_t f = 0; f < facts.size(); ++f) {
    if (facts[f]->Items.empty()) empty_.push_back(Match{static_cast<std::int32_t>(f), 0, 0});
  }
  // Place every statement first, then lay out the tails in the order of starting_.
  std::vector<std::uint32_t> fill(firstOffsets_.begin(), firstOffsets_.end() - 1);
  for (std::size_t f = 0; f < facts.size(); ++f) {
    const auto& items = facts[f]->Items;
    if (items.empty()) continue;
    Match& match = starting_[fill[static_cast<std::size_t>(items[0])]++];
    match.statement = static_cast<std::int32_t>(f);
    match.tailLength = static_cast<std::uint32_t>(items.size() - 1);
  }
  tails_.reserve(tailWords);
  for (Match& match : starting_) {
    const auto& items = facts[static_cast<std::size_t>(match.statement)]->Items;
    match.tailOffset = static_cast<std::uint32_t>(tails_.size());
    tails_.insert(tails_.end(), items.begin() + 1, items.end());
  }

  // A search reaches about as many rules as there are statements when it walks a long chain;
  // sizing the table for that up front spares the rehashes of a growing table.
  std::size_t slots = 1024;
  while (slots < 2 * facts.size() && slots < (std::size_t{1} << 21)) slots *= 2;
  slots_.assign(slots, Fingerprint{0, 0});
}

const TmVerdictSearch::Match* TmVerdictSearch::NextMatch(Frame& frame, TmWord word) const {
  const auto w = static_cast<std::size_t>(word);
  const Match* starting = frame.nextStarting < firstOffsets_[w + 1] - firstOffsets_[w]
                              ? &starting_[firstOffsets_[w] + frame.nextStarting]
                              : nullptr;
  const Match* empty = frame.nextEmpty < empty_.size() ? &empty_[frame.nextEmpty] : nullptr;
  if (starting != nullptr && (empty == nullptr || starting->statement < empty->statement)) {
    ++frame.nextStarting;
    return starting;
  }
  if (empty != nullptr) ++frame.nextEmpty;
  return empty;
}

bool TmVerdictSearch::Contains(const Fingerprint& fingerprint) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = fingerprint.low & mask;; i = (i + 1) & mask) {
    const Fingerprint& slot = slots_[i];
    if (slot == fingerprint) return true;
    if (slot.low == 0 && slot.high == 0) return false;
  }
}

void TmVerdictSearch::Insert(const Fingerprint& fingerprint) {
  // Linear probing stays short up to three quarters full.
  if ((usedSlots_.size() + 1) * 4 > slots_.size() * 3) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = fingerprint.low & mask;
  while (slots_[i].low != 0 || slots_[i].high != 0) i = (i + 1) & mask;
  slots_[i] = fingerprint;
  usedSlots_.push_back(static_cast<std::uint32_t>(i));
}

void TmVerdictSearch::Grow() {
  std::vector<Fingerprint> live;
  live.reserve(usedSlots_.size());
  for (std::uint32_t i : usedSlots_) live.push_back(slots_[i]);
  const std::size_t size = slots_.size() * 2;
  slots_.clear();
  slots_.shrink_to_fit();
  slots_.assign(size, Fingerprint{0, 0});
  usedSlots_.clear();
  for (const Fingerprint& fingerprint : live) Insert(fingerprint);
}

void TmVerdictSearch::ClearTable() {
  for (std::uint32_t i : usedSlots_) slots_[i] = Fingerprint{0, 0};
  usedSlots_.clear();
}

TmAnswer TmVerdictSearch::Search(const TmRule& question) {
  TmAnswer answer;
  records_ = 0;
  frames_.clear();
  ClearTable();
  if (question.Items.empty()) return answer;

  rule_ = question.Items;
  FingerprintBuilder root(rule_.size());
  root.Add(rule_.data(), rule_.size());
  Insert(Fingerprint{root.Low(), root.High()});
  frames_.push_back(Frame{0, 0, 0, 0, 0, 0});
  bool boundMet = false;

  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    const TmWord* rule = rule_.data();
    const std::size_t n = rule_.size();
    const std::size_t p = frame.position;
    const Match* match = NextMatch(frame, rule[p]);
    if (match == nullptr) {
      if (++frame.position < n) {
        frame.nextStarting = 0;
        frame.nextEmpty = 0;
        continue;
      }
      // Searched completely without a marker. The rule stays in the table, so later meetings of
      // it are skipped.
      const Frame done = frame;
      frames_.pop_back();
      if (!frames_.empty()) {  // give the parent its words back
        if (done.madeLength == 1) {
          rule_[done.madeAt] = done.replacedWord;
        } else {
          const auto at = rule_.begin() + done.madeAt;
          rule_.erase(at, at + done.madeLength);
          rule_.insert(rule_.begin() + done.madeAt, done.replacedWord);
        }
      }
      continue;
    }

    if (records_ == maxRecords_) {
      boundMet = true;
      answer.CutBy = TmBound::RecordCount;
      break;
    }
    ++records_;
    // Often enough that a stop takes effect within milliseconds, seldom enough to cost nothing.
    if ((records_ & 0xFFF) == 0 && cancel_ != nullptr &&
        cancel_->load(std::memory_order_relaxed)) {
      break;
    }

    const TmWord* tail = tails_.data() + match->tailOffset;
    const std::size_t tailLength = match->tailLength;

    // Markers: at the first position the statement must go on as the rule goes on after its
    // first word; at the last, as the rule stands before its last word. An empty tail always fits.
    if (p == 0 || p == n - 1) {
      const std::size_t remainderLength = n == 1 ? 0 : n - 1;
      if (tailLength == 0 || tailLength == remainderLength) {
        if (p == 0 && std::equal(tail, tail + tailLength, rule + (n == 1 ? 0 : 1))) {
          answer.Verdict = TmVerdict::Yes;
          return answer;
        }
        if (p == n - 1 && std::equal(tail, tail + tailLength, rule)) {
          answer.Verdict = TmVerdict::Sometimes;
          return answer;
        }
      }
    }

    // The rewritten rule: rule[0..p), the tail, rule(p..n).
    const std::size_t childLength = n - 1 + tailLength;
    if (childLength == 0) continue;  // the empty rule expands to nothing
    if (childLength > kMaxExpandedRuleLength) {
      boundMet = true;
      if (answer.CutBy == TmBound::None) answer.CutBy = TmBound::RuleLength;
      continue;
    }
    FingerprintBuilder print(childLength);
    print.Add(rule, p);
    print.Add(tail, tailLength);
    print.Add(rule + p + 1, n - p - 1);
    const Fingerprint childPrint{print.Low(), print.High()};
    if (Contains(childPrint)) continue;  // on the path, or searched already

    Insert(childPrint);
    const TmWord replaced = rule[p];
    if (tailLength == 1) {  // a word rewritten into one word, as a hierarchy does
      rule_[p] = tail[0];
    } else {
      rule_.erase(rule_.begin() + static_cast<std::ptrdiff_t>(p));
      rule_.insert(rule_.begin() + static_cast<std::ptrdiff_t>(p), tail, tail + tailLength);
    }
    frames_.push_back(Frame{0, 0, 0, replaced, static_cast<std::uint16_t>(p),
                            static_cast<std::uint16_t>(tailLength)});  // invalidates `frame`
  }

  answer.CutShort = boundMet;
  return answer;
}

#include "engine/VerdictSearch.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Past this many words held for one question the search is cut short like at the record bound;
// it keeps a hostile document (millions of distinct long rules) from exhausting memory.
constexpr std::size_t kMaxHeldWords = std::size_t{1} << 26;

constexpr std::int32_t kNoMatch = -1;

}  // namespace

TmVerdictSearch::TmVerdictSearch(const TmRuleList& facts, std::int32_t wordCount,
                                 std::size_t maxRecords)
    : facts_(facts), maxRecords_(maxRecords) {
  const auto words = static_cast<std::size_t>(std::max<std::int32_t>(wordCount, 0));
  firstOffsets_.assign(words + 1, 0);
  for (const auto& fact : facts_) {
    if (!fact->Items.empty()) ++firstOffsets_[static_cast<std::size_t>(fact->Items[0]) + 1];
  }
  for (std::size_t w = 0; w < words; ++w) firstOffsets_[w + 1] += firstOffsets_[w];
  startingFacts_.resize(firstOffsets_[words]);
  std::vector<std::uint32_t> fill(firstOffsets_.begin(), firstOffsets_.end() - 1);
  for (std::size_t f = 0; f < facts_.size(); ++f) {
    const auto& items = facts_[f]->Items;
    if (items.empty()) {
      emptyFacts_.push_back(static_cast<std::int32_t>(f));
    } else {
      startingFacts_[fill[static_cast<std::size_t>(items[0])]++] = static_cast<std::int32_t>(f);
    }
  }
}

std::int32_t TmVerdictSearch::NextMatch(Frame& frame, TmWord word) const {
  const auto w = static_cast<std::size_t>(word);
  const std::uint32_t startingEnd = firstOffsets_[w + 1] - firstOffsets_[w];
  const bool haveStarting = frame.nextStarting < startingEnd;
  const bool haveEmpty = frame.nextEmpty < emptyFacts_.size();
  if (!haveStarting && !haveEmpty) return kNoMatch;
  const std::int32_t starting =
      haveStarting ? startingFacts_[firstOffsets_[w] + frame.nextStarting]
                   : std::numeric_limits<std::int32_t>::max();
  const std::int32_t empty =
      haveEmpty ? emptyFacts_[frame.nextEmpty] : std::numeric_limits<std::int32_t>::max();
  if (starting < empty) {
    ++frame.nextStarting;
    return starting;
  }
  ++frame.nextEmpty;
  return empty;
}

std::uint64_t TmVerdictSearch::Hash(const TmWord* items, std::size_t length) const {
  std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
  for (std::size_t i = 0; i < length; ++i) {
    hash ^= static_cast<std::uint32_t>(items[i]);
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  return hash;
}

TmVerdictSearch::Slot* TmVerdictSearch::Find(const TmWord* items, std::size_t length,
                                             std::uint64_t hash) {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.generation != generation_) return nullptr;
    if (slot.hash == hash && slot.length == length &&
        std::equal(items, items + length, heldWords_.data() + slot.offset)) {
      return &slot;
    }
  }
}

void TmVerdictSearch::Insert(std::uint32_t offset, std::uint32_t length, std::uint64_t hash) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].generation == generation_) i = (i + 1) & mask;
  slots_[i] = Slot{hash, offset, length, generation_, true};
  ++used_;
}

void TmVerdictSearch::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(std::max<std::size_t>(old.size() * 2, 1024), Slot{0, 0, 0, 0, false});
  // Slots of earlier questions carry older generations; after a fresh start they must not look
  // like current ones.
  const std::uint32_t previous = generation_;
  generation_ = 1;
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.generation != previous) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].generation == generation_) i = (i + 1) & mask;
    slots_[i] = slot;
    slots_[i].generation = generation_;
  }
}

TmAnswer TmVerdictSearch::Search(const TmRule& question) {
  TmAnswer answer;
  records_ = 0;
  heldWords_.clear();
  frames_.clear();
  used_ = 0;
  if (generation_ == std::numeric_limits<std::uint32_t>::max()) {
    for (Slot& slot : slots_) slot.generation = 0;
    generation_ = 0;
  }
  ++generation_;

  if (question.Items.empty()) return answer;
  bool boundMet = false;

  const auto push = [&](const TmWord* items, std::size_t length, std::uint64_t hash) {
    const auto offset = static_cast<std::uint32_t>(heldWords_.size());
    heldWords_.insert(heldWords_.end(), items, items + length);
    Insert(offset, static_cast<std::uint32_t>(length), hash);
    frames_.push_back(Frame{hash, offset, static_cast<std::uint32_t>(length), 0, 0, 0});
  };
  push(question.Items.data(), question.Items.size(),
       Hash(question.Items.data(), question.Items.size()));

  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    const TmWord* rule = heldWords_.data() + frame.offset;
    const std::size_t n = frame.length;
    const std::size_t p = frame.position;
    const std::int32_t match = NextMatch(frame, rule[p]);
    if (match == kNoMatch) {
      if (++frame.position < n) {
        frame.nextStarting = 0;
        frame.nextEmpty = 0;
        continue;
      }
      // Searched completely without a marker: later meetings of this rule are skipped.
      if (Slot* slot = Find(rule, n, frame.hash)) slot->onPath = false;
      frames_.pop_back();
      continue;
    }

    if (records_ == maxRecords_) {
      boundMet = true;
      break;
    }
    ++records_;

    const auto& fact = facts_[static_cast<std::size_t>(match)]->Items;
    const TmWord* tail = fact.data() + (fact.empty() ? 0 : 1);
    const std::size_t tailLength = fact.empty() ? 0 : fact.size() - 1;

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

    const std::size_t childLength = n - 1 + tailLength;
    if (childLength > kMaxExpandedRuleLength) {
      boundMet = true;
      continue;
    }
    child_.clear();
    child_.insert(child_.end(), rule, rule + p);
    child_.insert(child_.end(), tail, tail + tailLength);
    child_.insert(child_.end(), rule + p + 1, rule + n);
    if (child_.empty()) continue;  // the empty rule expands to nothing

    const std::uint64_t hash = Hash(child_.data(), child_.size());
    if (Find(child_.data(), child_.size(), hash) != nullptr) continue;  // on the path, or done
    if (heldWords_.size() + child_.size() > kMaxHeldWords) {
      boundMet = true;
      break;
    }
    push(child_.data(), child_.size(), hash);  // invalidates `frame`
  }

  answer.CutShort = boundMet;
  return answer;
}

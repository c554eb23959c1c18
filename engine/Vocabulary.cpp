#include "engine/Vocabulary.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/FoldCase.h"
#include "engine/KeyedHash.h"

namespace mirvak {

TmVocabulary::TmVocabulary() { starts_.push_back(0); }

std::uint64_t TmVocabulary::HeadOf(std::string_view key) {
  std::uint64_t head = 0;
  if (!key.empty()) std::memcpy(&head, key.data(), std::min<std::size_t>(sizeof head, key.size()));
  return head;
}

std::uint64_t TmVocabulary::HashKey(std::string_view key) const { return SipHash13(hashKey_, key); }

std::string_view TmVocabulary::KeyOf(std::int32_t position) const {
  // The folded keys are few (the reader lowers A to Z itself), and listed by position.
  const auto at = std::lower_bound(
      foldedKeyAt_.begin(), foldedKeyAt_.end(), position,
      [](const std::pair<std::int32_t, std::uint64_t>& entry, std::int32_t p) {
        return entry.first < p;
      });
  if (at == foldedKeyAt_.end() || at->first != position) return (*this)[position];
  const std::uint64_t end = at + 1 == foldedKeyAt_.end() ? foldedKeys_.size() : (at + 1)->second;
  return std::string_view(foldedKeys_).substr(at->second, end - at->second);
}

bool TmVocabulary::SlotHolds(const Slot& slot, std::string_view key, std::uint64_t head) const {
  if (slot.keyLength != key.size() || slot.head != head) return false;
  if (key.size() <= 8) return true;
  return KeyOf(slot.position).substr(8) == key.substr(8);
}

std::size_t TmVocabulary::Probe(std::string_view key, std::uint64_t hash) const {
  const std::uint64_t head = HeadOf(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.position < 0 || SlotHolds(slot, key, head)) return i;
  }
}

std::int32_t TmVocabulary::Append(std::string_view word) {
  const auto position = static_cast<std::int32_t>(size());
  words_.append(word);
  starts_.push_back(words_.size());
  return position;
}

void TmVocabulary::Insert(std::string_view key, std::uint64_t hash, std::int32_t position) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t at = Probe(key, hash);
  if (slots_[at].position >= 0) return;  // an earlier entry with this key keeps it
  if (key != (*this)[position]) {
    foldedKeyAt_.emplace_back(position, foldedKeys_.size());
    foldedKeys_.append(key);
  }
  slots_[at] = Slot{position, static_cast<std::uint32_t>(key.size()), HeadOf(key)};
  assert(slots_[at].keyLength == key.size());
  ++used_;
}

void TmVocabulary::Grow() {
  // Slots keep no hash, so each key is hashed again: growing doubles the table, so this costs
  // about one more hash per word over the life of the vocabulary.
  std::vector<Slot> old(std::max<std::size_t>(slots_.size() * 2, 256));
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.position < 0) continue;
    std::size_t i = HashKey(KeyOf(slot.position)) & mask;
    while (slots_[i].position >= 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

std::int32_t TmVocabulary::IndexOf(std::string_view word) const {
  if (slots_.empty()) return -1;
  const std::string_view key = FoldedKey(word, keyBuffer_);
  return slots_[Probe(key, HashKey(key))].position;
}

std::int32_t TmVocabulary::Add(std::string_view word) {
  const std::int32_t position = Append(word);
  // The key is folded from the stored entry, so that a word that folds to itself is its own key.
  const std::string_view key = FoldedKey((*this)[position], keyBuffer_);
  Insert(key, HashKey(key), position);
  return position;
}

std::int32_t TmVocabulary::FindOrAdd(std::string_view word) {
  return FindOrAddKey(word, FoldedKey(word, keyBuffer_));
}

std::int32_t TmVocabulary::FindOrAddFolded(std::string_view word) {
  return FindOrAddKey(word, word);
}

std::int32_t TmVocabulary::FindOrAddKey(std::string_view word, std::string_view key) {
  const std::uint64_t hash = HashKey(key);
  if (!slots_.empty()) {
    const std::int32_t found = slots_[Probe(key, hash)].position;
    if (found >= 0) return found;
  }
  // `key` may view the word or the key buffer, neither of which Append or Insert touches.
  const std::int32_t position = Append(word);
  Insert(key, hash, position);
  return position;
}

}  // namespace mirvak

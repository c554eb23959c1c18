#include "engine/Vocabulary.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/ByteScan.h"
#include "base/FoldCase.h"
#include "base/KeyedHash.h"

namespace mirvak {

Vocabulary::Vocabulary() { starts_.push_back(0); }

std::uint64_t Vocabulary::HashOf(std::string_view key) const { return MixHash(hashKey_, key); }

std::string_view Vocabulary::KeyOf(std::int32_t position) const {
  // The folded keys are few (the reader lowers A to Z itself), and listed by position.
  const auto at = std::lower_bound(foldedKeyAt_.begin(), foldedKeyAt_.end(), position,
                                   [](const std::pair<std::int32_t, std::uint64_t>& entry,
                                      std::int32_t p) { return entry.first < p; });
  if (at == foldedKeyAt_.end() || at->first != position) return (*this)[position];
  const std::uint64_t end = at + 1 == foldedKeyAt_.end() ? foldedKeys_.size() : (at + 1)->second;
  return std::string_view(foldedKeys_).substr(at->second, end - at->second);
}

bool Vocabulary::TailMatches(const Slot& slot, std::string_view key) const {
  return KeyOf(slot.position).substr(8) == key.substr(8);
}

std::int32_t Vocabulary::Append(std::string_view word) {
  const auto position = static_cast<std::int32_t>(size());
  words_.append(word);
  starts_.push_back(words_.size());
  return position;
}

void Vocabulary::Insert(std::string_view key, std::uint64_t hash, std::int32_t position) {
  assert(!indexReleased_);
  // At most four fifths full: a probe for a known word still ends within a slot or two on
  // average (four slots share a cache line), and the table, whose slots are the reader's cache
  // misses, is kept small.
  if ((used_ + 1) * 5 > slots_.size() * 4) Grow();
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

void Vocabulary::Grow() {
  // Slots keep no hash, so each key is hashed again: growing doubles the table, so this costs
  // about one more hash per word over the life of the vocabulary. A key of up to eight bytes is
  // whole in its slot and is hashed from there, without a look at the arena, where the keys of
  // a large vocabulary lie far apart.
  LargeVector<Slot> old(std::max<std::size_t>(slots_.size() * 2, 256));
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.position < 0) continue;
    const std::uint64_t hash = slot.keyLength <= 8
                                   ? MixHashOfHead(hashKey_, slot.head, slot.keyLength)
                                   : HashOf(KeyOf(slot.position));
    assert(hash == HashOf(KeyOf(slot.position)));
    Place(slot, hash);
  }
}

void Vocabulary::Place(const Slot& slot, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].position >= 0) i = (i + 1) & mask;
  slots_[i] = slot;
}

void Vocabulary::ReleaseIndex() {
  LargeVector<Slot>().swap(slots_);
  used_ = 0;
  indexReleased_ = true;
}

void Vocabulary::EnsureIndex() const {
  if (!indexReleased_) return;
  indexReleased_ = false;
  if (size() == 0) return;
  std::size_t slots = 256;
  while (size() * 5 > slots * 4) slots *= 2;
  slots_.assign(slots, Slot{});
  // In the order of the positions, so that of entries with equal keys the lowest is filed, as
  // Insert files them.
  for (std::size_t p = 0; p < size(); ++p) {
    const auto position = static_cast<std::int32_t>(p);
    const std::string_view key = KeyOf(position);
    const std::uint64_t hash = HashOf(key);
    if (slots_[Probe(key, hash)].position >= 0) continue;
    Place(Slot{position, static_cast<std::uint32_t>(key.size()), HeadOf(key)}, hash);
    ++used_;
  }
}

std::int32_t Vocabulary::IndexOf(std::string_view word) const {
  EnsureIndex();
  if (slots_.empty()) return -1;
  const std::string_view key = FoldedKey(word, keyBuffer_);
  return slots_[Probe(key, HashOf(key))].position;
}

std::int32_t Vocabulary::Add(std::string_view word) {
  // Before the entry is appended: the index is made from entries whose keys are all filed.
  EnsureIndex();
  const std::int32_t position = Append(word);
  // The key is folded from the stored entry, so that a word that folds to itself is its own key.
  const std::string_view key = FoldedKey((*this)[position], keyBuffer_);
  Insert(key, HashOf(key), position);
  return position;
}

std::int32_t Vocabulary::FindOrAdd(std::string_view word) {
  const std::string_view key = FoldedKey(word, keyBuffer_);
  return FindOrAddKey(word, key, HashOf(key));
}

std::int32_t Vocabulary::FindOrAddFolded(std::string_view word) {
  return FindOrAddKey(word, word, HashOf(word));
}

std::int32_t Vocabulary::FindOrAddKey(std::string_view word, std::string_view key,
                                        std::uint64_t hash) {
  EnsureIndex();
  if (!slots_.empty()) {
    const std::int32_t found = slots_[Probe(key, hash)].position;
    if (found >= 0) return found;
  }
  return AddKey(word, key, hash);
}

std::int32_t Vocabulary::AddKey(std::string_view word, std::string_view key, std::uint64_t hash) {
  // The in-line look-up found no index: either none was needed yet, or it was released and the
  // word may be there after all.
  if (indexReleased_) {
    EnsureIndex();
    const std::int32_t found = slots_.empty() ? -1 : slots_[Probe(key, hash)].position;
    if (found >= 0) return found;
  }
  // `key` may view the word or the key buffer, neither of which Append or Insert touches.
  const std::int32_t position = Append(word);
  Insert(key, hash, position);
  return position;
}

}  // namespace mirvak

#include "engine/Vocabulary.h"

#include <cstring>

#include "engine/FoldCase.h"
#include "engine/KeyedHash.h"

std::uint64_t TmVocabulary::HashKey(std::string_view key) const { return SipHash13(hashKey_, key); }

std::string_view TmVocabulary::KeyOf(const Slot& slot) const {
  if (slot.keyOffset == kKeyIsEntry) return entries_[static_cast<std::size_t>(slot.position)];
  return std::string_view(foldedKeys_).substr(slot.keyOffset, slot.keyLength);
}

std::size_t TmVocabulary::Probe(std::string_view key, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.position < 0) return i;
    if (slot.hash == hash && KeyOf(slot) == key) return i;
  }
}

void TmVocabulary::Insert(std::string_view key, std::uint64_t hash, std::int32_t position) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t at = Probe(key, hash);
  if (slots_[at].position >= 0) return;  // an earlier entry with this key keeps it
  Slot& slot = slots_[at];
  slot.hash = hash;
  slot.position = position;
  if (key.data() == entries_[static_cast<std::size_t>(position)].data()) {
    slot.keyOffset = kKeyIsEntry;
  } else {
    slot.keyOffset = static_cast<std::uint32_t>(foldedKeys_.size());
    slot.keyLength = static_cast<std::uint32_t>(key.size());
    foldedKeys_.append(key);
  }
  ++used_;
}

void TmVocabulary::Grow() {
  std::vector<Slot> old(std::max<std::size_t>(slots_.size() * 2, 256));
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.position < 0) continue;
    std::size_t i = slot.hash & mask;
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
  const auto position = static_cast<std::int32_t>(entries_.size());
  entries_.emplace_back(word);
  // The key is taken from the stored entry, so that a word that folds to itself needs no copy.
  const std::string_view key = FoldedKey(entries_.back(), keyBuffer_);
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
  const auto position = static_cast<std::int32_t>(entries_.size());
  entries_.emplace_back(word);
  const bool foldsToItself = key.data() == word.data();
  Insert(foldsToItself ? std::string_view(entries_.back()) : key, hash, position);
  return position;
}

// The vocabulary: every word the engine has read, in the order first read.
//
// An entry never changes and is never removed, so a word index names the same word for the life
// of the engine. Appending always adds at the end, also when an equal string is there already (the
// reader appends one "?" per run). The look-up returns the lowest position whose string equals the
// given one without regard to case; it goes through a hash index on the folded key, never a scan.
//
// The words lie one after another in one arena, with where each starts (four bytes a word while
// the arena is under 4 GiB): no string of its own per word. The index is an open-addressing table
// of sixteen-byte slots, each holding its entry's position, its key's length and the key's first
// eight bytes, so that most probes are settled inside the slot, and a key of up to eight bytes is
// compared without reading anything else. Most words fold to themselves (lower-case ASCII), and
// for those the entry is the key; the keys of the other words are kept, once each, in a second
// arena. Keys are hashed under the process's random key (MixHash), so no crafted set of words
// can pile up in one place of the table whatever it was made against.
//
// The index serves the reader alone: answering, explaining and completion read the entries in
// place. For a vocabulary of a million words it is the largest thing a read leaves behind (32 MB),
// so the engine gives it back once the text is read (ReleaseIndex), and the next look-up makes it
// again from the entries, which hold everything it needs.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ByteScan.h"
#include "base/KeyedHash.h"
#include "base/LargeBlocks.h"
#include "base/OffsetList.h"

namespace mirvak {

class Vocabulary {
 public:
  Vocabulary();

  // Lowest position whose entry equals `word` without regard to case, or -1.
  std::int32_t IndexOf(std::string_view word) const;

  // Appends `word` as it is and returns its position (the former count).
  std::int32_t Add(std::string_view word);

  // IndexOf, and Add when the word is not there: the reader's look-up.
  std::int32_t FindOrAdd(std::string_view word);
  // The same for a word that the caller knows to be its own folded key (ASCII without A to Z),
  // which spares looking at it once more.
  std::int32_t FindOrAddFolded(std::string_view word);
  // The same with the key's hash (HashOfKey) already taken. The look-up of a word that is there
  // is the reader's step for every word of a document, so it is made here, in line.
  std::int32_t FindOrAddFolded(std::string_view word, std::uint64_t hash) {
    assert(hash == HashOf(word));
    if (!slots_.empty()) {  // else AddKey makes the index first, or finds it was never needed
      const std::int32_t found = slots_[Probe(word, hash)].position;
      if (found >= 0) return found;
    }
    return AddKey(word, word, hash);
  }

  // The hash under which a folded key is filed.
  std::uint64_t HashOfKey(std::string_view key) const { return HashOf(key); }
  // Asks the processor to fetch the slot where a look-up of a key with this hash starts. A reader
  // that hashes a few words ahead and fetches their slots has their cache misses overlap instead
  // of waiting for each in turn; a look-up is correct with or without it.
  void Prefetch(std::uint64_t hash) const {
#if defined(__GNUC__)
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
#else
    (void)hash;
#endif
  }

  // Gives the index's memory back; the next look-up or Add makes it again. Nothing changes for
  // the caller but the time of that one call. Not to be called while another thread looks up.
  void ReleaseIndex();
  // Bytes the index holds now.
  std::size_t IndexBytes() const { return slots_.capacity() * sizeof(Slot); }

  std::int32_t Count() const { return static_cast<std::int32_t>(starts_.size() - 1); }
  std::size_t size() const { return starts_.size() - 1; }
  // Entry `index`, read in place: valid until the next word is added, as the arena may then move.
  std::string_view operator[](std::int32_t index) const {
    const auto i = static_cast<std::size_t>(index);
    return std::string_view(words_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }

 private:
  struct Slot {
    std::int32_t position = -1;  // -1: empty
    std::uint32_t keyLength = 0;
    std::uint64_t head = 0;  // the key's first eight bytes, the rest zero
  };
  static_assert(sizeof(Slot) == 16);

  // Every one of the key's first eight bytes in a place fixed by the key's length, which the slot
  // holds too: equal lengths and equal heads mean equal first eight bytes.
  static std::uint64_t HeadOf(std::string_view key) {
    return key.empty() ? 0 : LoadUpTo8(key.data(), key.size() < 8 ? key.size() : 8);
  }
  std::uint64_t HashOf(std::string_view key) const;
  // The key of the entry at `position`: the entry itself, or its folded key when that differs.
  std::string_view KeyOf(std::int32_t position) const;
  // True when the slot's key, whose length and head match, also has the bytes of `key` after
  // the eighth.
  bool TailMatches(const Slot& slot, std::string_view key) const;
  std::int32_t FindOrAddKey(std::string_view word, std::string_view key, std::uint64_t hash);
  // Appends `word` under `key`, which no entry has.
  std::int32_t AddKey(std::string_view word, std::string_view key, std::uint64_t hash);
  // The slot holding `key`, or the empty slot where it would go.
  std::size_t Probe(std::string_view key, std::uint64_t hash) const {
    const std::uint64_t head = HeadOf(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.position < 0) return i;
      if (slot.keyLength == key.size() && slot.head == head &&
          (key.size() <= 8 || TailMatches(slot, key))) {
        return i;
      }
    }
  }
  std::int32_t Append(std::string_view word);
  void Insert(std::string_view key, std::uint64_t hash, std::int32_t position);
  void Grow();
  // Makes the index again after ReleaseIndex, when entries exist that it does not hold. Const,
  // as IndexOf is: the index is a cache of the entries, which alone say what the vocabulary is.
  void EnsureIndex() const;
  // Places an entry's slot in a table that has room, unless an earlier entry has its key.
  void Place(const Slot& slot, std::uint64_t hash) const;

  HashKey hashKey_ = ProcessHashKey();
  LargeString words_;  // the entries, one after another
  OffsetList starts_;  // entry i is words_[starts_[i], starts_[i + 1])
  // The index and the number of its slots in use. Both are mutable for EnsureIndex alone.
  mutable LargeVector<Slot> slots_;
  mutable std::size_t used_ = 0;
  mutable bool indexReleased_ = false;
  // The folded keys that differ from their entries, one after another, and for each its entry's
  // position and where the key starts, in the order of the positions.
  std::string foldedKeys_;
  std::vector<std::pair<std::int32_t, std::uint64_t>> foldedKeyAt_;
  mutable std::string keyBuffer_;
};

}  // namespace mirvak

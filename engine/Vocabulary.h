// The vocabulary: every word the engine has read, in the order first read.
//
// An entry never changes and is never removed, so a word index names the same word for the life
// of the engine. Appending always adds at the end, also when an equal string is there already (the
// reader appends one "?" per run). The look-up returns the lowest position whose string equals the
// given one without regard to case; it goes through a hash index on the folded key, never a scan.
//
// The index is an open-addressing table of positions. Most words fold to themselves (lower-case
// ASCII), and for those the entry is the key; only the keys of other words are kept, once each,
// in one string, so a new word costs no allocation of its own beyond its entry. Keys are hashed
// with SipHash under the process's random key, so no crafted set of words can pile up in one place
// of the table whatever it was made against.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/KeyedHash.h"

class TmVocabulary {
 public:
  // Lowest position whose entry equals `word` without regard to case, or -1.
  std::int32_t IndexOf(std::string_view word) const;

  // Appends `word` as it is and returns its position (the former count).
  std::int32_t Add(std::string_view word);

  // IndexOf, and Add when the word is not there: the reader's look-up.
  std::int32_t FindOrAdd(std::string_view word);
  // The same for a word that the caller knows to be its own folded key (ASCII without A to Z),
  // which spares looking at it once more.
  std::int32_t FindOrAddFolded(std::string_view word);

  std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
  const std::string& operator[](std::int32_t index) const { return entries_[index]; }
  const std::vector<std::string>& Strings() const { return entries_; }

 private:
  static constexpr std::uint32_t kKeyIsEntry = 0xFFFFFFFFu;

  struct Slot {
    std::uint64_t hash = 0;
    std::int32_t position = -1;             // -1: empty
    std::uint32_t keyOffset = kKeyIsEntry;  // into foldedKeys_, or kKeyIsEntry
    std::uint32_t keyLength = 0;
  };

  std::uint64_t HashKey(std::string_view key) const;
  std::string_view KeyOf(const Slot& slot) const;
  std::int32_t FindOrAddKey(std::string_view word, std::string_view key);
  // The slot holding `key`, or the empty slot where it would go.
  std::size_t Probe(std::string_view key, std::uint64_t hash) const;
  void Insert(std::string_view key, std::uint64_t hash, std::int32_t position);
  void Grow();

  TmHashKey hashKey_ = ProcessHashKey();
  std::vector<std::string> entries_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::string foldedKeys_;
  mutable std::string keyBuffer_;
};

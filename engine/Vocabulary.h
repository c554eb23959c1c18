// The vocabulary: every word the engine has read, in the order first read.
//
// An entry never changes and is never removed, so a word index names the same word for the life
// of the engine. Appending always adds at the end, also when an equal string is there already (the
// reader appends one "?" per run). The look-up returns the lowest position whose string equals the
// given one without regard to case; it goes through a hash index on the folded key, never a scan.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TmVocabulary {
 public:
  // Lowest position whose entry equals `word` without regard to case, or -1.
  std::int32_t IndexOf(std::string_view word) const;

  // Appends `word` as it is and returns its position (the former count).
  std::int32_t Add(std::string_view word);

  // IndexOf, and Add when the word is not there: the reader's look-up.
  std::int32_t FindOrAdd(std::string_view word);

  std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
  const std::string& operator[](std::int32_t index) const { return entries_[index]; }
  const std::vector<std::string>& Strings() const { return entries_; }

 private:
  std::vector<std::string> entries_;
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  // Folded key -> lowest position with that key. Later entries with the same key are never
  // looked up, so the first one stays.
  std::unordered_map<std::string, std::int32_t, KeyHash, std::equal_to<>> index_;
  mutable std::string keyBuffer_;
};

// Reading text faster than byte by byte: the next delimiter in a long text, and short words.
//
// Each byte of the set is searched with memchr, and its last position found is kept until the
// walk passes it, so every byte of the text is scanned at most once per value of the set however
// many delimiters the walk stops at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mirvak {

// Up to eight bytes of `data` (1 <= size <= 8) in one number, with fixed-size loads only: a
// memcpy of a variable size costs more than the rest of a short word's hashing. Every byte of the
// range is in the result and no byte outside it is read; for sizes that are not 1, 2, 4 or 8
// some bytes are read twice, which does not matter to a hash or to a test of every byte.
inline std::uint64_t LoadUpTo8(const char* data, std::size_t size) {
  if (size >= 4) {
    std::uint32_t low;
    std::uint32_t high;
    std::memcpy(&low, data, 4);
    std::memcpy(&high, data + size - 4, 4);
    return (static_cast<std::uint64_t>(high) << 32) | low;
  }
  const auto first = static_cast<unsigned char>(data[0]);
  const auto middle = static_cast<unsigned char>(data[size / 2]);
  const auto last = static_cast<unsigned char>(data[size - 1]);
  return (static_cast<std::uint64_t>(first) << 16) | (static_cast<std::uint64_t>(middle) << 8) |
         last;
}

template <std::size_t N>
class NextByteOf {
 public:
  NextByteOf(std::string_view text, std::array<char, N> bytes) : text_(text), bytes_(bytes) {
    found_.fill(0);
    valid_.fill(false);
  }

  // Position of the first byte of the set at or after `from`; the text's size when none is.
  std::size_t From(std::size_t from) {
    std::size_t nearest = text_.size();
    for (std::size_t k = 0; k < N; ++k) {
      if (!valid_[k] || (found_[k] < from && found_[k] != text_.size())) {
        const void* hit = from < text_.size()
                              ? std::memchr(text_.data() + from, bytes_[k], text_.size() - from)
                              : nullptr;
        found_[k] = hit == nullptr
                        ? text_.size()
                        : static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
        valid_[k] = true;
      }
      if (found_[k] < nearest) nearest = found_[k];
    }
    return nearest;
  }

 private:
  std::string_view text_;
  std::array<char, N> bytes_;
  std::array<std::size_t, N> found_;
  std::array<bool, N> valid_;
};

}  // namespace mirvak

// Finding the next delimiter in a long text without looking at each byte in a loop of our own.
//
// Each byte of the set is searched with memchr, and its last position found is kept until the
// walk passes it, so every byte of the text is scanned at most once per value of the set however
// many delimiters the walk stops at.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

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
        found_[k] = hit == nullptr ? text_.size()
                                   : static_cast<std::size_t>(static_cast<const char*>(hit) -
                                                              text_.data());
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

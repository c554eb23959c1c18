// Offsets into a large buffer, kept small.
//
// A text of millions of sentences keeps an offset for each of them, so an offset takes four bytes
// while every one is below 4 GiB and eight from the first one that is not; the list then widens
// once, keeping its entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/LargeBlocks.h"

namespace mirvak {

class OffsetList {
 public:
  std::size_t size() const { return wide_ ? wideOffsets_.size() : narrowOffsets_.size(); }
  bool empty() const { return size() == 0; }
  std::uint64_t operator[](std::size_t i) const {
    return wide_ ? wideOffsets_[i] : narrowOffsets_[i];
  }
  std::uint64_t back() const { return (*this)[size() - 1]; }
  void push_back(std::uint64_t offset) {
    if (!wide_ && offset <= UINT32_MAX) {
      narrowOffsets_.push_back(static_cast<std::uint32_t>(offset));
    } else {
      PushWide(offset);
    }
  }
  // Puts `with` in place of the `count` offsets from `first` on and adds `delta` to each offset
  // after them, in place. For a list that never decreases and stays so; no offset falls below 0.
  void Replace(std::size_t first, std::size_t count, std::span<const std::uint64_t> with,
               std::int64_t delta);
  void reserve(std::size_t count);
  void clear();

  friend bool operator==(const OffsetList& a, const OffsetList& b);

 private:
  // push_back of an offset that is wide, or onto a list that already is.
  void PushWide(std::uint64_t offset);

  bool wide_ = false;
  LargeVector<std::uint32_t> narrowOffsets_;
  LargeVector<std::uint64_t> wideOffsets_;
};

}  // namespace mirvak

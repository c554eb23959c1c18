/*
 * Holds a non-decreasing list of offsets in 32-bit entries until one needs more, then moves the
 * whole list to 64-bit entries. `wide_` tells which array is in use, so widening must come before
 * an offset too large for the narrow one is stored.
 */
#include "base/OffsetList.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace mirvak {

void OffsetList::PushWide(std::uint64_t offset) {
  if (!wide_) {
    wideOffsets_.assign(narrowOffsets_.begin(), narrowOffsets_.end());
    LargeVector<std::uint32_t>().swap(narrowOffsets_);
    wide_ = true;
  }
  wideOffsets_.push_back(offset);
}

void OffsetList::Replace(std::size_t first, std::size_t count, std::span<const std::uint64_t> with,
                         std::int64_t delta) {
  assert(first + count <= size());
  // The list never decreases, so its largest offset is its last or the largest put in.
  std::uint64_t largest = with.empty() ? 0 : *std::max_element(with.begin(), with.end());
  // Must run before the edit, while back() is still the old last entry. A negative delta wraps to
  // the right sum: 100 with -3 gives 97.
  if (first + count < size()) largest = std::max(largest, back() + static_cast<std::uint64_t>(delta));
  if (!wide_ && largest > UINT32_MAX) {
    wideOffsets_.assign(narrowOffsets_.begin(), narrowOffsets_.end());
    LargeVector<std::uint32_t>().swap(narrowOffsets_);
    wide_ = true;
  }
  const auto replace = [&](auto& offsets) {
    using Offset = typename std::decay_t<decltype(offsets)>::value_type;
    const auto at = offsets.begin() + static_cast<std::ptrdiff_t>(first);
    if (with.size() < count) {
      offsets.erase(at + static_cast<std::ptrdiff_t>(with.size()),
                    at + static_cast<std::ptrdiff_t>(count));
    } else {
      // The zeros only make room and are overwritten below: 5 offsets replacing 2 insert 3.
      offsets.insert(at + static_cast<std::ptrdiff_t>(count), with.size() - count, Offset{0});
    }
    for (std::size_t i = 0; i < with.size(); ++i) offsets[first + i] = static_cast<Offset>(with[i]);
    if (delta == 0) return;
    for (std::size_t i = first + with.size(); i < offsets.size(); ++i) {
      assert(delta >= 0 || offsets[i] >= static_cast<std::uint64_t>(-delta));
      // In a 32-bit entry -3 becomes 4294967293, and adding it to 10 wraps to 7.
      offsets[i] = static_cast<Offset>(offsets[i] + static_cast<Offset>(delta));
    }
  };
  if (wide_) {
    replace(wideOffsets_);
  } else {
    replace(narrowOffsets_);
  }
}

void OffsetList::reserve(std::size_t count) {
  if (wide_) {
    wideOffsets_.reserve(count);
  } else {
    narrowOffsets_.reserve(count);
  }
}

void OffsetList::clear() {
  wide_ = false;
  // Swapping with an empty vector gives the memory back, which the vector's own clear() would
  // keep.
  LargeVector<std::uint32_t>().swap(narrowOffsets_);
  LargeVector<std::uint64_t>().swap(wideOffsets_);
}

// Compares offsets, not storage, so a narrow and a wide list can be equal.
bool operator==(const OffsetList& a, const OffsetList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace mirvak

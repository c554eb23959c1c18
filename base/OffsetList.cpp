#include "base/OffsetList.h"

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

void OffsetList::reserve(std::size_t count) {
  if (wide_) {
    wideOffsets_.reserve(count);
  } else {
    narrowOffsets_.reserve(count);
  }
}

void OffsetList::clear() {
  wide_ = false;
  LargeVector<std::uint32_t>().swap(narrowOffsets_);
  LargeVector<std::uint64_t>().swap(wideOffsets_);
}

bool operator==(const OffsetList& a, const OffsetList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace mirvak

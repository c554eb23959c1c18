#include "base/OffsetList.h"

#include <climits>

namespace mirvak {

void TmOffsetList::PushWide(std::uint64_t offset) {
  if (!wide_) {
    wideOffsets_.assign(narrowOffsets_.begin(), narrowOffsets_.end());
    TmLargeVector<std::uint32_t>().swap(narrowOffsets_);
    wide_ = true;
  }
  wideOffsets_.push_back(offset);
}

void TmOffsetList::reserve(std::size_t count) {
  if (wide_) {
    wideOffsets_.reserve(count);
  } else {
    narrowOffsets_.reserve(count);
  }
}

void TmOffsetList::clear() {
  wide_ = false;
  TmLargeVector<std::uint32_t>().swap(narrowOffsets_);
  TmLargeVector<std::uint64_t>().swap(wideOffsets_);
}

bool operator==(const TmOffsetList& a, const TmOffsetList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace mirvak

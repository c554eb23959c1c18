#include "document/LineList.h"

#include <algorithm>

#include "base/FoldCase.h"

namespace mirvak {

bool LinesEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Two ASCII lines fold by lowering A to Z alone, so they are compared in place, without keys:
  // a scan over every line of a large document stays free of allocations.
  const auto ascii = [](std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (ascii(a) && ascii(b)) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return LowerAToZ(x) == LowerAToZ(y);
           });
  }
  return FoldCase(a) == FoldCase(b);
}

LineMatcher::LineMatcher(std::string_view line) : line_(line), key_(FoldCase(line)) {}

bool LineMatcher::Matches(std::string_view candidate) {
  if (candidate == line_) return true;
  // Folding changes a text's length by at most a factor of three either way, so a line whose
  // length is out of that range cannot fold to the same key and is not folded at all.
  if (candidate.size() > key_.size() * 3 || candidate.size() * 3 < key_.size()) return false;
  // An ASCII line folds by lowering A to Z alone, so it is compared in place, without a key.
  bool equal = candidate.size() == key_.size();
  std::size_t i = 0;
  for (; i < candidate.size(); ++i) {
    const auto c = static_cast<unsigned char>(candidate[i]);
    if (c >= 0x80) break;
    const char lowered = LowerAToZ(static_cast<char>(c));
    if (equal && lowered != key_[i]) equal = false;
  }
  if (i == candidate.size()) return equal;
  FoldCase(candidate, candidateKey_);
  return candidateKey_ == key_;
}

}  // namespace mirvak

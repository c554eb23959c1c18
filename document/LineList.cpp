#include "document/LineList.h"

#include "base/FoldCase.h"

namespace mirvak {

bool LinesEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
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

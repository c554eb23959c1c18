#include "document/TextPositions.h"

#include <cassert>

void TextPositions::MoveTo(std::size_t offset) {
  assert(offset >= position_);
  if (offset > text_.size()) offset = text_.size();
  while (position_ < offset) {
    const char c = text_[position_];
    if (c == '\r' || c == '\n') {
      ++line_;
      position_ +=
          (c == '\r' && position_ + 1 < text_.size() && text_[position_ + 1] == '\n') ? 2 : 1;
      lineStart_ = position_;
    } else {
      ++position_;
    }
  }
}

int TextPositions::Column() const {
  int column = 1;
  for (std::size_t i = lineStart_; i < position_ && i < text_.size(); ++i) {
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;  // not a continuation
  }
  return column;
}

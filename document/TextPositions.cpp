#include "document/TextPositions.h"

#include <cassert>

#include "engine/LineBreaks.h"

void TextPositions::MoveTo(std::size_t offset) {
  assert(offset >= position_);
  if (offset > text_.size()) offset = text_.size();
  while (position_ < offset) {
    const std::size_t lineBreak = LineBreakLength(text_, position_);
    if (lineBreak != 0) {
      ++line_;
      position_ += lineBreak;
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

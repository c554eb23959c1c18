#include "document/TextPositions.h"

#include <cassert>

#include "engine/LineBreaks.h"

namespace mirvak {

void TextPositions::MoveTo(std::size_t offset) {
  assert(offset >= position_);
  if (offset > text_.size()) offset = text_.size();
  while (position_ < offset) {
    const std::size_t lineBreak = LineBreakLength(text_, position_);
    if (lineBreak != 0) {
      ++line_;
      column_ = 1;
      position_ += lineBreak;
    } else {
      // A column is a character: the bytes that continue a UTF-8 sequence add none.
      if ((static_cast<unsigned char>(text_[position_]) & 0xC0) != 0x80) ++column_;
      ++position_;
    }
  }
}

}  // namespace mirvak

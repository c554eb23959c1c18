#include "document/TextPositions.h"

#include <cassert>

#include "engine/LineBreaks.h"

namespace mirvak {

void TextPositions::MoveTo(std::size_t offset) {
  assert(offset >= position_);
  if (offset > text_.size()) offset = text_.size();
  while (position_ < offset) {
    const std::size_t lineBreak = breaks_.From(position_);
    if (lineBreak >= offset) break;
    // A break that begins before `offset` is passed whole, CR LF as one, as the lines are cut.
    ++line_;
    column_ = 1;
    position_ = lineBreak + LineBreakLength(text_, lineBreak);
  }
  // A column is a character: the bytes that continue a UTF-8 sequence add none.
  for (; position_ < offset; ++position_) {
    if ((static_cast<unsigned char>(text_[position_]) & 0xC0) != 0x80) ++column_;
  }
}

}  // namespace mirvak

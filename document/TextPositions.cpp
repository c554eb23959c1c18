#include "document/TextPositions.h"

#include "base/LineBreaks.h"

namespace mirvak {

void TextPositions::MoveTo(std::size_t offset) {
  if (offset > text_.size()) offset = text_.size();
  // Passing a CR LF whole can put the walk one past the place asked last.
  if (offset <= position_) return;
  // The lines between here and `offset` are counted sixteen bytes at a time where the processor
  // compares sixteen at once; then the start of `offset`'s line is found from its end. A break
  // that begins before `offset` is passed whole, CR LF as one, as the lines are cut, so the walk
  // never stops between a CR and its LF.
  const std::size_t breaks = CountLineBreaks(text_.substr(position_, offset - position_));
  if (breaks != 0) {
    line_ += static_cast<int>(breaks);
    column_ = 1;
    position_ = LineStart(text_, offset);
  }
  // A column is a character: the bytes that continue a UTF-8 sequence add none.
  for (; position_ < offset; ++position_) {
    if ((static_cast<unsigned char>(text_[position_]) & 0xC0) != 0x80) ++column_;
  }
}

}  // namespace mirvak

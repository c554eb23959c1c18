// Lines and columns of places in a text, for messages that name them.
//
// A line ends at CR LF, at a lone CR and at a lone LF, as the document's lines are cut. Lines and
// columns are 1-based; a column counts characters (UTF-8 sequences), not bytes, so it is the
// column an editor shows. The walk only goes forwards: the places are asked in ascending order,
// and one pass over the text answers them all.
#pragma once

#include <cstddef>
#include <string_view>

namespace mirvak {

class TextPositions {
 public:
  explicit TextPositions(std::string_view text) : text_(text) {}

  // Moves to `offset`, which is not before the last one.
  void MoveTo(std::size_t offset);

  int Line() const { return line_; }
  int Column() const { return column_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  int line_ = 1;
  // Counted on the way, so that many places on one long line cost one walk over it, not one each.
  int column_ = 1;
};

}  // namespace mirvak

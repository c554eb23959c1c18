// A short account of how one text differs from another, line by line, for a person reading it:
// the lines between the part both texts begin with and the part both end with, the old ones
// marked "-" and the new ones "+", as a unified diff marks them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mirvak {

// The lines of `before` and of `after` (cut at every line break, as a run cuts them) that differ
// between their common first and last lines: "-" and the old line, then "+" and the new one, each
// ending with "\n". At most `maxLines` of each side are shown; the rest of that side is counted in
// one more line, "-... N more lines" or "+... N more lines". Empty when the texts are equal.
std::string ShortLineDiff(std::string_view before, std::string_view after,
                          std::size_t maxLines = 20);

}  // namespace mirvak

#include "document/LineDiff.h"

#include <algorithm>
#include <vector>

namespace mirvak {

namespace {

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void AppendSide(std::string& out, char mark, const std::vector<std::string_view>& lines,
                std::size_t from, std::size_t to, std::size_t maxLines) {
  const std::size_t shown = std::min(to - from, maxLines);
  for (std::size_t i = from; i < from + shown; ++i) {
    out += mark;
    out += lines[i];
    out += '\n';
  }
  if (to - from > shown) {
    out += mark;
    out += "... " + std::to_string(to - from - shown) + " more lines\n";
  }
}

}  // namespace

std::string ShortLineDiff(std::string_view before, std::string_view after, std::size_t maxLines) {
  if (before == after) return {};
  const std::vector<std::string_view> old = LinesOf(before);
  const std::vector<std::string_view> now = LinesOf(after);
  std::size_t first = 0;
  while (first < old.size() && first < now.size() && old[first] == now[first]) ++first;
  std::size_t oldEnd = old.size();
  std::size_t nowEnd = now.size();
  while (oldEnd > first && nowEnd > first && old[oldEnd - 1] == now[nowEnd - 1]) {
    --oldEnd;
    --nowEnd;
  }
  std::string out;
  AppendSide(out, '-', old, first, oldEnd, maxLines);
  AppendSide(out, '+', now, first, nowEnd, maxLines);
  // Texts that differ only in their bytes between lines (a CR, or the last line's break).
  if (out.empty()) out = "(only the line breaks differ)\n";
  return out;
}

}  // namespace mirvak

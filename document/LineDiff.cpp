#include "document/LineDiff.h"

#include <algorithm>
#include <vector>

#include "base/LineBreaks.h"

namespace mirvak {

namespace {

// The lines of a file's text as a run cuts them. A break at the very end ends the last line and
// adds no empty one after it, and an empty text has no lines.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  LineCutter cutter(text);
  for (std::string_view line; cutter.Next(line);) lines.push_back(line);
  // The empty line after the final break, or the empty text's one line.
  if (lines.back().empty()) lines.pop_back();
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
  // Texts that differ only in their breaks: CR LF for a lone CR or LF, or the last line's break.
  if (out.empty()) out = "(only the line breaks differ)\n";
  return out;
}

}  // namespace mirvak

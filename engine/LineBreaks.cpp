#include "engine/LineBreaks.h"

#include "engine/ByteScan.h"

namespace mirvak {

std::size_t FinalLineBreakLength(std::string_view text) {
  if (text.empty()) return 0;
  if (text.back() == '\r') return 1;
  if (text.back() != '\n') return 0;
  return text.size() >= 2 && text[text.size() - 2] == '\r' ? 2 : 1;
}

std::size_t CountLineBreaks(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Every CR is a break, and every LF that no CR stands before; counted without a branch.
    count += static_cast<std::size_t>((c == '\n' && (i == 0 || text[i - 1] != '\r')) | (c == '\r'));
  }
  return count;
}

std::string FirstLineBreak(std::string_view text) {
  const std::size_t at = text.find_first_of(kCrLf);
  if (at == std::string_view::npos) return "\n";
  return std::string(text.substr(at, LineBreakLength(text, at)));
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  NextByteOf<2> breaks(text, {'\r', '\n'});
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t at = breaks.From(start);
    lines.emplace_back(text.substr(start, at - start));
    if (at == text.size()) break;
    start = at + LineBreakLength(text, at);
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineBreak) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + lineBreak.size();
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text.append(lineBreak);
    text.append(lines[i]);
  }
  return text;
}

std::string ConvertLineBreaks(std::string_view text, std::string_view lineBreak) {
  std::string converted;
  converted.reserve(text.size() + text.size() / 16);
  NextByteOf<2> breaks(text, {'\r', '\n'});
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = breaks.From(start);
    converted.append(text.substr(start, at - start));
    if (at == text.size()) break;
    converted.append(lineBreak);
    start = at + LineBreakLength(text, at);
  }
  return converted;
}

std::size_t MakeLineBreaksCrLf(std::string& text, std::size_t spare) {
  std::size_t breaks = 0;
  std::size_t added = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Counted without a branch; a byte is at most one of the two lone kinds.
    const bool loneLf = c == '\n' && (i == 0 || text[i - 1] != '\r');
    const bool loneCr = c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
    breaks += static_cast<std::size_t>(loneLf | (c == '\r'));
    added += static_cast<std::size_t>(loneLf) + static_cast<std::size_t>(loneCr);
  }
  if (added == 0) return breaks;
  const std::size_t size = text.size();
  if (text.capacity() < size + added) text.reserve(size + added + spare);
  text.resize(size + added);
  // Working from the end, each byte moves to its place before anything in front of it is
  // overwritten (the write position never falls behind the read position), so no second buffer
  // is needed.
  char* bytes = text.data();
  std::size_t read = size;
  std::size_t write = size + added;
  while (read > 0 && write > read) {
    const char c = bytes[--read];
    if (c == '\n' && read > 0 && bytes[read - 1] == '\r') {  // CR LF stays
      bytes[--write] = '\n';
      bytes[--write] = '\r';
      --read;
    } else if (c == '\n' || c == '\r') {  // a lone break; a CR before an LF was taken above
      bytes[--write] = '\n';
      bytes[--write] = '\r';
    } else {
      bytes[--write] = c;
    }
  }
  return breaks;
}

}  // namespace mirvak

#include "engine/LineBreaks.h"

#include <cstdint>
#include <cstring>

#include "engine/ByteScan.h"

namespace mirvak {

std::size_t FinalLineBreakLength(std::string_view text) {
  if (text.empty()) return 0;
  if (text.back() == '\r') return 1;
  if (text.back() != '\n') return 0;
  return text.size() >= 2 && text[text.size() - 2] == '\r' ? 2 : 1;
}

namespace {

struct BreakCounts {
  std::size_t breaks = 0;
  std::size_t lone = 0;  // breaks that are not CR LF
};

// Every CR is a break, and every LF that no CR stands before. Eight bytes at a time where they
// hold no break: a line is usually much longer than that.
BreakCounts CountBreaks(std::string_view text) {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  BreakCounts counts;
  std::size_t i = 0;
  while (i < size) {
    if (i + 8 <= size && !HasLineBreakByte(bytes + i)) {
      i += 8;
      continue;
    }
    if (bytes[i] == '\r') {
      ++counts.breaks;
      if (i + 1 < size && bytes[i + 1] == '\n') {
        i += 2;
        continue;
      }
      ++counts.lone;
    } else if (bytes[i] == '\n') {  // the LF of a CR LF was stepped over
      ++counts.breaks;
      ++counts.lone;
    }
    ++i;
  }
  return counts;
}

}  // namespace

std::size_t CountLineBreaks(std::string_view text) { return CountBreaks(text).breaks; }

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
  // Both passes go eight bytes at a time where those hold no break.
  const std::size_t size = text.size();
  const auto [breaks, added] = CountBreaks(text);
  if (added == 0) return breaks;
  if (text.capacity() < size + added) text.reserve(size + added + spare);
  text.resize(size + added);
  // Working from the end, each byte moves to its place before anything in front of it is
  // overwritten (the write position never falls behind the read position), so no second buffer
  // is needed. Eight bytes without a break move at once: they are loaded before they are stored.
  char* bytes = text.data();
  std::size_t read = size;
  std::size_t write = size + added;
  while (read > 0 && write > read) {
    if (read >= 8 && !HasLineBreakByte(bytes + read - 8)) {
      std::uint64_t block;
      std::memcpy(&block, bytes + read - 8, 8);
      read -= 8;
      write -= 8;
      std::memcpy(bytes + write, &block, 8);
      continue;
    }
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

#include "engine/Syntax.h"

#include <cstring>
#include <string>

#include "base/ByteScan.h"
#include "base/FoldCase.h"
#include "base/LineBreaks.h"

namespace mirvak {

void SplitSentences(std::string_view text, std::vector<std::string_view>& sentences) {
  // Counting first lets the list be made once at its final size: on a large text, growing it by
  // doubling would touch about twice the memory.
  std::size_t count = 0;
  for (const char delimiter : kSentenceDelimiters) {
    for (const char* at = text.data(); at != nullptr;) {
      const std::size_t left = static_cast<std::size_t>(text.data() + text.size() - at);
      at = static_cast<const char*>(left == 0 ? nullptr : std::memchr(at, delimiter, left));
      if (at != nullptr) {
        ++count;
        ++at;
      }
    }
  }
  sentences.reserve(sentences.size() + count);
  NextByteOf<3> delimiters(text, kSentenceDelimiters);
  std::size_t start = 0;
  for (std::size_t at = delimiters.From(0); at < text.size(); at = delimiters.From(at + 1)) {
    sentences.push_back(text.substr(start, at + 1 - start));
    start = at + 1;
  }
}

std::string_view SentenceAt(std::string_view text, std::size_t offset) {
  // A plain walk: a sentence is short, while a scan for a delimiter that the rest of the text
  // lacks would run to its end.
  if (offset >= text.size()) return {};
  std::size_t end = offset;
  while (end < text.size() && !IsDelimiter(text[end])) ++end;
  return text.substr(offset, end + 1 - offset);  // substr stops at the text's end
}

bool IsAnswersMarkerLine(std::string_view line) {
  if (line == kAnswersMarker) return true;
  // Folding changes a text's length by at most a factor of three either way, so a line whose
  // length is out of that range is not folded at all.
  if (line.size() > kAnswersMarker.size() * 3 || line.size() * 3 < kAnswersMarker.size()) {
    return false;
  }
  // The marker is its own folded form.
  return FoldCase(line) == kAnswersMarker;
}

std::size_t FirstAnswersMarkerLine(std::string_view text, std::size_t from, std::size_t to) {
  // Folding maps letters alone, and nothing to a hyphen, so a line that folds to the marker
  // begins with the marker's hyphens byte for byte: only the lines that do are read, and the walk
  // from one to the next passes the rest of the text at the speed of memchr.
  constexpr std::string_view kHyphens = kAnswersMarker.substr(0, 8);
  static_assert(kHyphens == "--------" && kAnswersMarker[kHyphens.size()] != '-');
  NextByteOf<2> breaks(text, {'\r', '\n'});
  for (std::size_t at = text.find(kHyphens, from); at != std::string_view::npos && at <= to;) {
    const std::size_t end = breaks.From(at);
    const bool startsLine = at == 0 || IsLineBreakByte(text[at - 1]);
    if (startsLine && IsAnswersMarkerLine(text.substr(at, end - at))) return at;
    if (end == text.size()) break;
    at = text.find(kHyphens, end);
  }
  return std::string_view::npos;
}

}  // namespace mirvak

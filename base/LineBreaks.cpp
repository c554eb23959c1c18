#include "base/LineBreaks.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "base/ByteScan.h"

namespace mirvak {

std::size_t FinalLineBreakLength(std::string_view text) {
  if (text.empty()) return 0;
  if (text.back() == '\r') return 1;
  if (text.back() != '\n') return 0;
  return text.size() >= 2 && text[text.size() - 2] == '\r' ? 2 : 1;
}

std::size_t NextLineBreak(std::string_view text, std::size_t from) {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  std::size_t at = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a line of a long text is usually longer than that, and a call of
  // memchr for each of the two bytes costs more than the scan on a short one.
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (; at + 16 <= size; at += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const int found = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(b, carriageReturn), _mm_cmpeq_epi8(b, lineFeed)));
    if (found != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
    }
  }
#endif
  for (; at + 8 <= size && !HasLineBreakByte(bytes + at); at += 8) {
  }
  while (at < size && !IsLineBreakByte(bytes[at])) ++at;
  return at;
}

std::size_t LineStart(std::string_view text, std::size_t at) {
  assert(at <= text.size());
  std::size_t last = at;
  while (last > 0 && !IsLineBreakByte(text[last - 1])) --last;
  if (last == 0) return 0;
  // The byte before `last` is the last byte of a break, or a CR whose LF is the byte at `at`.
  return last - 1 + LineBreakLength(text, last - 1);
}

namespace {

struct BreakCounts {
  std::size_t breaks = 0;
  std::size_t lone = 0;  // breaks that are not CR LF
};

// Every CR is a break, and every LF that no CR stands before. Sixteen bytes at a time where the
// processor compares sixteen at once: of the CRs, the LFs and the LFs right after a CR, each
// counted in one-byte lanes. Elsewhere eight bytes at a time where they hold no break: a line is
// usually much longer than that.
BreakCounts CountBreaks(std::string_view text) {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  BreakCounts counts;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const std::size_t blocks = size / 16;
  std::size_t crs = 0;
  std::size_t lfs = 0;
  std::size_t pairs = 0;
  __m128i previousCr = _mm_setzero_si128();
  for (std::size_t block = 0; block < blocks;) {
    __m128i crLanes = _mm_setzero_si128(), lfLanes = _mm_setzero_si128();
    __m128i pairLanes = _mm_setzero_si128();
    // At most 255 blocks, so that no lane passes 255; a matching lane is -1.
    const std::size_t end = std::min(blocks, block + 255);
    for (; block < end; ++block) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + block * 16));
      const __m128i cr = _mm_cmpeq_epi8(b, carriageReturn);
      const __m128i lf = _mm_cmpeq_epi8(b, lineFeed);
      crLanes = _mm_sub_epi8(crLanes, cr);
      lfLanes = _mm_sub_epi8(lfLanes, lf);
      pairLanes = _mm_sub_epi8(pairLanes, _mm_and_si128(BytesBefore(cr, previousCr), lf));
      previousCr = cr;
    }
    crs += LaneSum(crLanes);
    lfs += LaneSum(lfLanes);
    pairs += LaneSum(pairLanes);
  }
  counts.breaks = crs + lfs - pairs;
  counts.lone = crs + lfs - 2 * pairs;
  i = blocks * 16;
  // A CR LF across the end of the blocks: its CR was counted as a lone break, and its LF is none.
  if (i > 0 && i < size && bytes[i - 1] == '\r' && bytes[i] == '\n') {
    --counts.lone;
    ++i;
  }
#endif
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
  const std::size_t size = text.size();
  const auto [breaks, added] = CountBreaks(text);
  if (added == 0) return breaks;
  if (text.capacity() < size + added) text.reserve(size + added + spare);
  text.resize(size + added);
  // Working from the end, each line moves to its place whole before anything in front of it is
  // overwritten (the write position never falls behind the read position), so no second buffer
  // is needed. The breaks are found from the end (PreviousByte), each kind's last one kept until
  // the walk passes it, so each byte is looked at once for each kind; a text without CRs is
  // searched for them once. Once the write position meets the read position, the rest is in place
  // already.
  char* bytes = text.data();
  std::size_t read = size;
  std::size_t write = size + added;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t lastCr = PreviousByte(bytes, read, '\r');
  std::size_t lastLf = PreviousByte(bytes, read, '\n');
  while (write > read) {
    // A kept position at or past `read` has been passed; one of kNone stays so.
    if (lastCr != kNone && lastCr >= read) lastCr = PreviousByte(bytes, read, '\r');
    if (lastLf != kNone && lastLf >= read) lastLf = PreviousByte(bytes, read, '\n');
    const std::size_t at =
        lastCr == kNone ? lastLf : (lastLf == kNone ? lastCr : std::max(lastCr, lastLf));
    // `write` > `read` means that a lone break is still ahead, so `at` is a break.
    const std::size_t line = read - at - 1;
    write -= line;
    std::memmove(bytes + write, bytes + at + 1, line);
    read = at;
    if (bytes[at] == '\n' && at > 0 && bytes[at - 1] == '\r') --read;  // CR LF stays
    bytes[--write] = '\n';
    bytes[--write] = '\r';
  }
  return breaks;
}

}  // namespace mirvak

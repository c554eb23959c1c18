// Reading text faster than byte by byte: the next delimiter in a long text, and short words.
//
// Each byte of the set is searched with memchr, and its last position found is kept until the
// walk passes it, so every byte of the text is scanned at most once per value of the set however
// many delimiters the walk stops at.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The sixteen-byte scans where the processor has SSE2; MIRVAK_PORTABLE_BYTE_SCAN forces the
// eight-byte ones that every other processor runs, so that a test checks them on any machine.
#if defined(__SSE2__) && !defined(MIRVAK_PORTABLE_BYTE_SCAN)
#define MIRVAK_BYTE_SCAN_SSE2 1
#include <emmintrin.h>
#endif

namespace mirvak {

// Up to eight bytes of `data` (1 <= size <= 8) in one number, with fixed-size loads only: a
// memcpy of a variable size costs more than the rest of a short word's hashing. Every byte of the
// range is in the result and no byte outside it is read; for sizes that are not 1, 2, 4 or 8
// some bytes are read twice, which does not matter to a hash or to a test of every byte.
inline std::uint64_t LoadUpTo8(const char* data, std::size_t size) {
  if (size >= 4) {
    std::uint32_t low;
    std::uint32_t high;
    std::memcpy(&low, data, 4);
    std::memcpy(&high, data + size - 4, 4);
    return (static_cast<std::uint64_t>(high) << 32) | low;
  }
  const auto first = static_cast<unsigned char>(data[0]);
  const auto middle = static_cast<unsigned char>(data[size / 2]);
  const auto last = static_cast<unsigned char>(data[size - 1]);
  return (static_cast<std::uint64_t>(first) << 16) | (static_cast<std::uint64_t>(middle) << 8) |
         last;
}

// The top bit of each of the eight bytes of `block` that equals the byte repeated in `pattern`,
// exactly: a byte that equals it becomes zero, and no borrow crosses a byte.
inline std::uint64_t EqualBytes(std::uint64_t block, std::uint64_t pattern) {
  constexpr std::uint64_t kLow7 = 0x0101010101010101ull * 0x7F;
  const std::uint64_t x = block ^ pattern;
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// True when one of the eight bytes at `data` is a CR or an LF.
inline bool HasLineBreakByte(const char* data) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::uint64_t block;
  std::memcpy(&block, data, 8);
  return (EqualBytes(block, kOnes * '\r') | EqualBytes(block, kOnes * '\n')) != 0;
}

// Position of the first `byte` of `text` at or after `from`, or the text's size when there is
// none, eight bytes at a time. Meant for short distances, such as from one space of a sentence to
// the next, where a call of memchr costs more than the scan.
inline std::size_t NextByte(std::string_view text, std::size_t from, char byte) {
  static_assert(std::endian::native == std::endian::little);  // the lowest address is lowest
  const std::uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(byte);
  std::size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t block;
    std::memcpy(&block, text.data() + at, 8);
    const std::uint64_t equal = EqualBytes(block, pattern);
    if (equal != 0) return at + static_cast<std::size_t>(std::countr_zero(equal)) / 8;
  }
  while (at < text.size() && text[at] != byte) ++at;
  return at;
}

// Position of the last `byte` among the first `end` bytes of `data`, or -1 (as a size) when there
// is none, eight bytes at a time: PreviousByte where the C library has no memrchr.
inline std::size_t PreviousByteInBlocks(const char* data, std::size_t end, char byte) {
  static_assert(std::endian::native == std::endian::little);  // the highest address is highest
  const std::uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(byte);
  std::size_t at = end;
  for (; at >= 8; at -= 8) {
    std::uint64_t block;
    std::memcpy(&block, data + at - 8, 8);
    const std::uint64_t equal = EqualBytes(block, pattern);
    if (equal != 0) return at - 1 - static_cast<std::size_t>(std::countl_zero(equal)) / 8;
  }
  while (at > 0 && data[at - 1] != byte) --at;
  return at == 0 ? static_cast<std::size_t>(-1) : at - 1;
}

// The same, with memrchr where the C library has it. It is asked for windows of at most 4 KiB,
// from the end back, so that a call costs what it scans even where memrchr looks at its whole
// range first (as under AddressSanitizer): a walk from the end of a text of short lines would
// otherwise cost the square of the text's size.
inline std::size_t PreviousByte(const char* data, std::size_t end, char byte) {
#if defined(__GLIBC__)
  constexpr std::size_t kWindow = std::size_t{4} << 10;
  for (std::size_t high = end; high > 0;) {
    const std::size_t low = high > kWindow ? high - kWindow : 0;
    const void* found = ::memrchr(data + low, byte, high - low);
    if (found != nullptr) return static_cast<std::size_t>(static_cast<const char*>(found) - data);
    high = low;
  }
  return static_cast<std::size_t>(-1);
#else
  return PreviousByteInBlocks(data, end, byte);
#endif
}

// The bytes of a text that bound what the reader finds in it: every "?" ends a question, every
// "." or CR may end a statement, and no sentence holds more words than word starts (bytes above
// 32 other than "." and "?" that follow no such byte). A CR right after a ".", "?" or CR ends a
// sentence of that CR alone, which is blank and no statement, so only the others are counted.
// Known before reading, they let the reader make its lists once at a size they never outgrow,
// and not much larger.
struct SentenceByteCounts {
  std::size_t questionMarks = 0;
  std::size_t fullStops = 0;
  std::size_t carriageReturnsAfterText = 0;  // CRs not right after ".", "?" or CR
  std::size_t wordStarts = 0;
};

#if defined(MIRVAK_BYTE_SCAN_SSE2)
// The sum of the sixteen one-byte lanes of `lanes`.
inline std::size_t LaneSum(__m128i lanes) {
  alignas(16) std::uint64_t halves[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(halves), _mm_sad_epu8(lanes, _mm_setzero_si128()));
  return static_cast<std::size_t>(halves[0] + halves[1]);
}

// Whether the last of the sixteen bytes of a comparison's result is set.
inline bool LastLaneSet(__m128i mask) { return (_mm_movemask_epi8(mask) & 0x8000) != 0; }

// The mask of the byte before each byte: `mask` moved up one byte, with the last byte of the
// block before.
inline __m128i BytesBefore(__m128i mask, __m128i previous) {
  return _mm_or_si128(_mm_slli_si128(mask, 1), _mm_srli_si128(previous, 15));
}
#endif

// Counted sixteen bytes at a time where the processor compares sixteen at once, else eight at a
// time, each count in one-byte lanes that are added up before they can overflow: a text of many
// megabytes is counted in a small part of the time it takes to read it.
inline SentenceByteCounts CountSentenceBytes(std::string_view text) {
  SentenceByteCounts counts;
  const char* const bytes = text.data();
  std::size_t at = 0;
  bool inWord = false;          // whether the byte before `at` is a word byte
  bool afterDelimiter = false;  // whether it is ".", "?" or CR
#if defined(MIRVAK_BYTE_SCAN_SSE2)
  // A lane that matches is all ones, -1, so subtracting it counts it.
  const __m128i questionMark = _mm_set1_epi8('?');
  const __m128i fullStop = _mm_set1_epi8('.');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i thirtyThree = _mm_set1_epi8(33);
  const std::size_t blocks = text.size() / 16;
  __m128i previousWord = _mm_setzero_si128();
  __m128i previousDelimiter = _mm_setzero_si128();
  for (std::size_t block = 0; block < blocks;) {
    __m128i questionMarks = _mm_setzero_si128(), fullStops = _mm_setzero_si128();
    __m128i carriageReturns = _mm_setzero_si128(), wordStarts = _mm_setzero_si128();
    // At most 255 blocks, so that no lane passes 255.
    const std::size_t end = std::min(blocks, block + 255);
    for (; block < end; ++block) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + block * 16));
      const __m128i question = _mm_cmpeq_epi8(b, questionMark);
      const __m128i stop = _mm_cmpeq_epi8(b, fullStop);
      const __m128i cr = _mm_cmpeq_epi8(b, carriageReturn);
      // Unsigned: a byte is above 32 exactly when the larger of it and 33 is the byte.
      const __m128i above32 = _mm_cmpeq_epi8(_mm_max_epu8(b, thirtyThree), b);
      const __m128i questionOrStop = _mm_or_si128(question, stop);
      const __m128i word = _mm_andnot_si128(questionOrStop, above32);
      const __m128i delimiter = _mm_or_si128(questionOrStop, cr);
      questionMarks = _mm_sub_epi8(questionMarks, question);
      fullStops = _mm_sub_epi8(fullStops, stop);
      carriageReturns = _mm_sub_epi8(
          carriageReturns, _mm_andnot_si128(BytesBefore(delimiter, previousDelimiter), cr));
      wordStarts =
          _mm_sub_epi8(wordStarts, _mm_andnot_si128(BytesBefore(word, previousWord), word));
      previousWord = word;
      previousDelimiter = delimiter;
    }
    counts.questionMarks += LaneSum(questionMarks);
    counts.fullStops += LaneSum(fullStops);
    counts.carriageReturnsAfterText += LaneSum(carriageReturns);
    counts.wordStarts += LaneSum(wordStarts);
  }
  at = blocks * 16;
  inWord = LastLaneSet(previousWord);
  afterDelimiter = LastLaneSet(previousDelimiter);
#else
  // The byte before a byte is found by moving a mask up one byte, which is the byte at the next
  // lower address only where the lower address holds the lower bits.
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLow7 = kOnes * 0x7F;
  constexpr std::uint64_t kHigh = kOnes * 0x80;
  const auto equalBytes = [](std::uint64_t block, char c) {
    return EqualBytes(block, kOnes * static_cast<unsigned char>(c));
  };
  // The sum of the eight one-byte lanes of `lanes`.
  const auto laneSum = [](std::uint64_t lanes) -> std::size_t {
    constexpr std::uint64_t kEven = 0x00FF00FF00FF00FFull;
    const std::uint64_t pairs = (lanes & kEven) + ((lanes >> 8) & kEven);
    return static_cast<std::size_t>((pairs * 0x0001000100010001ull) >> 48);
  };
  const std::size_t blocks = text.size() / 8;
  std::uint64_t previousWord = 0;       // the word-byte mask of the block before
  std::uint64_t previousDelimiter = 0;  // and its delimiter mask
  for (std::size_t block = 0; block < blocks;) {
    std::uint64_t questionMarks = 0, fullStops = 0, carriageReturns = 0, wordStarts = 0;
    // At most 255 blocks, so that no lane passes 255.
    const std::size_t end = std::min(blocks, block + 255);
    for (; block < end; ++block) {
      std::uint64_t b;
      std::memcpy(&b, bytes + block * 8, 8);
      const std::uint64_t question = equalBytes(b, '?');
      const std::uint64_t stop = equalBytes(b, '.');
      const std::uint64_t carriageReturn = equalBytes(b, '\r');
      // (b & 0x7F) + 0x5F reaches 0x80 exactly when b & 0x7F is above 32; bytes of 0x80 and more
      // have the top bit already.
      const std::uint64_t above32 = (((b & kLow7) + kOnes * 0x5F) | b) & kHigh;
      const std::uint64_t word = above32 & ~question & ~stop;
      const std::uint64_t delimiter = question | stop | carriageReturn;
      // The masks of the byte before each byte: the masks moved up one byte, with the last byte
      // of the block before.
      const std::uint64_t wordBefore = (word << 8) | (previousWord >> 56);
      const std::uint64_t delimiterBefore = (delimiter << 8) | (previousDelimiter >> 56);
      questionMarks += question >> 7;
      fullStops += stop >> 7;
      carriageReturns += (carriageReturn & ~delimiterBefore) >> 7;
      wordStarts += (word & ~wordBefore) >> 7;
      previousWord = word;
      previousDelimiter = delimiter;
    }
    counts.questionMarks += laneSum(questionMarks);
    counts.fullStops += laneSum(fullStops);
    counts.carriageReturnsAfterText += laneSum(carriageReturns);
    counts.wordStarts += laneSum(wordStarts);
  }
  at = blocks * 8;
  inWord = (previousWord >> 63) != 0;
  afterDelimiter = (previousDelimiter >> 63) != 0;
#endif
  for (; at < text.size(); ++at) {
    const char c = bytes[at];
    const bool wordByte = static_cast<unsigned char>(c) > 32 && c != '.' && c != '?';
    counts.wordStarts += static_cast<std::size_t>(wordByte && !inWord);
    inWord = wordByte;
    counts.questionMarks += static_cast<std::size_t>(c == '?');
    counts.fullStops += static_cast<std::size_t>(c == '.');
    counts.carriageReturnsAfterText += static_cast<std::size_t>(c == '\r' && !afterDelimiter);
    afterDelimiter = c == '.' || c == '?' || c == '\r';
  }
  return counts;
}

template <std::size_t N>
class NextByteOf {
 public:
  NextByteOf(std::string_view text, std::array<char, N> bytes) : text_(text), bytes_(bytes) {
    found_.fill(0);
    valid_.fill(false);
  }

  // Position of the first byte of the set at or after `from`; the text's size when none is.
  std::size_t From(std::size_t from) {
    std::size_t nearest = text_.size();
    for (std::size_t k = 0; k < N; ++k) {
      if (!valid_[k] || (found_[k] < from && found_[k] != text_.size())) {
        const void* hit = from < text_.size()
                              ? std::memchr(text_.data() + from, bytes_[k], text_.size() - from)
                              : nullptr;
        found_[k] = hit == nullptr
                        ? text_.size()
                        : static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
        valid_[k] = true;
      }
      if (found_[k] < nearest) nearest = found_[k];
    }
    return nearest;
  }

 private:
  std::string_view text_;
  std::array<char, N> bytes_;
  std::array<std::size_t, N> found_;
  std::array<bool, N> valid_;
};

}  // namespace mirvak

// The byte scans agree with a plain walk over the bytes. This file is built twice: into the base
// tests, with the scans this processor runs, and on its own with MIRVAK_PORTABLE_BYTE_SCAN, with
// the eight-byte scans of a processor without SSE2.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/ByteScan.h"

namespace mirvak {

using namespace std::string_view_literals;

namespace {

// A text with every byte outside printable ASCII written as \xNN.
std::string Visible(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      shown += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

// The counts the reader sizes its lists by, taken sixteen or eight bytes at a time, are those of
// a plain walk over the bytes, at every length and alignment and for every kind of byte.
TEST(ByteScan, CountsTheBytesThatBoundTheReadersListsExactly) {
  const auto walk = [](std::string_view text) {
    SentenceByteCounts counts;
    bool inWord = false;
    char before = 0;  // the text's start counts as no delimiter
    for (const char c : text) {
      const bool wordByte = static_cast<unsigned char>(c) > 32 && c != '.' && c != '?';
      if (wordByte && !inWord) ++counts.wordStarts;
      inWord = wordByte;
      if (c == '?') ++counts.questionMarks;
      if (c == '.') ++counts.fullStops;
      if (c == '\r' && before != '.' && before != '?' && before != '\r') {
        ++counts.carriageReturnsAfterText;
      }
      before = c;
    }
    return counts;
  };
  const std::string_view alphabet = "a .?\r\n\t\x00\x20\x21\x7F\x80\xFF\xA0Z-"sv;
  std::uint32_t state = 12345;  // a fixed sequence: the same texts on every run
  for (std::size_t length = 0; length < 4200; length += 1 + length / 7) {
    for (int variant = 0; variant < 4; ++variant) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        // Runs of one kind of byte now and then, so that words and gaps span whole blocks.
        const std::size_t pick = variant == 3 ? (i / 13) % alphabet.size() : (state >> 16);
        text += alphabet[pick % alphabet.size()];
      }
      SCOPED_TRACE(Visible(text.substr(0, 40)) + " (" + std::to_string(length) + " bytes)");
      const SentenceByteCounts fast = CountSentenceBytes(text);
      const SentenceByteCounts plain = walk(text);
      EXPECT_EQ(fast.questionMarks, plain.questionMarks);
      EXPECT_EQ(fast.fullStops, plain.fullStops);
      EXPECT_EQ(fast.carriageReturnsAfterText, plain.carriageReturnsAfterText);
      EXPECT_EQ(fast.wordStarts, plain.wordStarts);
    }
  }
  // More than 255 blocks of the same byte, so that the lanes are added up on the way.
  const std::string stops(5000, '.');
  EXPECT_EQ(CountSentenceBytes(stops).fullStops, 5000u);
  const std::string words = [] {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "ab ";
    return text;
  }();
  EXPECT_EQ(CountSentenceBytes(words).wordStarts, 3000u);
}

TEST(ByteScan, FindsTheNextByteAsAPlainWalkDoes) {
  const std::string_view alphabet = "ab .?\r\n\x00\xFF"sv;
  std::uint32_t state = 777;
  for (std::size_t length = 0; length < 300; length += 1 + length / 5) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      text += alphabet[(state >> 16) % alphabet.size()];
    }
    SCOPED_TRACE(Visible(text.substr(0, 40)) + " (" + std::to_string(length) + " bytes)");
    NextByteOf<3> delimiters(text, {'\r', '.', '?'});
    for (std::size_t from = 0; from <= length; ++from) {
      std::size_t plain = from;
      while (plain < length && text[plain] != '\r' && text[plain] != '.' && text[plain] != '?') {
        ++plain;
      }
      ASSERT_EQ(delimiters.From(from), plain) << "from " << from;
      std::size_t space = from;
      while (space < length && text[space] != ' ') ++space;
      ASSERT_EQ(NextByte(text, from, ' '), space) << "from " << from;
    }
  }
}

}  // namespace

}  // namespace mirvak

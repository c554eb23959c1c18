// Lines and columns of places in a text: the same as a walk over every byte, however the lines
// break and whatever the places asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/TextPositions.h"

namespace mirvak {
namespace {

struct Place {
  int line;
  int column;
};

// A byte at a time: CR LF, a lone CR and a lone LF each end a line, and a column counts the
// bytes that begin a UTF-8 sequence.
Place WalkTo(std::string_view text, std::size_t offset) {
  Place place{1, 1};
  for (std::size_t at = 0; at < offset && at < text.size();) {
    if (text[at] == '\r' || text[at] == '\n') {
      at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
      ++place.line;
      place.column = 1;
      continue;
    }
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) ++place.column;
    ++at;
  }
  return place;
}

TEST(TextPositions, EveryPlaceIsWhereAWalkOverTheBytesFindsIt) {
  const std::vector<std::string> pieces = {"a", "bc ", "\xC3\xA9", "\r\n", "\r", "\n", "\n\r", "."};
  std::uint32_t state = 99;  // a fixed sequence: the same texts on every run
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const std::size_t length = next() % 60;
    for (std::size_t i = 0; i < length; ++i) text += pieces[next() % pieces.size()];
    TextPositions positions(text);
    // Ascending places, some repeated, some on one line, some between CR and LF, some past the
    // end (which counts as the end).
    for (std::size_t offset = 0; offset <= text.size() + 2; offset += next() % 4) {
      SCOPED_TRACE("round " + std::to_string(round) + ", offset " + std::to_string(offset));
      positions.MoveTo(offset);
      const Place expected = WalkTo(text, offset);
      ASSERT_EQ(positions.Line(), expected.line);
      ASSERT_EQ(positions.Column(), expected.column);
    }
  }
}

}  // namespace
}  // namespace mirvak

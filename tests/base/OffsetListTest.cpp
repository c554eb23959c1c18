/*
 * Splices an OffsetList and compares the whole result with the offsets expected. Each case builds
 * its list by push_back, calls Replace once and copies the list into a plain vector, so a wrong
 * length, order or value shows alike. The move may be negative, and the last two cases cross the
 * four-byte limit.
 */
#include "base/OffsetList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace mirvak {
namespace {

OffsetList ListOf(const std::vector<std::uint64_t>& offsets) {
  OffsetList list;
  for (const std::uint64_t offset : offsets) list.push_back(offset);
  return list;
}

std::vector<std::uint64_t> Entries(const OffsetList& list) {
  std::vector<std::uint64_t> entries;
  for (std::size_t i = 0; i < list.size(); ++i) entries.push_back(list[i]);
  return entries;
}

// Replace splices in place and moves the offsets after the splice, widening the list when an
// offset no longer fits in four bytes.
TEST(OffsetList, ReplaceSplicesAndMovesTheRest) {
  constexpr std::uint64_t kBig = std::uint64_t{1} << 33;
  struct Case {
    const char* name;
    std::vector<std::uint64_t> before;
    std::size_t first;
    std::size_t count;
    std::vector<std::uint64_t> with;
    std::int64_t delta;
    std::vector<std::uint64_t> after;
  };
  // The delta reaches the offsets behind the splice and not those put in: in "fewer put in", 10,
  // 20 and 30 leave, 10 enters as it stands, and 40 becomes 25.
  const Case kCases[] = {
      {"one for one", {0, 10, 20, 30}, 1, 1, {12}, 5, {0, 12, 25, 35}},
      {"more put in", {0, 10, 20}, 1, 1, {11, 15}, 7, {0, 11, 15, 27}},
      {"fewer put in", {0, 10, 20, 30, 40}, 1, 3, {10}, -15, {0, 10, 25}},
      {"only moved", {0, 10, 20}, 1, 0, {}, -5, {0, 5, 15}},
      {"at the end", {0, 10}, 2, 0, {12, 14}, 0, {0, 10, 12, 14}},
      {"all of it", {3, 4}, 0, 2, {}, 0, {}},
      {"widened by the move", {0, 10}, 1, 0, {}, static_cast<std::int64_t>(kBig), {0, kBig + 10}},
      {"widened by what is put in", {0, 10}, 1, 1, {kBig}, 0, {0, kBig}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OffsetList list = ListOf(c.before);
    list.Replace(c.first, c.count, c.with, c.delta);
    EXPECT_EQ(Entries(list), c.after);
  }
}

}  // namespace
}  // namespace mirvak

// The large arrays' memory: blocks of every size hold what is written into them, and a chunked
// list keeps its entries in place while it moves from chunks of its own to slabs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/ChunkedList.h"
#include "engine/LargeBlocks.h"

namespace mirvak {
namespace {

TEST(LargeBlocks, EveryBlockHoldsItsBytesAndIsAlignedForAnyType) {
  struct Case {
    const char* name;
    std::size_t bytes;
  };
  const Case kCases[] = {
      {"one byte", 1},
      {"just below a filled block", kFilledBlockBytes - 1},
      {"a filled block", kFilledBlockBytes},
      {"just below a large block", kLargeBlockBytes - 1},
      {"a large block", kLargeBlockBytes},
      {"just above a large block", kLargeBlockBytes + 1},
      {"several huge pages and a bit", 5 * kLargeBlockBytes + 12345},
  };
  for (const TmBlockUse use : {TmBlockUse::Growing, TmBlockUse::FilledAtOnce}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(use == TmBlockUse::Growing ? "growing" : "filled at once");
      auto* block = static_cast<unsigned char*>(AllocateBlock(c.bytes, use));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
      std::memset(block, 0xA5, c.bytes);
      EXPECT_EQ(block[0], 0xA5);
      EXPECT_EQ(block[c.bytes - 1], 0xA5);
      FreeBlock(block, c.bytes, use);
    }
  }
}

TEST(LargeBlocks, ALargeVectorGrowsAndKeepsItsEntries) {
  TmLargeVector<std::uint64_t> values;
  for (std::uint64_t i = 0; i < 1'000'000; ++i) values.push_back(i * 3);
  for (std::uint64_t i = 0; i < values.size(); i += 9973) ASSERT_EQ(values[i], i * 3);
  TmLargeString text(3 * kLargeBlockBytes, 'x');
  text += "end";
  EXPECT_EQ(text.substr(text.size() - 4), "xend");
  TmFilledVector<std::uint32_t> table(kFilledBlockBytes, 7);
  table.assign(2 * kFilledBlockBytes, 9);  // made again, larger
  EXPECT_EQ(table.front(), 9u);
  EXPECT_EQ(table.back(), 9u);
}

TEST(ChunkedList, EntriesStayPutPastTheChunksOfItsOwnAndAcrossSlabs) {
  struct Entry {
    std::uint64_t low;
    std::uint64_t high;
  };
  TmChunkedList<Entry> list;
  // Far past the first chunks and over several slabs, then down and up again, as a search's path
  // goes: the chunks are reused and the entries below stay as they were.
  constexpr std::size_t kCount = 600'000;
  for (std::size_t i = 0; i < kCount; ++i) list.push_back(Entry{i, ~i});
  const Entry* kept = &list[kCount / 2];
  for (std::size_t i = 0; i < kCount / 3; ++i) list.pop_back();
  for (std::size_t i = list.size(); i < kCount + 5000; ++i) list.push_back(Entry{i, i});
  EXPECT_EQ(&list[kCount / 2], kept) << "an entry never moves";
  ASSERT_EQ(list.size(), kCount + 5000);
  for (std::size_t i = 0; i < list.size(); i += 997) {
    SCOPED_TRACE(i);
    const bool rewritten = i >= kCount - kCount / 3;
    EXPECT_EQ(list[i].low, i);
    EXPECT_EQ(list[i].high, rewritten ? i : ~i);
  }
  list.clear();
  EXPECT_TRUE(list.empty());
  list.push_back(Entry{7, 8});
  EXPECT_EQ(list.back().high, 8u);
}

}  // namespace
}  // namespace mirvak

// The large arrays' memory: blocks of every size hold what is written into them, and a chunked
// list keeps its entries in place while it moves from chunks of its own to slabs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "base/ChunkedList.h"
#include "base/LargeBlocks.h"

namespace mirvak {
namespace {

TEST(LargeBlocks, EveryBlockHoldsItsBytesAndIsAlignedForAnyType) {
  struct Case {
    const char* name;
    std::size_t bytes;
  };
  const Case kCases[] = {
      {"one byte", 1},
      {"just below a shared block", kPooledBlockBytes - 1},
      {"a shared block", kPooledBlockBytes},
      {"just above a shared block", kPooledBlockBytes + 1},
      {"just below a large block", kLargeBlockBytes - 1},
      {"a large block", kLargeBlockBytes},
      {"just above a large block", kLargeBlockBytes + 1},
      {"several huge pages and a bit", 5 * kLargeBlockBytes + 12345},
  };
  for (const bool unpooled : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(unpooled ? "made while unpooled" : "made as usual");
      unsigned char* block;
      {
        const UnpooledBlocks scope(unpooled);
        block = static_cast<unsigned char*>(AllocateBlock(c.bytes));
      }
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
      std::memset(block, 0xA5, c.bytes);
      EXPECT_EQ(block[0], 0xA5);
      EXPECT_EQ(block[c.bytes - 1], 0xA5);
      FreeBlock(block, c.bytes);  // freed outside the scope it was made in
    }
  }
}

// Blocks of every size that shares huge pages, made and freed in a shuffled order, some on other
// threads and some while unpooled, never overlap: each keeps the bytes written into it until it
// is freed, and freed room is reused.
TEST(LargeBlocks, SharedBlocksNeverOverlapWhateverTheOrderAndThread) {
  struct Block {
    unsigned char* bytes;
    std::size_t size;
    unsigned char fill;
  };
  std::vector<Block> live;
  std::uint32_t state = 7;  // a fixed sequence: the same blocks on every run
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  const auto check = [](const Block& block) {
    for (std::size_t i = 0; i < block.size; i += 4093) ASSERT_EQ(block.bytes[i], block.fill);
    ASSERT_EQ(block.bytes[block.size - 1], block.fill);
  };
  for (int step = 0; step < 1500; ++step) {
    if (!live.empty() && next() % 5 < 2) {
      const std::size_t k = next() % live.size();
      check(live[k]);
      if (::testing::Test::HasFatalFailure()) return;
      const Block gone = live[k];
      live[k] = live.back();
      live.pop_back();
      if (step % 7 == 0) {  // freed on a thread of its own
        std::thread([gone] { FreeBlock(gone.bytes, gone.size); }).join();
      } else {
        FreeBlock(gone.bytes, gone.size);
      }
      continue;
    }
    const std::size_t size = kPooledBlockBytes + next() % (kLargeBlockBytes - kPooledBlockBytes);
    const UnpooledBlocks scope(step % 11 == 0);
    auto* bytes = static_cast<unsigned char*>(AllocateBlock(size));
    const auto fill = static_cast<unsigned char>(step);
    std::memset(bytes, fill, size);
    live.push_back(Block{bytes, size, fill});
    if (live.size() > 24) {  // keep some tens of megabytes at most
      check(live.front());
      FreeBlock(live.front().bytes, live.front().size);
      live.erase(live.begin());
    }
  }
  for (const Block& block : live) {
    check(block);
    FreeBlock(block.bytes, block.size);
  }
}

TEST(LargeBlocks, ALargeVectorGrowsAndKeepsItsEntries) {
  LargeVector<std::uint64_t> values;
  for (std::uint64_t i = 0; i < 1'000'000; ++i) values.push_back(i * 3);
  for (std::uint64_t i = 0; i < values.size(); i += 9973) ASSERT_EQ(values[i], i * 3);
  LargeString text(3 * kLargeBlockBytes, 'x');
  text += "end";
  EXPECT_EQ(text.substr(text.size() - 4), "xend");
  LargeVector<std::uint32_t> table(kPooledBlockBytes, 7);
  table.assign(2 * kPooledBlockBytes, 9);  // made again, larger
  EXPECT_EQ(table.front(), 9u);
  EXPECT_EQ(table.back(), 9u);
}

TEST(ChunkedList, EntriesStayPutPastTheChunksOfItsOwnAndAcrossSlabs) {
  struct Entry {
    std::uint64_t low;
    std::uint64_t high;
  };
  ChunkedList<Entry> list;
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

// Memory for the engine's large arrays, in blocks that the system may back with huge pages.
//
// A document of a million statements makes tables of tens of megabytes, and on a virtual machine
// the first touch of each 4 KiB page costs microseconds: a run can spend a third of its time
// taking page faults. A block of at least kLargeBlockBytes is therefore mapped on its own, at a
// 2 MiB boundary, and the huge pages it fills whole are marked as wanted, so that they fault in
// 2 MiB at a time (where the system allows it: on Linux with transparent huge pages "always" or
// "madvise"). A last huge page that the block fills only in part keeps its small pages: a huge
// page is resident whole once touched, and it would cost up to 2 MiB for a few bytes of a list
// that may never fill it.
//
// Blocks from 64 KiB up to a huge page share huge pages: they are cut from 2 MiB slabs in units
// of 64 KiB, and a freed block's units are reused by the next blocks that fit them
// (LargeBlocks.cpp tells how). A run makes a few hundred such blocks, mostly the steps of tables
// and lists that grow by doubling; on their own they would fault in page by page, and again at
// each step. A slab is resident whole once touched, so its free units cost memory too: a thread
// that makes many blocks it fills only in part asks for small pages instead (UnpooledBlocks).
//
// Smaller blocks, and every block elsewhere, come from operator new. Only the backing differs: a
// block's contents, its size and when it goes back are the caller's as with operator new.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace mirvak {

inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;
// The size from which a block is cut from the shared huge pages.
inline constexpr std::size_t kPooledBlockBytes = std::size_t{64} << 10;

// `bytes` of memory aligned for any type; throws std::bad_alloc when there is none.
void* AllocateBlock(std::size_t bytes);
// Gives back a block from AllocateBlock of the same `bytes`.
void FreeBlock(void* block, std::size_t bytes) noexcept;

// While one lives, the blocks below a huge page that its thread makes come from operator new,
// and are backed page by page as they are written, not from the shared huge pages. For a thread
// that makes many blocks it fills only in part, such as a reader that hands lists it has grown
// to another thread. Where a block is freed does not matter.
class UnpooledBlocks {
 public:
  // With `unpooled` false it changes nothing.
  explicit UnpooledBlocks(bool unpooled = true);
  ~UnpooledBlocks();
  UnpooledBlocks(const UnpooledBlocks&) = delete;
  UnpooledBlocks& operator=(const UnpooledBlocks&) = delete;

 private:
  bool was_;
};

template <typename T>
struct LargeAllocator {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = LargeAllocator<U>;
  };
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateBlock(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept { FreeBlock(block, count * sizeof(T)); }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

// A vector or string that may grow to millions of entries, or a table of some hundred kilobytes.
template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;
using LargeString = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;

}  // namespace mirvak

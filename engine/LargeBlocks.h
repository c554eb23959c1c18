// Memory for the engine's large arrays, in blocks that the system may back with huge pages.
//
// A document of a million statements makes tables of tens of megabytes, and on a virtual machine
// the first touch of each 4 KiB page costs microseconds: a run can spend a third of its time
// taking page faults. A block of at least kLargeBlockBytes is therefore mapped on its own, at a
// 2 MiB boundary, and the huge pages it fills whole are marked as wanted, so that they fault in
// 2 MiB at a time (where the system allows it: on Linux with transparent huge pages "always" or
// "madvise"). A last huge page that the block fills only in part keeps its small pages: a huge
// page is resident whole once touched, and it would cost up to 2 MiB for a few bytes. Smaller
// blocks, and every block elsewhere, come from operator new. Only the backing differs: a block's
// contents, its size and when it goes back are the caller's as with operator new.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace mirvak {

inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

// `bytes` of memory aligned for any type; throws std::bad_alloc when there is none.
void* AllocateBlock(std::size_t bytes);
// Gives back a block from AllocateBlock of the same `bytes`.
void FreeBlock(void* block, std::size_t bytes) noexcept;

template <typename T>
struct TmLargeAllocator {
  using value_type = T;
  TmLargeAllocator() = default;
  template <typename U>
  TmLargeAllocator(const TmLargeAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateBlock(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept { FreeBlock(block, count * sizeof(T)); }
  template <typename U>
  bool operator==(const TmLargeAllocator<U>&) const noexcept {
    return true;
  }
};

// A vector or string that may grow to millions of entries.
template <typename T>
using TmLargeVector = std::vector<T, TmLargeAllocator<T>>;
using TmLargeString = std::basic_string<char, std::char_traits<char>, TmLargeAllocator<char>>;

}  // namespace mirvak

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
// A block smaller than a huge page that is written whole as soon as it is made
// (TmBlockUse::FilledAtOnce: a hash table, a table with an entry per word) is mapped in one huge
// page from kFilledBlockBytes on. Every page of it is touched at once anyway, and a run makes
// few such tables, so the rest of the huge page is a small price for faulting it in one go.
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
// The size from which a block filled at once is mapped in a huge page.
inline constexpr std::size_t kFilledBlockBytes = std::size_t{512} << 10;

enum class TmBlockUse : std::uint8_t {
  Growing,       // filled over time, perhaps in part (a reserved list, a growing string)
  FilledAtOnce,  // written whole right after it is made
};

// `bytes` of memory aligned for any type; throws std::bad_alloc when there is none.
void* AllocateBlock(std::size_t bytes, TmBlockUse use = TmBlockUse::Growing);
// Gives back a block from AllocateBlock of the same `bytes` and `use`.
void FreeBlock(void* block, std::size_t bytes, TmBlockUse use = TmBlockUse::Growing) noexcept;

template <typename T, TmBlockUse kUse = TmBlockUse::Growing>
struct TmLargeAllocator {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = TmLargeAllocator<U, kUse>;
  };
  TmLargeAllocator() = default;
  template <typename U>
  TmLargeAllocator(const TmLargeAllocator<U, kUse>&) noexcept {}
  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateBlock(count * sizeof(T), kUse));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    FreeBlock(block, count * sizeof(T), kUse);
  }
  template <typename U>
  bool operator==(const TmLargeAllocator<U, kUse>&) const noexcept {
    return true;
  }
};

// A vector or string that may grow to millions of entries.
template <typename T>
using TmLargeVector = std::vector<T, TmLargeAllocator<T>>;
using TmLargeString = std::basic_string<char, std::char_traits<char>, TmLargeAllocator<char>>;
// A vector made at its size and written whole at once, such as a hash table.
template <typename T>
using TmFilledVector = std::vector<T, TmLargeAllocator<T, TmBlockUse::FilledAtOnce>>;

}  // namespace mirvak

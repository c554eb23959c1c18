#include "engine/LargeBlocks.h"

#include <cstdint>

// Under AddressSanitizer every block comes from operator new, so that the sanitizer watches the
// large arrays' bounds too.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRVAK_BLOCKS_FROM_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MIRVAK_BLOCKS_FROM_NEW 1
#endif

#if defined(__linux__) && !defined(MIRVAK_BLOCKS_FROM_NEW)
#define MIRVAK_BLOCKS_MAPPED 1
#include <sys/mman.h>
#endif

namespace mirvak {

#if defined(MIRVAK_BLOCKS_MAPPED)

namespace {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

// The size from which a block is mapped on its own.
std::size_t MappedFrom(TmBlockUse use) {
  return use == TmBlockUse::FilledAtOnce ? kFilledBlockBytes : kLargeBlockBytes;
}

}  // namespace

// A large block is mapped with a huge page's worth of slack, and the slack before the first 2 MiB
// boundary and after the block's end is unmapped again, so that the block starts on a boundary
// and every huge page it spans lies wholly inside it. Its size, rounded up to whole huge pages,
// is what FreeBlock unmaps.
void* AllocateBlock(std::size_t bytes, TmBlockUse use) {
  if (bytes < MappedFrom(use)) return ::operator new(bytes);
  if (bytes > static_cast<std::size_t>(-1) / 2) throw std::bad_alloc();
  const std::size_t size = RoundUp(bytes, kHugePageBytes);
  const std::size_t mapped = size + kHugePageBytes;
  void* map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(map);
  const std::uintptr_t aligned = RoundUp(start, kHugePageBytes);
  if (aligned > start) ::munmap(map, aligned - start);
  const std::uintptr_t end = start + mapped;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
#if defined(MADV_HUGEPAGE)
  // Advice only: where huge pages are not to be had, the block is backed as any other. The
  // advice covers the whole huge pages the block fills and stops short of a last one that it
  // fills only in part: a huge page is resident whole once touched, so that one would cost up to
  // 2 MiB for a few bytes; its small pages cost what is written.
  // A table filled at once that is smaller than a huge page takes one whole; a larger one is
  // treated as any other, since its huge pages are most of it and the part past them can be the
  // larger part of a huge page.
  const std::size_t whole = use == TmBlockUse::FilledAtOnce && bytes < kHugePageBytes
                                ? kHugePageBytes
                                : bytes / kHugePageBytes * kHugePageBytes;
  if (whole != 0) ::madvise(reinterpret_cast<void*>(aligned), whole, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void FreeBlock(void* block, std::size_t bytes, TmBlockUse use) noexcept {
  if (block == nullptr) return;
  if (bytes < MappedFrom(use)) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, RoundUp(bytes, kHugePageBytes));
}

#else

void* AllocateBlock(std::size_t bytes, TmBlockUse) { return ::operator new(bytes); }

void FreeBlock(void* block, std::size_t, TmBlockUse) noexcept { ::operator delete(block); }

#endif

}  // namespace mirvak

#include "base/LargeBlocks.h"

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

#include <algorithm>
#include <mutex>
#include <vector>
#endif

namespace mirvak {

namespace {
// Set on a thread while a UnpooledBlocks lives on it; only the mapped blocks look at it.
thread_local bool tUnpooled = false;
}  // namespace

#if defined(MIRVAK_BLOCKS_MAPPED)

namespace {

constexpr std::size_t kHugePageBytes = kLargeBlockBytes;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

// `size` bytes, a multiple of a huge page, mapped at a 2 MiB boundary, of which the first
// `advised` are marked for huge pages. The mapping takes a huge page's worth of slack, and the
// slack before the first boundary and after the end is unmapped again.
void* MapAligned(std::size_t size, std::size_t advised) {
  const std::size_t mapped = size + kHugePageBytes;
  void* map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(map);
  const std::uintptr_t aligned = RoundUp(start, kHugePageBytes);
  if (aligned > start) ::munmap(map, aligned - start);
  const std::uintptr_t end = start + mapped;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
#if defined(MADV_HUGEPAGE)
  // Advice only: where huge pages are not to be had, the block is backed as any other.
  if (advised != 0) ::madvise(reinterpret_cast<void*>(aligned), advised, MADV_HUGEPAGE);
#else
  (void)advised;
#endif
  return reinterpret_cast<void*>(aligned);
}

// Blocks from kPooledBlockBytes up to a huge page share huge pages. A run makes a few hundred of
// them (the steps of a growing table, the lists of a mid-size document), and on their own each
// would fault in page by page, and again after every step of growth. They are cut from slabs of
// one huge page each, in units of kPooledBlockBytes: a block takes the first run of free units
// long enough for it in the first slab that has one, and a slab that is free whole is given
// back. So a block costs at most a unit more than it holds, and a freed block's units are reused
// by the next blocks that fit them, without a fault.
//
// A slab is resident whole once touched, so the pool holds up to a slab more than its blocks for
// each slab they leave partly free; what it saves is their faults.
class BlockPool {
 public:
  void* Allocate(std::size_t bytes) {
    const std::size_t units = UnitsOf(bytes);
    const std::lock_guard<std::mutex> lock(mutex_);
    for (Slab& slab : slabs_) {
      const std::size_t at = FreeRun(slab.used, units);
      if (at != kNoRun) {
        slab.used |= RunMask(units) << at;
        return reinterpret_cast<void*>(slab.base + at * kPooledBlockBytes);
      }
    }
    slabs_.reserve(slabs_.size() + 1);  // before the mapping, which is then never lost
    const auto base = reinterpret_cast<std::uintptr_t>(MapAligned(kHugePageBytes, kHugePageBytes));
    slabs_.insert(
        std::upper_bound(slabs_.begin(), slabs_.end(), base,
                         [](std::uintptr_t b, const Slab& slab) { return b < slab.base; }),
        Slab{base, RunMask(units)});
    return reinterpret_cast<void*>(base);
  }

  // Gives back a block of `bytes` if one of the pool's slabs holds it; false if none does.
  bool Free(void* pointer, std::size_t bytes) noexcept {
    const auto block = reinterpret_cast<std::uintptr_t>(pointer);
    const std::uintptr_t base = block & ~(kHugePageBytes - 1);
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto slab =
        std::lower_bound(slabs_.begin(), slabs_.end(), base,
                         [](const Slab& slab, std::uintptr_t b) { return slab.base < b; });
    if (slab == slabs_.end() || slab->base != base) return false;
    const std::size_t at = (block - base) / kPooledBlockBytes;
    slab->used &= ~(RunMask(UnitsOf(bytes)) << at);
    if (slab->used == 0) {
      ::munmap(reinterpret_cast<void*>(base), kHugePageBytes);
      slabs_.erase(slab);
    }
    return true;
  }

 private:
  static constexpr std::size_t kUnits = kHugePageBytes / kPooledBlockBytes;
  static_assert(kUnits == 32);
  static constexpr std::size_t kNoRun = kUnits;

  struct Slab {
    std::uintptr_t base;
    std::uint32_t used;  // a bit per unit, the lowest for the unit at the base
  };

  static std::size_t UnitsOf(std::size_t bytes) {
    return (bytes + kPooledBlockBytes - 1) / kPooledBlockBytes;
  }
  static std::uint32_t RunMask(std::size_t units) {
    return units >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << units) - 1;
  }
  // Where the first run of `units` free units starts in `used`, or kNoRun.
  static std::size_t FreeRun(std::uint32_t used, std::size_t units) {
    for (std::size_t at = 0; at + units <= kUnits; ++at) {
      if ((used & (RunMask(units) << at)) == 0) return at;
    }
    return kNoRun;
  }

  std::mutex mutex_;
  std::vector<Slab> slabs_;  // in address order
};

// Never destroyed: a block may be freed by an object that outlives every other static.
BlockPool& Pool() {
  static BlockPool* const pool = new BlockPool;
  return *pool;
}

bool Pooled(std::size_t bytes) { return bytes >= kPooledBlockBytes && bytes < kHugePageBytes; }

}  // namespace

// A block of at least a huge page is mapped on its own, starting at a 2 MiB boundary, so that
// every huge page it spans lies wholly inside it; its size rounded up to whole huge pages is
// what FreeBlock unmaps. A block below a huge page comes from the pool, a small one from
// operator new.
void* AllocateBlock(std::size_t bytes) {
  if (Pooled(bytes) && !tUnpooled) return Pool().Allocate(bytes);
  if (bytes < kHugePageBytes) return ::operator new(bytes);
  if (bytes > static_cast<std::size_t>(-1) / 2) throw std::bad_alloc();
  // The advice covers the whole huge pages the block fills and stops short of a last one that it
  // fills only in part: a huge page is resident whole once touched, so that one would cost up to
  // 2 MiB for a few bytes; its small pages cost what is written.
  return MapAligned(RoundUp(bytes, kHugePageBytes), bytes / kHugePageBytes * kHugePageBytes);
}

void FreeBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  // A block below a huge page came from operator new if no slab of the pool holds it: it was made
  // while its thread kept its blocks out of the pool.
  if (bytes >= kHugePageBytes) {
    ::munmap(block, RoundUp(bytes, kHugePageBytes));
  } else if (!Pooled(bytes) || !Pool().Free(block, bytes)) {
    ::operator delete(block);
  }
}

#else

void* AllocateBlock(std::size_t bytes) { return ::operator new(bytes); }

void FreeBlock(void* block, std::size_t) noexcept { ::operator delete(block); }

#endif

UnpooledBlocks::UnpooledBlocks(bool unpooled) : was_(tUnpooled) {
  tUnpooled = was_ || unpooled;
}
UnpooledBlocks::~UnpooledBlocks() { tUnpooled = was_; }

}  // namespace mirvak

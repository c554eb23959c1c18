// A list that grows at its end in fixed chunks, for state that can reach millions of entries in
// one question's search (the path, the rules searched).
//
// Growing never copies what is there: a new chunk is added, so the peak is the entries held plus
// at most one slab (below), never the twice-the-size moment of a doubling vector. An entry stays
// where it is while the list grows. Chunks are kept when the list shrinks, so a search that
// reaches the same depth again allocates nothing, until Shrink gives back what is far past the
// end.
//
// The first chunks are allocated one by one, so that a short list costs little; a list that
// outgrows them takes its further chunks from slabs of a large block each (LargeBlocks.h), so
// that a list of millions of entries faults in huge pages rather than in small ones.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/LargeBlocks.h"

namespace mirvak {

template <typename T>
class ChunkedList {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // 1024 entries to a chunk: for entries of 16 bytes, 16 KiB, large enough that the table of
  // chunks stays small and cached, small enough that a short list costs little.
  static constexpr std::size_t kChunkBits = 10;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t i) {
    assert(i < size_);
    return chunks_[i >> kChunkBits][i & (kChunkSize - 1)];
  }
  const T& operator[](std::size_t i) const {
    assert(i < size_);
    return chunks_[i >> kChunkBits][i & (kChunkSize - 1)];
  }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }

  void push_back(const T& entry) {
    if (size_ == chunks_.size() * kChunkSize) AddChunks();
    chunks_[size_ >> kChunkBits][size_ & (kChunkSize - 1)] = entry;
    ++size_;
  }
  void pop_back() {
    assert(size_ > 0);
    --size_;
  }
  void clear() { size_ = 0; }

  // Gives back the slabs past the one that holds the list's end and `spare` more, so that a list
  // that was long and is short again holds little more than its entries; a spare slab keeps a
  // list that moves up and down about a slab's end from allocating each time.
  void Shrink(std::size_t spare) {
    const std::size_t chunksInUse = (size_ + kChunkSize - 1) >> kChunkBits;
    while (!slabs_.empty()) {
      const std::size_t firstChunk = own_.size() + (slabs_.size() - 1) * kSlabChunks;
      if (firstChunk < chunksInUse + spare * kSlabChunks) break;
      slabs_.pop_back();
      chunks_.resize(firstChunk);
    }
  }

 private:
  // Chunks allocated one by one before the list takes slabs.
  static constexpr std::size_t kOwnChunks = 16;
  // Chunks to a slab: as many as a large block holds, so that a slab is one huge page and never
  // touches a second one for a few bytes past its first.
  static constexpr std::size_t kChunkBytes = kChunkSize * sizeof(T);
  static constexpr std::size_t kSlabChunks =
      kChunkBytes >= kLargeBlockBytes ? 1 : kLargeBlockBytes / kChunkBytes;
  static constexpr std::size_t kSlabBytes =
      kChunkBytes >= kLargeBlockBytes ? kChunkBytes : kLargeBlockBytes;
  struct SlabDeleter {
    void operator()(T* slab) const noexcept { FreeBlock(slab, kSlabBytes); }
  };

  void AddChunks() {
    if (own_.size() < kOwnChunks) {
      own_.push_back(std::make_unique_for_overwrite<T[]>(kChunkSize));
      chunks_.push_back(own_.back().get());
      return;
    }
    chunks_.reserve(chunks_.size() + kSlabChunks);
    slabs_.reserve(slabs_.size() + 1);
    slabs_.emplace_back(static_cast<T*>(AllocateBlock(kSlabBytes)));
    for (std::size_t c = 0; c < kSlabChunks; ++c)
      chunks_.push_back(slabs_.back().get() + c * kChunkSize);
  }

  std::vector<T*> chunks_;  // every chunk, in order
  std::vector<std::unique_ptr<T[]>> own_;
  std::vector<std::unique_ptr<T, SlabDeleter>> slabs_;
  std::size_t size_ = 0;
};

}  // namespace mirvak

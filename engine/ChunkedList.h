// A list that grows at its end in fixed chunks, for state that can reach millions of entries in
// one question's search (the path, the rules searched).
//
// Growing never copies what is there: a new chunk is added, so the peak is the entries held plus
// at most one chunk, never the twice-the-size moment of a doubling vector. An entry stays where
// it is while the list grows. Chunks are kept when the list shrinks, so a search that reaches the
// same depth again allocates nothing; Release gives them back.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace mirvak {

template <typename T>
class TmChunkedList {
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
    if (size_ == chunks_.size() * kChunkSize) {
      chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunkSize));
    }
    chunks_[size_ >> kChunkBits][size_ & (kChunkSize - 1)] = entry;
    ++size_;
  }
  void pop_back() {
    assert(size_ > 0);
    --size_;
  }
  void clear() { size_ = 0; }

  // Empties the list and gives back every chunk beyond the first `keep`.
  void Release(std::size_t keep = 0) {
    size_ = 0;
    if (chunks_.size() > keep) {
      chunks_.resize(keep);
      chunks_.shrink_to_fit();
    }
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace mirvak

/*
 * Hashes byte strings to 64 bits under a 128-bit key, either with a quick multiply-and-fold mix or
 * with SipHash-1-3. The mix seeds a state from key and length, folds sixteen-byte blocks into it
 * and ends in a finishing step that the head-only variant enters directly. Blocks are loaded in
 * the machine's byte order, so the same input can hash differently on another machine.
 */
#include "base/KeyedHash.h"

#include <cassert>
#include <cstring>
#include <random>

#include "base/ByteScan.h"

namespace mirvak {

namespace {

// `bits` must lie from 1 to 63, since with 0 the right shift would be by 64, which is undefined.
constexpr std::uint64_t RotateLeft(std::uint64_t value, int bits) {
  return (value << bits) | (value >> (64 - bits));
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1;
    v1 = RotateLeft(v1, 13);
    v1 ^= v0;
    v0 = RotateLeft(v0, 32);
    v2 += v3;
    v3 = RotateLeft(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = RotateLeft(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = RotateLeft(v1, 17);
    v1 ^= v2;
    v2 = RotateLeft(v2, 32);
  }

  void Compress(std::uint64_t block) {
    v3 ^= block;
    Round();
    v0 ^= block;
  }
};

// The product of `a` and `b` in 128 bits, its high and low halves folded together.
std::uint64_t MultiplyFold(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Product = unsigned __int128;
  const Product product = static_cast<Product>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#else
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t low = aLow * bLow, mid1 = aHigh * bLow, mid2 = aLow * bHigh;
  const std::uint64_t high = aHigh * bHigh;
  // Three terms below 2^32 cannot overflow 64 bits; what their sum holds above bit 31 is the carry
  // into the high half.
  const std::uint64_t middle = (low >> 32) + (mid1 & 0xFFFFFFFFu) + (mid2 & 0xFFFFFFFFu);
  const std::uint64_t productLow = (middle << 32) | (low & 0xFFFFFFFFu);
  const std::uint64_t productHigh = high + (mid1 >> 32) + (mid2 >> 32) + (middle >> 32);
  return productLow ^ productHigh;
#endif
}

std::uint64_t Load8(const char* data) {
  std::uint64_t block;
  std::memcpy(&block, data, 8);
  return block;
}

std::uint64_t MixStart(const HashKey& key, std::size_t length) {
  // The multiplier is odd, so under one key different lengths give different start states.
  return key.k0 ^ (static_cast<std::uint64_t>(length) * 0x9E3779B97F4A7C15ull);
}

std::uint64_t MixFinish(const HashKey& key, std::uint64_t first, std::uint64_t second,
                        std::uint64_t state) {
  const std::uint64_t mixed = MultiplyFold(first ^ key.k1, second ^ state);
  return MultiplyFold(mixed ^ key.k0, 0xD6E8FEB86659FD93ull ^ key.k1);
}

}  // namespace

std::uint64_t MixHash(const HashKey& key, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  std::uint64_t state = MixStart(key, bytes.size());
  // Exactly 16 bytes are left to the tail: an input of 40 takes two turns and leaves 8.
  while (left > 16) {
    state = MultiplyFold(Load8(data) ^ key.k1, Load8(data + 8) ^ state);
    data += 16;
    left -= 16;
  }
  // The last one to sixteen bytes, each in a place fixed by their number, which the state holds.
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  if (left > 8) {
    first = Load8(data);
    // Ends at the last byte and may overlap the first load: with 12 bytes left, the two cover
    // bytes 0 to 7 and 4 to 11.
    second = Load8(data + left - 8);
  } else if (left > 0) {
    first = LoadUpTo8(data, left);
  }
  return MixFinish(key, first, second, state);
}

// Matches MixHash because an input of at most eight bytes skips its loop and leaves `second` at 0.
std::uint64_t MixHashOfHead(const HashKey& key, std::uint64_t head, std::size_t length) {
  assert(length <= 8);
  return MixFinish(key, head, 0, MixStart(key, length));
}

const HashKey& ProcessHashKey() {
  // A local static is initialised once, even when several threads arrive together.
  static const HashKey key = [] {
    std::random_device source;
    const auto draw = [&source] {
      return (static_cast<std::uint64_t>(source()) << 32) ^ static_cast<std::uint64_t>(source());
    };
    const std::uint64_t k0 = draw();
    const std::uint64_t k1 = draw();
    return HashKey{k0, k1};
  }();
  return key;
}

std::uint64_t SipHash13(const HashKey& key, std::string_view bytes) {
  SipState state{key.k0 ^ 0x736F6D6570736575ull, key.k1 ^ 0x646F72616E646F6Dull,
                 key.k0 ^ 0x6C7967656E657261ull, key.k1 ^ 0x7465646279746573ull};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left >= 8) {
    std::uint64_t block;
    std::memcpy(&block, data, 8);  // the byte order of the machine: the key is secret anyway
    state.Compress(block);
    data += 8;
    left -= 8;
  }
  // The last block holds the remaining bytes and, in its top byte, the length, so that inputs of
  // different lengths never share their blocks.
  std::uint64_t last = static_cast<std::uint64_t>(bytes.size()) << 56;
  // At most seven bytes remain, filling bits 0 to 55 below the length: an 11-byte input puts three
  // here.
  for (std::size_t i = 0; i < left; ++i) last |= static_cast<std::uint64_t>(data[i]) << (8 * i);
  state.Compress(last);
  state.v2 ^= 0xFF;
  state.Round();
  state.Round();
  state.Round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace mirvak

#include "engine/KeyedHash.h"

#include <cstring>
#include <random>

namespace mirvak {

namespace {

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

}  // namespace

const TmHashKey& ProcessHashKey() {
  static const TmHashKey key = [] {
    std::random_device source;
    const auto draw = [&source] {
      return (static_cast<std::uint64_t>(source()) << 32) ^ static_cast<std::uint64_t>(source());
    };
    const std::uint64_t k0 = draw();
    const std::uint64_t k1 = draw();
    return TmHashKey{k0, k1};
  }();
  return key;
}

std::uint64_t SipHash13(const TmHashKey& key, std::string_view bytes) {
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
  for (std::size_t i = 0; i < left; ++i) last |= static_cast<std::uint64_t>(data[i]) << (8 * i);
  state.Compress(last);
  state.v2 ^= 0xFF;
  state.Round();
  state.Round();
  state.Round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace mirvak

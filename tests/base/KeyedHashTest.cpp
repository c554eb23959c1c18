// Keyed hashing: SipHash-1-3 and the vocabulary's hash depend on the key, every byte and the
// length, and spread words over a table's places.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteScan.h"
#include "base/KeyedHash.h"

namespace mirvak {

using namespace std::string_view_literals;

namespace {

// SipHash-1-3 under the all-zero key gives the values published for it, so the function is the
// one named and not merely some keyed hash.
TEST(KeyedHash, SipHash13GivesThePublishedValues) {
  const HashKey zero{0, 0};
  struct Case {
    std::string_view input;
    std::uint64_t hash;
  };
  const Case kCases[] = {
      {"", 0xd1fba762150c532cull},
      {"siphash", 0x8264ceeccb16bcbeull},
      {"digest-sip_hash", 0xce31007e34130c0aull},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.input));
    EXPECT_EQ(SipHash13(zero, c.input), c.hash);
  }
}

// SipHash-c-d as the SipHash paper describes it, written the plain way, byte by byte, with the
// rounds as parameters: checked against the paper's published SipHash-2-4 values, it is an
// independent reference for SipHash-1-3, which differs from it only in the number of rounds.
std::uint64_t ReferenceSipHash(int compressionRounds, int finalRounds, std::uint64_t k0,
                               std::uint64_t k1, const std::vector<std::uint8_t>& message) {
  const auto rotate = [](std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
  std::uint64_t v0 = k0 ^ 0x736f6d6570736575ull;
  std::uint64_t v1 = k1 ^ 0x646f72616e646f6dull;
  std::uint64_t v2 = k0 ^ 0x6c7967656e657261ull;
  std::uint64_t v3 = k1 ^ 0x7465646279746573ull;
  const auto round = [&] {
    v0 += v1;
    v1 = rotate(v1, 13);
    v1 ^= v0;
    v0 = rotate(v0, 32);
    v2 += v3;
    v3 = rotate(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotate(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotate(v1, 17);
    v1 ^= v2;
    v2 = rotate(v2, 32);
  };
  // The message, padded with zeros to seven bytes short of a multiple of eight, then its length
  // modulo 256 as the last byte; each eight bytes a little-endian word.
  std::vector<std::uint8_t> padded = message;
  while (padded.size() % 8 != 7) padded.push_back(0);
  padded.push_back(static_cast<std::uint8_t>(message.size() & 0xFF));
  for (std::size_t at = 0; at < padded.size(); at += 8) {
    std::uint64_t m = 0;
    for (int i = 7; i >= 0; --i) m = (m << 8) | padded[at + static_cast<std::size_t>(i)];
    v3 ^= m;
    for (int r = 0; r < compressionRounds; ++r) round();
    v0 ^= m;
  }
  v2 ^= 0xff;
  for (int r = 0; r < finalRounds; ++r) round();
  return v0 ^ v1 ^ v2 ^ v3;
}

std::vector<std::uint8_t> CountingBytes(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// Key 00 01 .. 0f, read as two little-endian words, as the paper's test vectors use it.
constexpr std::uint64_t kVectorK0 = 0x0706050403020100ull;
constexpr std::uint64_t kVectorK1 = 0x0F0E0D0C0B0A0908ull;

TEST(KeyedHash, TheReferenceSipHashGivesThePapersValues) {
  struct Case {
    const char* name;
    std::size_t length;  // message 00 01 .. (length - 1)
    std::uint64_t hash;
  };
  const Case kCases[] = {
      {"the paper's example, fifteen bytes", 15, 0xa129ca6149be45e5ull},
      {"the first test vector, empty", 0, 0x726fdb47dd0e0e31ull},
      {"the second test vector, one byte", 1, 0x74f839c593dc67fdull},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReferenceSipHash(2, 4, kVectorK0, kVectorK1, CountingBytes(c.length)), c.hash);
  }
}

// SipHash13 is the reference with one compression round and three final ones, for every length
// across several blocks and every place the last partial word can end.
TEST(KeyedHash, SipHash13AgreesWithTheReference) {
  const HashKey key{kVectorK0, kVectorK1};
  for (std::size_t length = 0; length <= 64; ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    const std::vector<std::uint8_t> message = CountingBytes(length);
    const std::string_view bytes(reinterpret_cast<const char*>(message.data()), message.size());
    EXPECT_EQ(SipHash13(key, bytes), ReferenceSipHash(1, 3, kVectorK0, kVectorK1, message));
  }
}

TEST(KeyedHash, DependsOnTheKeyAndOnEveryByteAndTheLength) {
  const HashKey keyA{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull};
  const HashKey keyB{0x0706050403020100ull, 0x0F0E0D0C0B0A0909ull};
  struct Case {
    const char* name;
    std::string_view a;
    std::string_view b;
  };
  const Case kCases[] = {
      {"one byte differs", "cats"sv, "catz"sv},
      {"a trailing NUL", "ab"sv, "ab\0"sv},
      {"empty and NUL", ""sv, "\0"sv},
      {"eight bytes and nine", "abcdefgh"sv, "abcdefgh\0"sv},
      {"a difference past the first block", "abcdefghij"sv, "abcdefghik"sv},
  };
  struct Hash {
    const char* name;
    std::uint64_t (*hash)(const HashKey&, std::string_view);
  };
  const Hash kHashes[] = {{"SipHash13", &SipHash13}, {"MixHash", &MixHash}};
  for (const Hash& h : kHashes) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(h.name) + ": " + c.name);
      EXPECT_EQ(h.hash(keyA, c.a), h.hash(keyA, c.a));
      EXPECT_NE(h.hash(keyA, c.a), h.hash(keyA, c.b));
      EXPECT_NE(h.hash(keyA, c.a), h.hash(keyB, c.a));
    }
  }
}

// A key of up to eight bytes hashes the same from its head (as a table's slot keeps it) as from
// its bytes.
TEST(KeyedHash, AShortKeyHashesTheSameFromItsHead) {
  const HashKey key{0x0123456789ABCDEFull, 0x1122334455667788ull};
  const std::string_view bytes = "abcdefgh"sv;
  for (std::size_t length = 0; length <= 8; ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    const std::string_view word = bytes.substr(0, length);
    const std::uint64_t head = length == 0 ? 0 : LoadUpTo8(word.data(), length);
    EXPECT_EQ(MixHashOfHead(key, head, length), MixHash(key, word));
  }
}

// A table takes the low bits of a hash. Words that differ only in a byte far from those bits, or
// only in their length, must still spread over the table's places, under any key.
TEST(KeyedHash, WordsThatDifferInOneByteSpreadOverTheLowBits) {
  const HashKey keys[] = {{1, 2}, {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull}};
  for (const HashKey& key : keys) {
    for (const std::size_t length : {std::size_t{8}, std::size_t{16}, std::size_t{24}}) {
      for (std::size_t place = 0; place < length; place += 7) {
        SCOPED_TRACE("length " + std::to_string(length) + ", byte " + std::to_string(place));
        std::set<std::uint64_t> lowBits;
        std::string word(length, 'a');
        for (int value = 0; value < 256; ++value) {
          word[place] = static_cast<char>(value);
          lowBits.insert(MixHash(key, word) & 0xFFF);
        }
        // 256 random values in 4096 places fill about 248 of them.
        EXPECT_GE(lowBits.size(), 235u);
      }
    }
    std::set<std::uint64_t> lowBits;
    for (std::size_t length = 0; length < 256; ++length) {
      lowBits.insert(MixHash(key, std::string(length, '\0')) & 0xFFF);
    }
    EXPECT_GE(lowBits.size(), 235u) << "lengths";
  }
}

TEST(KeyedHash, TheProcessKeyIsDrawnOnce) {
  EXPECT_EQ(&ProcessHashKey(), &ProcessHashKey());
  const HashKey& key = ProcessHashKey();
  EXPECT_FALSE(key.k0 == 0 && key.k1 == 0);
}

}  // namespace

}  // namespace mirvak

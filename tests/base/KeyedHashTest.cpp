// Keyed hashing: SipHash-1-3 and the vocabulary's hash depend on the key, every byte and the
// length, and spread words over a table's places.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <string_view>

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

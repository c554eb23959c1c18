// Keyed hashing with a key drawn afresh for every process.
//
// The vocabulary's index and the verdict search's fingerprints hash text and word sequences that
// come straight from the user's document. With a fixed hash a crafted document could make every
// key land in the same place; with a secret key chosen at random when the process starts, no
// fixed document can, because which inputs collide changes from one process to the next. Nothing
// that the program prints depends on the key: it only decides where entries lie in a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mirvak {

// The process's secret: 128 random bits, drawn once, on first use, from the system's source of
// randomness. The same for every caller within one process.
struct HashKey {
  std::uint64_t k0;
  std::uint64_t k1;
};
const HashKey& ProcessHashKey();

// The hash of the vocabulary's keys, a few times cheaper than SipHash on the short words of a
// document: every eight bytes are mixed with the key by a full 64 by 64 bit multiplication whose
// two halves are folded together, so that each bit of the result depends on every bit of the input,
// the length and the key. It is not a pseudo-random function as SipHash is, but which inputs
// collide depends on the key, drawn at random per process: a document cannot be made to crowd
// one place of the table without knowing it.
std::uint64_t MixHash(const HashKey& key, std::string_view bytes);
// MixHash of a key of at most eight bytes, given as its length and LoadUpTo8 of it (0 when
// empty): a table that keeps that much of each key can hash it again without reading the key.
std::uint64_t MixHashOfHead(const HashKey& key, std::uint64_t head, std::size_t length);

// SipHash-1-3 of `bytes` under `key`: one compression round per eight bytes and three
// finalisation rounds, a keyed pseudo-random function over the whole input and its length.
std::uint64_t SipHash13(const HashKey& key, std::string_view bytes);

}  // namespace mirvak

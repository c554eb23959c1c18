// The benchmark documents: seeded generators that write each one as a text file.
//
// The same kind and seed always give the same bytes (see Random.h). Class names are pseudo-words
// of two or more consonant-vowel syllables, or "c" and a number, so none is a link word and every
// name is a single word of the reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace mirvak {

// Bumped whenever a generator changes its output, so cached files of an older generator are
// never taken for the current ones.
inline constexpr int kGeneratorVersion = 1;

enum class BenchDocument {
  Taxonomy,       // T: 100,000 classes in a forest up to 16 levels deep, 10,000 questions
  LargeTaxonomy,  // M: T ten times over, 1,000,000 classes and 100,000 questions
  Lattice,        // L: 25 levels of 2 classes, each a child of both classes above
  Chain,          // C: c0 are c1 ... c999999 are c1000000, questions about its ends and middle
  Prose,          // P: 50 MB of statements and no questions
  Cycles,         // Y: 10,000 statements with many two- and three-cycles, 1,000 questions
  Flood,          // H: 200,000 eight-byte words crafted to collide under a fixed hash
  Words,          // W: 200,000 random eight-byte words, the floor for H
  Runaway,        // X: x are x x, and 100 distinct questions about x
  Growing,        // G: one 1,000-word statement holding its own first word, 1,000 questions
};

// "T", "M", "L", "C", "P", "Y", "H", "W", "X" or "G" (either case) to the document; nothing for any
// other text.
std::optional<BenchDocument> ParseBenchDocument(std::string_view letter);
char BenchDocumentLetter(BenchDocument document);

// What a generator wrote, for its log line.
struct GeneratedCounts {
  std::uint64_t Bytes = 0;
  std::uint64_t Statements = 0;
  std::uint64_t Questions = 0;
};

// Writes the document to `file`. Returns false when a write failed.
bool WriteBenchDocument(BenchDocument document, std::uint64_t seed, std::FILE* file,
                        GeneratedCounts& counts);
// The same into a new file at `path`. Returns false when it could not be made or written.
bool WriteBenchDocumentFile(BenchDocument document, std::uint64_t seed, const char* path,
                            GeneratedCounts& counts);

// The pseudo-word with number `index` among those of exactly `syllables` syllables.
std::string PseudoWord(std::uint64_t index, int syllables);

}  // namespace mirvak

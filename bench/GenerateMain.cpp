// mirvak_bench_generate: writes one benchmark document.
//
//   mirvak_bench_generate DOCUMENT SEED FILE   DOCUMENT is T, M, L, C, P, Y, H, W, X or G
//   mirvak_bench_generate --version            prints the generator version
//
// The file is written next to its final place and renamed into it, so an interrupted run never
// leaves a partial document that a cache would take for a whole one.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/Documents.h"

namespace mirvak {

}  // namespace mirvak

int main(int argc, char** argv) {
  using namespace mirvak;
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("%d\n", kGeneratorVersion);
    return 0;
  }
  const auto document = argc == 4 ? ParseBenchDocument(argv[1]) : std::nullopt;
  char* seedEnd = nullptr;
  const unsigned long long seed = argc == 4 ? std::strtoull(argv[2], &seedEnd, 10) : 0;
  if (!document || seedEnd == argv[2] || *seedEnd != '\0') {
    std::fprintf(stderr, "Usage: mirvak_bench_generate T|M|L|C|P|Y|H|W|X|G SEED FILE\n");
    return 2;
  }
  const std::string path = argv[3];
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "Cannot open file \"%s\". %s\n", partial.c_str(), std::strerror(errno));
    return 1;
  }
  GeneratedCounts counts;
  const bool written = WriteBenchDocument(*document, seed, file, counts);
  if (std::fclose(file) != 0 || !written || std::rename(partial.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "Cannot write file \"%s\". %s\n", path.c_str(), std::strerror(errno));
    std::remove(partial.c_str());
    return 1;
  }
  std::printf("%c seed %llu: %llu bytes, %llu statements, %llu questions -> %s\n",
              BenchDocumentLetter(*document), seed, static_cast<unsigned long long>(counts.Bytes),
              static_cast<unsigned long long>(counts.Statements),
              static_cast<unsigned long long>(counts.Questions), path.c_str());
  return 0;
}

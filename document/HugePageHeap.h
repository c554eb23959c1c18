// Backing the heap with huge pages, for programs that read large documents.
//
// A run over a large document touches hundreds of megabytes of fresh memory. With ordinary 4 KiB
// pages every first touch is a page fault, and on a virtual machine each costs microseconds: on a
// 50 MB document the faults alone took longer than everything else the run does. GNU libc backs
// its heap with transparent huge pages when the tunable glibc.malloc.hugetlb=1 is set, which
// makes the faults some 500 times fewer. Tunables are read only when a program starts, so the
// program starts itself again, once, with the tunable added, before it has read any input.
// Where that cannot be done (another system, no /proc) the program simply goes on as it is; a
// tunable the user already set is left alone.
#pragma once

#if defined(__linux__) && defined(__GLIBC__)
#include <unistd.h>

#include <cstdlib>
#include <string>
#endif

inline void RestartWithHugePageHeap(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
  const char* current = std::getenv("GLIBC_TUNABLES");
  std::string tunables = current != nullptr ? current : "";
  if (tunables.find("glibc.malloc.hugetlb") != std::string::npos) return;
  if (!tunables.empty()) tunables.push_back(':');
  tunables.append("glibc.malloc.hugetlb=1");
  if (::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  // Still here: the program could not be started again and goes on without huge pages.
#else
  (void)argv;
#endif
}

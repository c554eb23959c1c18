/*
 * Resolves a thread count of 0 to the cores, or to 1 when hardware_concurrency cannot tell and
 * gives 0.
 */
#include "engine/RunControl.h"

#include <algorithm>
#include <thread>

namespace mirvak {

unsigned RunControl::ThreadCount() const {
  if (Jobs != 0) return Jobs;
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace mirvak

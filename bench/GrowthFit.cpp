/*
 * Computes the slope between two measurements on log-log axes.
 */
#include "bench/GrowthFit.h"

#include <cassert>
#include <cmath>

namespace mirvak {

double GrowthExponent(double size1, double value1, double size2, double value2) {
  assert(size1 > 0 && size2 > 0 && value1 > 0 && value2 > 0 && size1 != size2);
  // Equal sizes would divide by log(1) = 0; doubled size with quadrupled value gives 2.
  return std::log(value2 / value1) / std::log(size2 / size1);
}

}  // namespace mirvak

// The exponent of a figure's growth between two sizes of a document.
#include <gtest/gtest.h>

#include "bench/GrowthFit.h"

using namespace mirvak;

TEST(GrowthFit, ExponentOfAPowerLawThroughTwoSizes) {
  struct Case {
    const char* name;
    double size1, value1, size2, value2, exponent;
  };
  // In "quadratic" the size grows by 4 (10 to 40) and the value by 16 (3 to 48), and log 16 / log
  // 4 is 2.
  const Case kCases[] = {
      {"linear", 1e5, 0.25, 1e6, 2.5, 1.0},
      {"constant", 1e5, 7.0, 1e6, 7.0, 0.0},
      {"quadratic", 10, 3, 40, 48, 2.0},
      {"ten times the size, 10^1.52 times the time", 1e5, 1.0, 1e6,
       33.113112148259127, 1.52},
      {"shrinking", 2, 8, 4, 2, -2.0},
      {"sizes in either order", 1e6, 2.5, 1e5, 0.25, 1.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Exact equality could fail on rounding alone: the 1.52 case gives its value as a rounded
    // decimal.
    EXPECT_NEAR(GrowthExponent(c.size1, c.value1, c.size2, c.value2), c.exponent, 1e-9);
  }
}

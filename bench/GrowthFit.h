// How a figure grows with the size of a document: the exponent k of v = c * n^k through two
// measurements, log(v2 / v1) / log(n2 / n1). A search whose time grows with the records it looks
// at, and not faster, has a time exponent no larger than its records' exponent.
#pragma once

namespace mirvak {

// Both sizes and both values positive, the sizes different.
double GrowthExponent(double size1, double value1, double size2, double value2);

}  // namespace mirvak

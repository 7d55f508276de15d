// A floating-point value's whole part as an int32, defined for every value: truncated toward zero, held at the
// ends of the int32 range beyond them, and 0 for a value that is no number. What outside data can carry (a
// saved game's scroll accumulator, a table's price times a rate) is converted through it, as a plain
// conversion of a value out of range is undefined.
#pragma once
#include <cstdint>

inline int32_t TruncateToInt32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

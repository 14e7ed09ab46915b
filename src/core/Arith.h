// Arithmetic shared by the whole program.
//
// Pixel sizes, cell positions, file contents and report numbers depend on these exact rules:
//  - Round: nearest integer, halves to the even neighbour (Round(2.5) = 2, Round(3.5) = 4);
//  - Trunc: cuts toward zero;
//  - integer division of non-negative values is C++ `/` (Pascal `div` also cuts toward zero).
// Float quantities are single precision (`float`) unless a formula says otherwise; Round and Trunc
// take a double so that a float argument is passed on exactly.
#pragma once

#include <cmath>
#include <cstdint>

namespace tessarik {

inline int Round(double x) { return static_cast<int>(std::nearbyint(x)); }
inline int64_t Round64(double x) { return static_cast<int64_t>(std::nearbyint(x)); }
inline int Trunc(double x) { return static_cast<int>(x); }

}  // namespace tessarik

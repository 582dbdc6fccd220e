// Outline grid: whether coordinates all lie on one grid of a power of two, coarse enough that a
// crossing reckoned in doubles (CrossingX) compares with a point's x exactly as the exact
// crossing does.
#pragma once
#include <cstdint>

// On a grid of 2^unit, coordinates of magnitude below 2^(unit + kExactGridBits): the
// differences then take 26 bits, their products 52, so a crossing's offset is reckoned exactly
// up to its quotient, and the quotient and the sum round to the side of x the exact values lie.
constexpr int32_t kExactGridBits = 25;

class OutlineGrid {
public:
    void Add(double v);
    // Whether every value added lies on the grid above; unit is its exponent.
    bool Exact() const;
    int32_t Unit() const { return lowest_; }
    // A value added, in units of the grid.
    int64_t Whole(double v) const;

private:
    bool finite_ = true;
    int32_t lowest_ = 0, highest_ = 0; // of the values' least set bit and above their top
    bool any_ = false;
};

// The volume of a Boolean result as CGAL's corefinement computes it, for checking the engine
// against an independent implementation.
#pragma once
#include <cstdint>
#include <vector>

namespace booltest {

struct Indexed {
    std::vector<double> xyz;    // three per vertex
    std::vector<uint32_t> tris; // three per face, counter-clockwise from outside
};

// '+' union, '-' first minus second, anything else intersection; NaN when CGAL fails.
double CgalBooleanVolume(const Indexed& first, const Indexed& second, int32_t operation);

} // namespace booltest

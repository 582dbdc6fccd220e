// WaxResample: carrying wax field values from one grid size to another by trilinear sampling,
// and the grid sizes a resample may ask for.
#pragma once
#include <cstdint>

// A grid size a resample may produce: more than 2 on each axis (the outer layer stays empty
// and the mapping divides by the size minus 2) and one a Wax may have (Wax::GridSizeUsable).
bool WaxResolutionAllowed(const int32_t size[3]);

// The old values (size n, index (n2 * y + z) * n0 + x) at the source point s, blended along
// axis 0, then 2, then 1. Coordinates below cell 1 or at or past the last cell take that cell.
float WaxSampleTrilinear(const float* values, const int32_t n[3], const float s[3]);

// Fills `out` (size m, each axis above 2) from `values` (size n, each axis 1 or more): the
// outer layer is -1.0, inner cell c samples (c - 1) * ((n - 2) / (m - 2)) + 1 on each axis.
void WaxResampleValues(const float* values, const int32_t n[3], float* out, const int32_t m[3]);

// FieldGrid: a regular grid of float field values in -1..1 (0 or more is inside the solid) and
// the three kernels that shape it: a smooth sphere, a smooth ellipsoid and smoothing within a
// sphere. Every kernel keeps off the outer faces, so a grid shaped only by them stays -1 there.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSIVector.h"

// The most values one grid may hold (2^24 floats, 64 MiB); larger grids are refused. The one
// limit of every field grid: Wax grids and keys and BioSphere lattices, whether sized by a
// window, a conversion or a document being read.
constexpr int64_t kFieldGridMaxValues = int64_t(1) << 24;

class FieldGrid {
public:
    // A grid of -1.0 everywhere, or null when a count is below 1, the product is above
    // kFieldGridMaxValues or memory runs out.
    static FieldGrid* Create(int32_t nx, int32_t ny, int32_t nz);
    FieldGrid(int32_t nx, int32_t ny, int32_t nz); // throws std::bad_alloc

    // Value (x, y, z) is element (y * nz + z) * nx + x: x fastest, then z, then y.
    int64_t Index(int32_t x, int32_t y, int32_t z) const { return (int64_t(y) * nz + z) * nx + x; }
    int64_t ValueCount() const { return int64_t(nx) * ny * nz; }
    float* Values() { return values_.data(); }
    const float* Values() const { return values_.data(); }

    // Kernels in grid coordinates. Each fills boxMin/boxMax with the inclusive box it visited
    // (clamped to 1..n-2 per axis; min above max visits nothing).
    void AddSphere(const OSIVector3& centre, float radius, float strength, int32_t boxMin[3],
                   int32_t boxMax[3]);
    void AddEllipsoid(const OSIVector3& centre, const OSIVector3& radii, float strength,
                      int32_t boxMin[3], int32_t boxMax[3]);
    // Moves each value towards the mean of its 26 neighbours, in place during the sweep.
    void SmoothSphere(const OSIVector3& centre, float radius, float strength, int32_t boxMin[3],
                      int32_t boxMax[3]);

    const int32_t nx, ny, nz;

private:
    void KernelBox(const OSIVector3& centre, const OSIVector3& extent, int32_t boxMin[3],
                   int32_t boxMax[3]) const;

    std::vector<float> values_;
};

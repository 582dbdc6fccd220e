// The shading passes' scanline pieces: the per-edge interpolants of 1/W, u/W and v/W, the
// shading-run phase of a band row, and the half-sample steps of a triangle.
#pragma once
#include <cstdint>

#include "render/core/NearClip.h"
#include "render/surface/SurfaceHelpers.h"

struct EdgeInterpolants {
    float x, xStep;
    float invW, invWStep;
    float uOverW, uOverWStep;
    float vOverW, vOverWStep;
};

// The edge from `upper` to `lower` evaluated at the image sample row `firstRow`; an edge
// without rows (lower.y - upper.y not above 0) leaves the record untouched.
void SetupEdgeInterpolants(EdgeInterpolants& edge, float firstRow, const CornerSetup& upper,
                           const CornerSetup& lower);
// The record one sample row further down.
void StepEdgeInterpolants(EdgeInterpolants& edge);

// The column offset at which shading runs of R = mask + 1 samples start on band row r, so that
// consecutive rows stagger their runs.
int32_t ShadingRunPhase(int32_t r, int32_t mask);

// 0.5 / |b - a| and 0.5 / |c - a| in sample units, each held within 0.0001..0.1 (a zero-length
// edge gives 0.1).
HalfSampleSteps TriangleHalfSampleSteps(const CornerSetup& a, const CornerSetup& b,
                                        const CornerSetup& c);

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

// 1/W, u/W and v/W along a span from the left edge at leftX to the right edge at rightX: their
// values at the left edge and their slopes per column.
struct SpanValues {
    double left[3], slope[3], leftX;

    SpanValues(double leftX, double rightX, const EdgeInterpolants& l, const EdgeInterpolants& r);
    // u and v at a column: (u/W) / (1/W) and (v/W) / (1/W).
    void At(int32_t column, float* u, float* v) const;
};

// The column offset at which shading runs of R = mask + 1 samples start on band row r, so that
// consecutive rows stagger their runs.
int32_t ShadingRunPhase(int32_t r, int32_t mask);

// 0.5 / |b - a| and 0.5 / |c - a| in sample units, each held within 0.0001..0.1 (a zero-length
// edge gives 0.1).
HalfSampleSteps TriangleHalfSampleSteps(const CornerSetup& a, const CornerSetup& b,
                                        const CornerSetup& c);

// The visibility pass's geometry: the corners of a clipped face, the depth of a face's plane at a
// sample position, and the edge of a triangle evaluated directly at each sample row.
#pragma once
#include <cstdint>
#include <functional>

#include "render/core/RenderFrame.h"

// The face's corner points after clipping; their number, 0, 3 or 4.
int32_t ClippedFaceCorners(const RenderFace& face, const ScreenPoint* corners[4]);

// The depth at (x, y) of the plane through the face's corners in sample space (for four corners
// the plane of the triangle with the larger area of 0, 1, 2 and 0, 2, 3). A face seen edge-on
// (its plane along the view) gives its nearest corner depth.
double FacePlaneDepth(const RenderFace& face, double x, double y);

// How a face being drawn stands against the face already present where both cover a sample: 0
// the drawn face in front everywhere, 1 the present face in front, 2 decide per sample (by
// depth ranges, then each face's corners against the other's plane). Each plane depth taken
// counts in *planeDepths when given.
uint32_t DepthOrderCode(const RenderFace& drawn, const RenderFace& present,
                        int64_t* planeDepths = nullptr);

// One edge of a triangle from its upper point to its lower point; x is its position at the
// current row, computed there from the end points (never stepped), so the result does not depend
// on the row a walk starts at and no conversion meets a value beyond the guard band.
struct VisibilityEdge {
    double px = 0.0, py = 0.0, dx = 0.0, dy = 0.0;
    double x = 0.0;
};
void SetupVisibilityEdge(VisibilityEdge& edge, double row, double px, double py, double qx,
                         double qy);
// The edge at the given sample row.
void StepVisibilityEdge(VisibilityEdge& edge, double row);

// Projected coordinates are held within this guard band before anything is converted.
constexpr double kGuardBand = 1e30;

// One row of a triangle walk: the whole-image sample row, the columns [c0, c1) it covers, both
// edges' x at the row and the corners (0-2, in the order given) at the upper and lower ends of
// the left and right edges.
struct TriangleSpan {
    int32_t row, c0, c1;
    double leftX, rightX;
    int leftUpper, leftLower, rightUpper, rightLower;
};

// Walks the rows of the triangle that lie in the sample rows [bandStart, bandEnd) with the
// top-left rule (samples on a left or top edge in, on a right or bottom edge out), each edge
// evaluated at the row itself; `span(TriangleSpan)` for each row with at least one sample among
// the columns [0, rowLength). Both the visibility and the shading passes walk with it, so shading
// meets exactly the samples visibility gave a face. Corners with a NaN coordinate give nothing.
void WalkTriangleRows(const float x[3], const float y[3], int32_t bandStart, int32_t bandEnd,
                      int32_t rowLength, const std::function<void(const TriangleSpan&)>& span);

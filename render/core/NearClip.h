// Render-space projection and near-plane clipping: every vertex in front of the near plane is
// projected into sample space, and every face is cut against the plane into a convex polygon of
// three or four corners (its own vertices and clip points), ready for the rasterisers.
#pragma once
#include <cstdint>

#include "platform/types/OSIMatrix.h"
#include "platform/types/OSITypes.h"
#include "render/core/RenderFrame.h"

// One corner as the rasterisers read it.
struct CornerSetup {
    float x, y, z, invW, uOverW, vOverW;
};

// A 4-component point through a row-major matrix for column vectors.
void TransformHomogeneous(const OSIMatrix& m, const float p[4], float out[4]);
// Projects the vertex into its screenPoint when its z lies in front of the plane
// z = -nearDistance; leaves it alone otherwise.
void ProjectRenderVertex(const MeshVertex* v, RenderVertex* rv, const OSIMatrix& projection,
                         float nearDistance);
// Projects every vertex and clips every face of the frame's objects (hidden ones included);
// 0, or 257 when a clip point cannot be made (the points made so far stay with the frame).
[[nodiscard]] OSIErr TransformSceneForRender(const OSIMatrix& projection, float nearDistance,
                                             RenderFrame& frame);
[[nodiscard]] OSIErr ClipFaceToNearPlane(RenderFace& face, const OSIMatrix& projection,
                                         float nearDistance, RenderFrame& frame);
// One polygon-clip step over the edge from corner a to corner b: appends a's link when a is in
// front and a clip point where the edge crosses the plane.
[[nodiscard]] OSIErr ClipFaceEdge(const MeshVertex* a, int ia, const MeshVertex* b, int ib,
                                  CornerLink links[4], int* count, const OSIMatrix& projection,
                                  float nearDistance, RenderFrame& frame);

// The clipped polygon's corners into setups; the number of triangles (0, 1 or 2), walked as the
// fan (0, i, i + 1).
int32_t SetupClippedFaceCorners(const RenderFace& face, CornerSetup setups[4]);
void SetupClippedCorner(CornerLink link, CornerSetup* setup);
// True when both ends of the face edge from corner a to corner (a + 1) mod 3 lie in front of the
// near plane; p and q are then their screen points.
bool GetClippedEdgeEnds(const RenderFace& face, int a, const ScreenPoint** p,
                        const ScreenPoint** q);

// One frame of the vector renderer, prepared: the scene at the frame's time in the camera's view
// space, projected onto the region map's grid and clipped at the near plane, with the per-face
// marks the tracer reads (outline edges for outline mode 1, face regions for fill modes 2 and 3).
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/types/OSIMatrix.h"
#include "render/core/RenderContext.h"
#include "render/core/RenderFrame.h"
#include "render/vector/RegionMap.h"
#include "render/vector/VectorFace.h"

class Camera;

class VectorFrame {
public:
    VectorFrame() = default;
    ~VectorFrame();
    VectorFrame(const VectorFrame&) = delete;
    VectorFrame& operator=(const VectorFrame&) = delete;

    // The face table's index of a mesh face of the frame, -1 for none.
    int32_t IndexOf(const MeshFace* face) const;
    VectorFace* Neighbour(const VectorFace& face, int k);

    RenderFrame render; // the corner links; its clip points are the frame's clip corners
    std::vector<VectorFace> faces;
    std::unordered_map<const MeshFace*, int32_t> faceIndex;
    Camera* camera = nullptr;
    OSIMatrix projection;
    float zmin = 0.0f, zmax = 0.0f;
    // Plane depths the rasteriser evaluated (order tests and per-cell comparisons).
    int64_t planeDepths = 0;
    // The shading's shadow rays reach the scene through this context while the frame holds it.
    RenderContext context;
    bool contextHeld = false;
};

// The camera of the flat list the index names, set to the Project's current time; null when the
// scene has fewer cameras.
Camera* FindRenderCamera(int32_t index);
// The scene at time t prepared and projected onto the map's grid; 1 when the render camera is
// missing, else the first non-zero status of the object preparation or the projection.
[[nodiscard]] OSIErr PrepareVectorFrame(RegionMap& map, float t, VectorFrame& frame);
void EndRenderAll(float t);

bool IsDegenerateFace(const MeshFace* face);
bool FacingDiffers(const VectorFace* a, const VectorFace* b);
void MarkOutlineEdges(VectorFrame& frame);
void MarkFaceOutlineEdges(VectorFrame& frame, VectorFace& face);
void ResetFaceRegions(VectorFrame& frame);
void BuildFaceRegions(VectorFrame& frame);
void FloodFaceRegion(VectorFrame& frame, int32_t start, uint32_t* counter);

// The per-frame render records of the scene: one per object, vertex and face of the flat list,
// in list order. A vertex record holds its projected point and its render colour (the vertex's
// `scratch` links to it while the frame lives); a face record holds its corners after the
// near-plane clip, its visibility order cache and the number of samples it holds. Clip points
// made by the near-plane clip belong to the frame.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSITypes.h"
#include "scene/object/Object.h"

// A point in sample space: column, row from the top, depth (grows with distance) and 1/W.
struct ScreenPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f, invW = 0.0f;
};

// A corner made where a face edge crosses the near plane; u/W and v/W carry its barycentric
// position.
struct ClipPoint {
    ScreenPoint point;
    float uOverW = 0.0f, vOverW = 0.0f;
    ClipPoint* next = nullptr;
};

// A reference to a ScreenPoint (a vertex's, or a ClipPoint's first member) with a tag in its two
// low bits: 0, 1, 2 the face's own corner, 3 a ClipPoint. 0 is no link.
using CornerLink = uintptr_t;
static_assert(alignof(ScreenPoint) >= 4 && alignof(ClipPoint) >= 4);

inline CornerLink MakeCornerLink(const ScreenPoint* p, int tag) {
    return reinterpret_cast<uintptr_t>(p) | uintptr_t(tag);
}
inline const ScreenPoint* LinkPoint(CornerLink link) {
    return reinterpret_cast<const ScreenPoint*>(link & ~uintptr_t(3));
}
inline int LinkTag(CornerLink link) {
    return int(link & 3);
}

struct RenderVertex {
    ScreenPoint screenPoint; // written only while the vertex is in front of the near plane
    // The vertex colour as floats; during the glow pre-pass the light the vertex received.
    float renderColour[3] = {0.0f, 0.0f, 0.0f};
    // Glow pre-pass: the light the vertex sends, 9.42477 over the area of its faces (infinite
    // without faces) and its material colour packed 0x00RRGGBB.
    float radiance[3] = {0.0f, 0.0f, 0.0f};
    float areaTerm = 0.0f;
    uint32_t surfaceColour = 0;
};

struct RenderFace {
    MeshFace* face = nullptr;
    int32_t object = 0; // index in the frame's object table
    // Corners after clipping, in order around the face: link 0 empty for a face wholly behind
    // the near plane, link 3 empty for a triangle.
    CornerLink cornerLinks[4] = {0, 0, 0, 0};
    // The face last rasterised over this one as a slot word, with the relation code in the two
    // low bits (0 that face in front, 1 this one, 2 decide per sample); 0 none yet.
    uint32_t depthOrder = 0;
    int32_t sampleCount = 0;
};

struct RenderObject {
    Object* object = nullptr;
    int32_t firstVertex = 0, vertexCount = 0;
    int32_t firstFace = 0, faceCount = 0;
};

class RenderFrame {
public:
    RenderFrame() = default;
    ~RenderFrame();
    RenderFrame(const RenderFrame&) = delete;
    RenderFrame& operator=(const RenderFrame&) = delete;

    // Records for every object, vertex and face of the flat list; 257 when memory runs out or
    // the faces do not fit a sample slot.
    [[nodiscard]] OSIErr Build();
    // The record of a vertex of the frame's scene.
    static RenderVertex* Of(const MeshVertex* v) {
        return reinterpret_cast<RenderVertex*>(v->scratch);
    }
    // A new clip point at the head of the list; null when memory runs out.
    ClipPoint* NewClipPoint();

    std::vector<RenderObject> objects;
    std::vector<RenderVertex> vertices;
    std::vector<RenderFace> faces;
    ClipPoint* clipPoints = nullptr;

private:
    void Release();
};

// The vector tracer's record of a face for one frame, beside the renderer's face record: the
// outline-edge marks, the face-region walk's bits and id, its way back, and the order cache.
#pragma once
#include <cstdint>

#include "render/core/RenderFrame.h"

// Bits of VectorFace::flags.
constexpr uint32_t kVectorEdgeExplored0 = 0x10; // << k: region walk crossed edge k
constexpr uint32_t kVectorFacePlaced = 0x80;
constexpr uint32_t kVectorRegionStep = 0x100;         // region ids count up by this
constexpr uint32_t kVectorOutlineEdge0 = 0x10000000u; // << k: edge k is an outline edge

struct VectorFace {
    RenderFace* render = nullptr;
    Object* object = nullptr;
    uint32_t flags = 0;
    int32_t cameFrom = -1; // region walk: index of the face it was reached from
    // The face last ordered against this one as a face word, the order code in the low bits.
    uint32_t orderCache = 0;

    const MeshFace* Mesh() const { return render->face; }
};

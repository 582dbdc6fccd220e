// The triangle-mesh records an object owns (vertices, faces, edges, low-detail faces) and the
// per-vertex and blob-element records of keyframes, as far as the scene model uses them.
#pragma once
#include <cstdint>

#include "platform/types/OSIVector.h"

struct MeshFace;

// A face pointer with the corner (1-3) in its two low bits; 0 ends a vertex's ring.
using TaggedFace = uintptr_t;

struct MeshVertex {
    OSIVector3 position{};
    OSIVector3 normal{}; // unit length; (0, 0, 0) when degenerate
    float u = 0.0f, v = 0.0f;
    uint32_t colour = 0;        // painted 0xAARRGGBB; AA the mask weight, 255 = not masked
    uint32_t displayColour = 0; // 0x00RRGGBB, computed before every redraw
    TaggedFace firstFace = 0;
    OSIVector3 viewPosition{};
    uint32_t savedColour = 0; // painted colour before the current edit
    OSIVector3 drawPosition{};
    MeshVertex* next = nullptr;
};

// A corner holds a 0-based vertex index until the face's vertices are resolved to pointers.
union MeshCorner {
    MeshVertex* vertex;
    intptr_t index;
};

struct MeshEdge;

struct MeshFace {
    MeshCorner corner[3] = {{nullptr}, {nullptr}, {nullptr}};
    OSIVector3 normal{};
    TaggedFace ring[3] = {0, 0, 0};
    // Edge of corner pairs 0-1, 1-2, 2-0; while rendering the first holds the face's material.
    MeshEdge* edge[3] = {nullptr, nullptr, nullptr};
    uintptr_t scratch[2] = {0, 0};
    uint32_t flags = 0;        // 1, 2, 4 flat-shaded corners; 0x20000000 << k edge k has its record
    MeshFace* chain = nullptr; // box-tree chain
    MeshFace* next = nullptr;
};

struct MeshEdge {
    MeshVertex* a = nullptr;
    MeshVertex* b = nullptr;
    MeshFace* face = nullptr;
    MeshFace* neighbour = nullptr; // null on a border
    MeshEdge* next = nullptr;
};

// A face of the clustered low-detail mesh: corners point into the object's vertex list.
struct ProxyFace {
    MeshVertex* corner[3] = {nullptr, nullptr, nullptr};
    ProxyFace* next = nullptr;
};

// One vertex of a mesh keyframe, in vertex-list order.
struct MeshKeyVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t colour = 0;
    float u = 0.0f, v = 0.0f;
    MeshKeyVertex* next = nullptr;
};

// A blob element of a blob object; its derived terms are its owner's to recompute.
struct OvalElement {
    float radius = 0.0f;
    float strength = 0.0f;
    float axisRatio = 1.0f;
    OSIVector3 centre{};
    OSIVector3 axis{};
    OvalElement* next = nullptr;
};

// Each frees every record of its list and clears the head.
void VertexListFree(MeshVertex** head);
void FaceListFree(MeshFace** head);
void ProxyFaceListFree(ProxyFace** head);
void EdgeListFree(MeshEdge** head);

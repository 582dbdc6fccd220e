// Outline extrusion: turns an outline into a closed solid of triangles centred on z = 0 (front
// cap at +z), with optional 45-degree bevels of the bevel size, side walls along the mitred
// offset contours, seams of zero-area triangles between parts that have vertices of their own,
// and a colour per part. A short-lived builder: set the parameters, Build once, take the lists.
#pragma once
#include <cstdint>

#include "geometry/outline/Outline.h"
#include "platform/types/OSITypes.h"
#include "scene/object/MeshRecords.h"

class OutlineExtrusion {
public:
    static constexpr int32_t kVertexSlots = 8;
    static constexpr int32_t kFaceSlots = 9;

    OutlineExtrusion() = default;
    ~OutlineExtrusion(); // frees whatever was not taken
    OutlineExtrusion(const OutlineExtrusion&) = delete;
    OutlineExtrusion& operator=(const OutlineExtrusion&) = delete;

    // 0 as given, 1 every contour reversed, 2 oriented by nesting.
    void SetOrientationMode(int32_t mode) { orientationMode_ = mode; }
    // 0 drops every clockwise contour before building.
    void SetKeepHoles(int32_t keep) { keepHoles_ = keep; }
    // 0 flat front cap, 1 parts sharing vertices, 2 separate parts with seams, 3 separate
    // parts without seams; any other kind builds nothing.
    void SetBevelKind(int32_t kind) { bevelKind_ = kind; }
    void SetFlattenAngle(double radians) { flattenAngle_ = radians; }
    void SetFlattenTolerance(double tolerance) { flattenTolerance_ = tolerance; }
    void SetBevelSize(double size) { bevelSize_ = size; }
    void SetDepth(double depth) { halfDepth_ = 0.5 * depth; }
    void SetFaceColor(const float* rgb);
    void SetBevelColor(const float* rgb);
    void SetSideColor(const float* rgb);

    // Builds the parts from the outline, which is changed in place and only good for deletion
    // afterwards. 0, or the first failing step's status (257); what was built stays in the
    // slots.
    [[nodiscard]] OSIErr Build(Outline* outline);

    MeshVertex* TakeVertices(); // every vertex slot in order
    MeshFace* TakeFaces();      // every face slot in order, seams included
    void TakeFrontFace(MeshVertex** vertices, MeshFace** faces);
    void TakeFrontBevel(MeshVertex** vertices, MeshFace** faces);
    void TakeSide(MeshVertex** vertices, MeshFace** faces);
    void TakeBackBevel(MeshVertex** vertices, MeshFace** faces);
    void TakeBackFace(MeshVertex** vertices, MeshFace** faces);

    // Every vertex of the list gets the colour (components times 255, truncated, clamped to
    // 0..255) with mask byte 255.
    static void SetListColor(MeshVertex* list, const float* rgb);

    // The slots, for tests and callers that look before taking.
    MeshVertex* VertexSlot(int32_t i) const { return vertices_[i]; }
    MeshFace* FaceSlot(int32_t i) const { return faces_[i]; }

private:
    [[nodiscard]] OSIErr BuildParts(Outline* outline);
    void Take(int32_t v0, int32_t v1, int32_t f, MeshVertex** vertices, MeshFace** faces);

    MeshVertex* vertices_[kVertexSlots] = {};
    MeshFace* faces_[kFaceSlots] = {};
    double flattenAngle_ = 0.034906555555555555; // 2 degrees with pi taken as 3.14159
    double flattenTolerance_ = 2.5;
    double bevelSize_ = 0.0;
    double halfDepth_ = 25.0;
    float faceColor_[3] = {1.0f, 0.0f, 0.0f};
    float bevelColor_[3] = {1.0f, 1.0f, 0.0f};
    float sideColor_[3] = {0.0f, 0.0f, 1.0f};
    int32_t orientationMode_ = 0;
    int32_t keepHoles_ = 1;
    int32_t bevelKind_ = 2;
};

// The blob tools that drag one blob's handle: its radius, energy and oblateness along a scale
// in view x, and its axis on a sphere of 50 view units around its centre.
#include <cmath>

#include "app/tools/ToolViewRay.h"
#include "geometry/blob/BioSphere.h"
#include "scene/document/Undo.h"
#include "tools/blob/BioSphereTools.h"

namespace {
// Lets the mouse drag one blob's handle and rewrites the value behind it. A press picks the blob
// and marks it held, each drag step computes the value from the mouse position and rebuilds the
// surface, and Release stores the object in its keyframe and drops the blob. The scale tools share
// one linear mapping and differ in their numbers and in the field Value returns; the direction
// tool maps the mouse onto a sphere instead.
constexpr int32_t kNames = 210;
constexpr int32_t kRedrawFull = kToolRedrawFull | kToolRedrawOthers;
constexpr int32_t kRedrawQuick = kToolRedrawQuick | kToolRedrawOthers;
constexpr uint32_t kHeld = 0x2;

BioSphere* Blob(ToolContext* c) {
    return static_cast<BioSphere*>(c->object);
}

// Mouse up of a handle drag: the object into its keyframe (one undo step), the blob let go.
int32_t Release(ToolContext* c, OvalElement*& element) {
    // A press that hit no handle leaves element null, so its release stores nothing.
    if (!element) return 0;
    (void)StoreObjectInKeyFrame(Blob(c)); // reported by the journal
    // Only the held bit goes; a blob chosen with the select tool stays selected.
    element->selected &= ~kHeld;
    element = nullptr;
    return kRedrawFull;
}
} // namespace

// ---- Radius, energy, oblateness ----

int32_t BioSphereScaleTool::MouseDown(ToolContext* c) {
    element = PickElement(Blob(c), c->viewMatrix, c->currentPlanePoint, HandleKind());
    if (!element) return 0;
    const float cx = MatrixTransformPoint(c->viewMatrix, element->centre).x;
    // The ends are fixed at the press, so the whole drag is measured on one scale.
    leftX = cx + scale_.left;
    rightX = cx + scale_.right;
    element->selected |= kHeld;
    return 0;
}

int32_t BioSphereScaleTool::MouseDrag(ToolContext* c) {
    if (!element) return 0;
    // The reverse of HandlePoints, which keeps the handle under the mouse: 50 view units right of
    // the centre gives radius 50 * 400 / 100 = 200, drawn at 200 * 0.25 = 50. For energy it gives
    // 150 * 20 / 200 - 10 = 5, drawn at 5 * 10 = 50. Change a scale and its factor there together.
    float value = (c->currentPlanePoint.x - leftX) * scale_.scale / (rightX - leftX) + scale_.offset;
    if (!(value >= scale_.low)) value = scale_.low; // NaN too
    if (value > scale_.high) value = scale_.high;
    Value(*element) = value;
    Blob(c)->Repolygonize();
    return kRedrawQuick;
}

int32_t BioSphereScaleTool::MouseUp(ToolContext* c) {
    return Release(c, element);
}

BioSphereRadiusTool::BioSphereRadiusTool() : BioSphereScaleTool({0, 100, 400, 0, 0, 400}) {
    InitOrThrow("bsRA"_4cc, 3903, kNames, 3);
}
float& BioSphereRadiusTool::Value(OvalElement& blob) {
    return blob.radius;
}

BioSphereEnergyTool::BioSphereEnergyTool() : BioSphereScaleTool({-100, 100, 20, -10, -10, 10}) {
    InitOrThrow("bsEN"_4cc, 3904, kNames, 4);
}
float& BioSphereEnergyTool::Value(OvalElement& blob) {
    return blob.energy;
}

BioSphereOblatenessTool::BioSphereOblatenessTool() : BioSphereScaleTool({0, 100, 5, 0, 0, 5}) {
    InitOrThrow("bsOB"_4cc, 3905, kNames, 5);
}
float& BioSphereOblatenessTool::Value(OvalElement& blob) {
    return blob.oblateness;
}

// ---- Direction ----

BioSphereDirectionTool::BioSphereDirectionTool() {
    InitOrThrow("bsDI"_4cc, 3906, kNames, 6);
}

int32_t BioSphereDirectionTool::MouseDown(ToolContext* c) {
    element = PickElement(Blob(c), c->viewMatrix, c->currentPlanePoint, kDirection);
    if (!element) return 0;
    const OSIVector3& p = element->centre;
    const OSIVector3& a = element->direction;
    centreView = MatrixTransformPoint(c->viewMatrix, p);
    workVector = MatrixTransformPoint(
        c->viewMatrix, {p.x + a.x * 50.0f, p.y + a.y * 50.0f, p.z + a.z * 50.0f});
    // The drag uses only the mouse's x and y, so the side of the sphere is remembered from the
    // press and the axis stays on that half throughout the drag.
    tipInFront = centreView.z <= workVector.z ? 1 : 0;
    element->selected |= kHeld;
    return 0;
}

int32_t BioSphereDirectionTool::MouseDrag(ToolContext* c) {
    if (!element) return 0;
    OSIMatrix inverse;
    if (!ToolMatrixInverse(c->viewMatrix, &inverse)) return 0;
    mouseOffset = {c->currentPlanePoint.x - centreView.x, c->currentPlanePoint.y - centreView.y,
                   c->currentPlanePoint.z - centreView.z};
    const float x = mouseOffset.x, y = mouseOffset.y;
    const float r = std::sqrt(x * x + y * y);
    // The mouse on a sphere of 50 view units around the centre.
    OSIVector3 w;
    // Outside the circle the mouse is pulled to the rim: (60, 80) becomes (30, 40, 0). Inside, z
    // completes the radius: (30, 0) gives sqrt(2500 - 900) = 40.
    if (r >= 50.0f)
        w = {x * 50.0f / r, y * 50.0f / r, 0.0f};
    else if (r <= 0.0f)
        w = {0.0f, 0.0f, 1.0f};
    else
        w = {x, y, std::sqrt(2500.0f - r * r)};
    if (tipInFront == 0) w.z = -w.z;
    workVector = w;
    const OSIVector3 tip = MatrixTransformPoint(
        inverse, {w.x + centreView.x, w.y + centreView.y, w.z + centreView.z});
    OSIVector3 axis{tip.x - element->centre.x, tip.y - element->centre.y,
                    tip.z - element->centre.z};
    // HandlePoints multiplies the direction by 50, so it needs unit length for the handle to keep
    // its distance.
    Vector3Normalize(axis);
    element->direction = axis;
    Blob(c)->Repolygonize();
    return kRedrawQuick;
}

int32_t BioSphereDirectionTool::MouseUp(ToolContext* c) {
    return Release(c, element);
}

// Display colours of the model views, kinds 0 to 4: the model colour with a white highlight
// from a 257-entry table, grey, painted and mask shading with an ambient floor, and depth.
// Kinds 0-3 light the vertices from the view's light turned back into object space.
#include <cstring>

#include "scene/display/DisplaySettings.h"
#include "scene/display/PackedColour.h"
#include "scene/object/Object.h"

namespace {
// The highlight table: the model colour from its ambient part (entry 0) to the full colour
// (entry 256), whitened near the top by a v^64 highlight. One table, rebuilt by each kind-0 call.
uint32_t gHighlightTable[257];

constexpr int32_t kKindCount = 14;

void BuildHighlightTable(const OSIFloatColor& model) {
    const uint32_t colour = PackFloatColour(model.r, model.g, model.b);
    const uint32_t ambient = ScaleChannels(colour, 30);
    const uint32_t diffuse = colour - ambient; // no borrow: every channel of ambient is smaller
    for (uint32_t i = 0; i <= 256; ++i) {
        uint32_t entry = ambient + ScaleChannels(diffuse, i);
        float v = float(i) / 256.0f;
        for (int k = 0; k < 6; ++k)
            v *= v;
        const int32_t spot = int32_t(v * 65500.0f);
        if (spot > 255) entry = AddSaturating(entry, uint32_t(spot) / 256);
        gHighlightTable[i] = entry;
    }
}

float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The view's light in object space: through the inverse of the view rotation, unit length.
OSIVector3 ObjectSpaceLight(const OSIVector3& light, const OSIMatrix& view) {
    OSIMatrix inverse = view;
    inverse.Invert();
    OSIVector3 lo = MatrixTransformPoint(inverse, light);
    Vector3Normalize(lo);
    return lo;
}

// Diffuse intensity a..256 of kinds 1-3 from the ambient level a; the light is pre-scaled by
// 256 - a. Clamped at 256 so a normal longer than 1 cannot spill into the next channel.
struct DiffuseLight {
    DiffuseLight(const Object& o, const OSIVector3& light, const OSIMatrix& view)
        : ambient(float(o.colour >> 24)) {
        ObjectSpaceLight(light, view).Scale(scaled, 256.0f - ambient);
    }
    uint32_t At(const MeshVertex& v) const {
        float d = Dot(scaled, v.normal);
        if (!(d > 0.0f)) d = 0.0f;
        const float s = ambient + d;
        return s >= 256.0f ? 256u : uint32_t(s);
    }
    float ambient;
    OSIVector3 scaled;
};
} // namespace

void Object::ShadeVertices(const OSIVector3& light, const OSIMatrix& view, int32_t kind) {
    ComputeDisplayColours(light, view, kind);
}

void Object::ComputeDisplayColours(const OSIVector3& light, const OSIMatrix& view, int32_t kind) {
    if (kind < 0 || kind >= kKindCount) kind = 0;
    switch (kind) {
    case 0:
        ShadeHighlight(light, view);
        break;
    case 1:
        ShadeGrey(light, view);
        break;
    case 2:
        ShadePainted(light, view);
        break;
    case 3:
        ShadeMask(light, view);
        break;
    case 4:
        ShadeDepth(light, view);
        break;
    case 5:
        ShadeMaterial(light, view);
        break;
    default:
        ShadeMaterialChannel(light, view, kind - 6);
        break;
    }
}

void Object::ShadeHighlight(const OSIVector3& light, const OSIMatrix& view) {
    BuildHighlightTable(GetDisplaySettings().modelColour);
    OSIVector3 l;
    ObjectSpaceLight(light, view).Scale(l, 256.0f);
    for (MeshVertex* v = vertices; v; v = v->next) {
        const float d = Dot(l, v->normal);
        const int32_t index = !(d > 0.0f) ? 0 : d >= 256.0f ? 256 : int32_t(d);
        v->displayColour = gHighlightTable[index];
    }
}

void Object::ShadeGrey(const OSIVector3& light, const OSIMatrix& view) {
    const DiffuseLight diffuse(*this, light, view);
    for (MeshVertex* v = vertices; v; v = v->next) {
        const uint32_t g = diffuse.At(*v) * 255u >> 8;
        v->displayColour = g << 16 | g << 8 | g;
    }
}

void Object::ShadePainted(const OSIVector3& light, const OSIMatrix& view) {
    const DiffuseLight diffuse(*this, light, view);
    for (MeshVertex* v = vertices; v; v = v->next)
        v->displayColour = ScaleChannels(v->colour, diffuse.At(*v));
}

void Object::ShadeMask(const OSIVector3& light, const OSIMatrix& view) {
    const DiffuseLight diffuse(*this, light, view);
    for (MeshVertex* v = vertices; v; v = v->next) {
        const uint32_t s = diffuse.At(*v), mask = v->colour >> 24;
        const uint32_t red = s * 255u >> 8, rest = mask * s >> 8;
        v->displayColour = red << 16 | rest << 8 | rest;
    }
}

void Object::ShadeDepth(const OSIVector3&, const OSIMatrix& view) {
    // First pass: each depth parked in its own display colour word.
    float nearest = -1e20f, farthest = 1e20f;
    for (MeshVertex* v = vertices; v; v = v->next) {
        const OSIVector3& p = v->position;
        const float depth = view[8] * p.x + view[9] * p.y + view[10] * p.z;
        std::memcpy(&v->displayColour, &depth, sizeof depth);
        if (depth < farthest) farthest = depth;
        if (depth > nearest) nearest = depth;
    }
    if (nearest <= farthest) farthest = nearest - 1.0f;
    const float scale = float(double(nearest - farthest) * (1.0 / 255.0));
    for (MeshVertex* v = vertices; v; v = v->next) {
        float depth;
        std::memcpy(&depth, &v->displayColour, sizeof depth);
        const float q = (depth - farthest) / scale;
        const uint32_t grey = !(q > 0.0f) ? 0u : q >= 255.0f ? 255u : uint32_t(q);
        v->displayColour = grey << 16 | grey << 8 | grey;
    }
}

// Display colours of the model views from the object's material: kind 5 previews the material
// (base, ambient, highlight and the reflected environment), kinds 6-13 show one channel alone.
// Without a material they show the painted colours (kind 2).
#include "platform/image/OSIImage.h"
#include "scene/display/DisplaySettings.h"
#include "scene/display/PackedColour.h"
#include "scene/display/SphericalProjection.h"
#include "scene/object/Object.h"

namespace {
// Channels of a material as the preview reads them.
constexpr int32_t kChannelBase = 0;
constexpr int32_t kChannelHighlight = 1;
constexpr int32_t kChannelHighlightSize = 2;
constexpr int32_t kChannelAmbient = 3;
constexpr int32_t kChannelReflection = 6;

struct Rgb {
    float r, g, b;
};

float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The normal turned into view space by the rotation part of the view.
OSIVector3 Turn(const OSIMatrix& m, const OSIVector3& n) {
    return {m[0] * n.x + m[1] * n.y + m[2] * n.z, m[4] * n.x + m[5] * n.y + m[6] * n.z,
            m[8] * n.x + m[9] * n.y + m[10] * n.z};
}

OSIMatrix RotationOf(const OSIMatrix& view) {
    OSIMatrix m = view;
    m.ExtractRotation();
    return m;
}

Rgb Painted(const MeshVertex& v) {
    return {OSIByteToFloat(uint8_t(v.colour >> 16)), OSIByteToFloat(uint8_t(v.colour >> 8)),
            OSIByteToFloat(uint8_t(v.colour))};
}

// A channel's value at the vertex: its colour plus the painted colour times its weight.
Rgb ChannelValue(DisplayMaterialHooks& hooks, Object* material, int32_t channel,
                 const MeshVertex& v, const Rgb& painted) {
    float c[3] = {0.0f, 0.0f, 0.0f}, weight = 0.0f;
    hooks.Evaluate(material, channel, v.u, v.v, c, &weight);
    return {c[0] + painted.r * weight, c[1] + painted.g * weight, c[2] + painted.b * weight};
}
} // namespace

void Object::ShadeMaterial(const OSIVector3& light, const OSIMatrix& view) {
    Object* material = GetShader();
    DisplayMaterialHooks* hooks = DisplayMaterialHooks::Get();
    if (!material || !hooks) return ShadePainted(light, view);
    const OSIImage* environment = GetDisplaySettings().reflectionPicture;
    const OSIMatrix rotation = RotationOf(view);
    for (MeshVertex* v = vertices; v; v = v->next) {
        const OSIVector3 n = Turn(rotation, v->normal);
        const float d = Dot(light, n), lit = d > 0.0f ? d : 0.0f;
        const Rgb painted = Painted(*v);
        const Rgb base = ChannelValue(*hooks, material, kChannelBase, *v, painted);
        // The ambient channel fills the share the light leaves.
        const Rgb ambient = ChannelValue(*hooks, material, kChannelAmbient, *v, painted);
        Rgb c{base.r * ((1.0f - lit) * ambient.r + lit), base.g * ((1.0f - lit) * ambient.g + lit),
              base.b * ((1.0f - lit) * ambient.b + lit)};
        // The view direction (0, 0, 1) mirrored at the normal.
        const OSIVector3 mirror{2.0f * n.z * n.x, 2.0f * n.z * n.y, 2.0f * n.z * n.z - 1.0f};
        const float r = Dot(light, mirror);
        if (r > 0.0f) {
            const Rgb spot = ChannelValue(*hooks, material, kChannelHighlight, *v, painted);
            const Rgb size = ChannelValue(*hooks, material, kChannelHighlightSize, *v, painted);
            const float q = (100.0f * (size.r + size.g + size.b) + 1.0f) * r;
            const float divisor = 600.0f * (1.0f - r) + q;
            const float h = divisor > 0.0f ? q / divisor : 0.0f;
            c = {c.r + spot.r * h, c.g + spot.g * h, c.b + spot.b * h};
        }
        const Rgb reflect = ChannelValue(*hooks, material, kChannelReflection, *v, painted);
        if (environment) {
            float lon, lat, e[3];
            ProjectDirectionSpherical(mirror, &lon, &lat);
            environment->SampleBilinear((lon + 1.0f) * 0.5f, (1.0f - lat) * 0.5f, e);
            c = {c.r + reflect.r * e[0], c.g + reflect.g * e[1], c.b + reflect.b * e[2]};
        }
        v->displayColour = PackFloatColour(c.r, c.g, c.b);
    }
}

void Object::ShadeMaterialChannel(const OSIVector3& light, const OSIMatrix& view, int32_t channel) {
    Object* material = GetShader();
    DisplayMaterialHooks* hooks = DisplayMaterialHooks::Get();
    if (!material || !hooks) return ShadePainted(light, view);
    const float ambient = float(colour >> 24) * (1.0f / 255.0f);
    OSIVector3 l;
    light.Scale(l, 1.0f - ambient);
    const OSIMatrix rotation = RotationOf(view);
    for (MeshVertex* v = vertices; v; v = v->next) {
        const float d = Dot(l, Turn(rotation, v->normal)), lit = d > 0.0f ? d : 0.0f;
        const Rgb painted = Painted(*v);
        const float input[3] = {painted.r, painted.g, painted.b};
        float o[3] = {0.0f, 0.0f, 0.0f};
        hooks->EvaluateColour(material, channel, input, v->u, v->v, o);
        v->displayColour =
            PackFloatColour(lit * o[0] + ambient, lit * o[1] + ambient, lit * o[2] + ambient);
    }
}

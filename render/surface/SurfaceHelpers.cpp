/*
 * Blends a shading normal, tilts it by a height channel and derives the mirrored and bent ray
 * directions from it. ShadeSurfaceSample calls these in that order with the same u and v for the
 * first two, and in between brings the normal to about unit length and turns it towards the
 * viewer, because the later formulas treat it as a unit vector. Heights are sampled at three
 * nearby positions, each with its own texture coordinates.
 */
#include "render/surface/SurfaceHelpers.h"

#include <cmath>

#include "materials/shader/Shader.h"
#include "render/core/RenderFrame.h"

namespace {

float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The bump channel's height at the weights (w, u, v) with vertex colour k.
float BumpHeight(Shader* material, const MeshVertex* const c[3], float w, float u, float v,
                 const float k[3]) {
    // A missing material or channel counts as height 0, so the three heights agree and BumpNormal
    // sees no slope.
    ShaderElement** channel = material ? material->GetChannel(7) : nullptr;
    if (!channel || !*channel) return 0.0f;
    const float tu = w * c[0]->u + u * c[1]->u + v * c[2]->u;
    const float tv = w * c[0]->v + u * c[1]->v + v * c[2]->v;
    OSIFloatColor out{0.0f, 0.0f, 0.0f};
    (*channel)->EvaluateColour(&out, OSIFloatColor{k[0], k[1], k[2]}, tu, tv);
    return (out.r + out.g + out.b) * 0.3333f;
}

// The vertex colour at the weights (w, u, v) from the corners' render colours.
void ColourAt(const MeshVertex* const c[3], float w, float u, float v, float out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = w * RenderFrame::Of(c[0])->renderColour[i] +
                 u * RenderFrame::Of(c[1])->renderColour[i] +
                 v * RenderFrame::Of(c[2])->renderColour[i];
}

} // namespace

OSIVector3& InterpolateFaceNormal(const MeshFace* face, OSIVector3& out, float u, float v) {
    const float weight[3] = {1.0f - u - v, u, v};
    float flatWeight = 0.0f;
    out = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 3; ++k) {
        if (face->flags & (1u << k)) {
            // With only bit 0 set and u = v = 0.25, the face normal gets weight 0.5 and the
            // normals of corners 1 and 2 get 0.25 each.
            flatWeight += weight[k];
            continue;
        }
        const OSIVector3& n = face->corner[k].vertex->normal;
        out = {out.x + weight[k] * n.x, out.y + weight[k] * n.y, out.z + weight[k] * n.z};
    }
    if ((face->flags & kFaceFlatCorners) == kFaceFlatCorners) return out = face->normal;
    out = {out.x + flatWeight * face->normal.x, out.y + flatWeight * face->normal.y,
           out.z + flatWeight * face->normal.z};
    return out;
}

void BumpNormal(OSIVector3& normal, float u, float v, const float k[3], Shader* material,
                const MeshFace* face, const HalfSampleSteps& steps) {
    const MeshVertex* c[3] = {face->corner[0].vertex, face->corner[1].vertex,
                              face->corner[2].vertex};
    const float du = steps.u, dv = steps.v;
    const float h0 = BumpHeight(material, c, 1.0f - u - v, u, v, k);
    float k1[3], k2[3];
    // Nothing clamps the shifted weights: u = 0.95, v = 0 and du = 0.1 give a first weight of
    // -0.05, so colour and texture coordinates are extrapolated past the edge.
    ColourAt(c, 1.0f - (u + du) - v, u + du, v, k1);
    const float h1 = BumpHeight(material, c, 1.0f - (u + du) - v, u + du, v, k1);
    ColourAt(c, 1.0f - u - (v + dv), u, v + dv, k2);
    const float h2 = BumpHeight(material, c, 1.0f - u - (v + dv), u, v + dv, k2);
    const OSIVector3& p0 = c[0]->position;
    OSIVector3 eu, ev;
    c[1]->position.Subtract(eu, p0).Scale(eu, du);
    c[2]->position.Subtract(ev, p0).Scale(ev, dv);
    // For a unit normal N, adding s N with s = dh - N . e replaces the step's component along N by
    // the height difference. The cross product of the two steps is then perpendicular to the
    // raised surface.
    const float su = (h1 - h0) - Dot(normal, eu);
    const float sv = (h2 - h0) - Dot(normal, ev);
    eu = {eu.x + su * normal.x, eu.y + su * normal.y, eu.z + su * normal.z};
    ev = {ev.x + sv * normal.x, ev.y + sv * normal.y, ev.z + sv * normal.z};
    OSIVector3 b;
    eu.Cross(b, ev);
    const float len = std::sqrt(Dot(b, b));
    if (len > 0.0f) normal = {b.x / len, b.y / len, b.z / len};
}

void ReflectVector(const OSIVector3& d, const OSIVector3& n, OSIVector3& r) {
    const float k = -2.0f * Dot(d, n);
    r = {d.x + k * n.x, d.y + k * n.y, d.z + k * n.z};
}

void RefractVector(const OSIVector3& d, const OSIVector3& n, float index, OSIVector3& t) {
    const float c = Dot(d, n);
    // Keeps the division by c squared below from dividing by zero.
    if (c == 0.0f) {
        t = d;
        return;
    }
    // Needs unit d and n. Index 1.5 with c = -0.5 gives 1.25 / 0.25 + 1 = 6, so the normal
    // component grows to -1.225 and the squared length is 1.5 + 0.75 = 2.25, which is 1.5 squared.
    const float radicand = (index * index - 1.0f) / (c * c) + 1.0f;
    if (!(radicand >= 0.0f)) { // beyond the critical angle: all of it is reflected
        ReflectVector(d, n, t);
        return;
    }
    const float k = (std::sqrt(radicand) - 1.0f) * c;
    t = {d.x + k * n.x, d.y + k * n.y, d.z + k * n.z};
}

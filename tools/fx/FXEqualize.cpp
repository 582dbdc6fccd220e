/*
 * Holds two strokes built the same way: the press backs up the mesh and prepares what the drag
 * needs, a centre and distance range for one and a table of material colours for the other. Each
 * drag starts again from the backed-up positions or saved colours, so lowering the amount takes
 * the effect back. The colour table is matched to the vertices by list position alone, so the
 * list's order must hold from press to drag.
 */
#include "tools/fx/FXEqualize.h"

#include <cmath>

#include "geometry/mesh/MeshHelpers.h"
#include "materials/elements/ShaderElement.h"
#include "materials/shader/Shader.h"
#include "scene/display/PackedColour.h"
#include "tools/fx/FXParam.h"
#include "tools/fx/FXStep.h"

namespace {
constexpr int32_t kNames = 203;

float Length(const OSIVector3& d) {
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The material's colour channel, or null.
const ShaderElement* ColourChannel(Object* object) {
    Object* m = object ? object->GetShader() : nullptr;
    // The cast to Shader below is valid only for this type. The slot and the element in it can
    // each be null, so both are tested.
    if (!m || m->GetType() != "SHDR"_4cc) return nullptr;
    ShaderElement** slot = static_cast<Shader*>(m)->GetChannel(kChannelColour);
    return slot ? *slot : nullptr;
}
} // namespace

FXEqualize::FXEqualize() {
    InitOrThrow("fxEQ"_4cc, 0, kNames, 11);
}

int32_t FXEqualize::MouseDown(ToolContext* c) {
    MeshBackupVertices(c->object);
    fxleaf::RadialRange(c->object, &boundsMin, &boundsMax, &minDistance, &maxDistance);
    return 0;
}

int32_t FXEqualize::MouseDrag(ToolContext* c) {
    Object* o = c->object;
    if (!o) return 0;
    const OSIVector3 m = fxleaf::Middle(boundsMin, boundsMax);
    const float target = (minDistance + maxDistance) * 0.5f;
    const float a = c->currentUnit.x;
    for (MeshVertex* v = o->vertices; v; v = v->next) {
        const OSIVector3& s = v->backupPosition;
        OSIVector3 d{s.x - m.x, s.y - m.y, s.z - m.z};
        const float r = Length(d);
        if (r > 0.0f) {
            const float f = target / r;
            // With distances 2 and 6 the target is 4. A vertex at r = 5 has f = 0.8, and t = 0.5
            // scales its offset by 0.5 + 0.8 * 0.5 = 0.9, which puts it at 4.5.
            const float t = fxleaf::Weight(v->colour) * a, keep = 1.0f - t;
            d = {d.x * keep + d.x * f * t, d.y * keep + d.y * f * t, d.z * keep + d.z * f * t};
        }
        v->position = {d.x + m.x, d.y + m.y, d.z + m.z};
    }
    return fxleaf::Renormal(o);
}

FXPaintMaterial::FXPaintMaterial() {
    InitOrThrow("fxPM"_4cc, 0, kNames, 19);
}

int32_t FXPaintMaterial::MouseDown(ToolContext* c) {
    MeshBackupVertices(c->object);
    ComputeMaterialColours(c->object);
    return 0;
}

void FXPaintMaterial::ComputeMaterialColours(Object* object) {
    // Clearing must come before the early return, or the colours of an earlier press would be
    // painted onto an object without a colour channel.
    materialColours.clear();
    const ShaderElement* e = ColourChannel(object);
    if (!e) return;
    for (MeshVertex* v = object->vertices; v; v = v->next) {
        const uint32_t saved = v->savedColour;
        // The paint's red, green and blue bytes become 0..1, so 128 gives about 0.502. The top
        // byte is left out here and put back when the colour is packed.
        const float f[3] = {float(double((saved >> 16) & 0xFFu) * 0.00392156862745098),
                            float(double((saved >> 8) & 0xFFu) * 0.00392156862745098),
                            float(double(saved & 0xFFu) * 0.00392156862745098)};
        OSIFloatColor sum{0.0f, 0.0f, 0.0f};
        float n = 0.0f;
        // One sample: colour + paint x weight.
        auto add = [&](float u, float w) {
            OSIFloatColor col{0.0f, 0.0f, 0.0f};
            float k = 0.0f;
            e->Evaluate(&col, &k, u, w);
            sum = {sum.r + col.r + f[0] * k, sum.g + col.g + f[1] * k,
                   sum.b + col.b + f[2] * k};
            n += 1.0f;
        };
        add(v->u, v->v);
        // Goes round the faces at this vertex: the tagged value names a face and the vertex's
        // corner in it, and that corner's ring entry leads to the next face until it is null.
        for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)]) {
            const MeshFace* face = RingFace(h);
            float su = 0.0f, sv = 0.0f;
            for (const MeshCorner& k : face->corner) {
                su += k.vertex->u;
                sv += k.vertex->v;
            }
            // Scaling the corner sums by about a third gives the middle of the face in texture
            // coordinates.
            add(su * 0.3333f, sv * 0.3333f);
        }
        // The vertex itself was sampled first, so n is at least 1. A vertex with four faces
        // averages five samples of equal weight.
        sum = {sum.r / n, sum.g / n, sum.b / n};
        materialColours.push_back((saved & 0xFF000000u) | PackFloatColour(sum.r, sum.g, sum.b));
    }
}

int32_t FXPaintMaterial::MouseDrag(ToolContext* c) {
    Object* o = c->object;
    if (!o) return 0;
    const float a = c->currentUnit.x;
    size_t i = 0;
    for (MeshVertex* v = o->vertices; v; v = v->next, ++i) {
        // The sign is dropped when blending, so t = -0.4 paints as strongly as t = 0.4.
        const float t = fxleaf::Weight(v->colour) * a;
        // Without a material (or with a vertex list that changed since) there is nothing to
        // blend towards: the colour stays.
        if (t == 0.0f || i >= materialColours.size())
            v->colour = v->savedColour;
        else
            v->colour = fxleaf::BlendToward(v->savedColour, materialColours[i], std::fabs(t));
    }
    return kToolRedrawOthers | kToolRedrawQuick;
}

int32_t FXPaintMaterial::MouseUp(ToolContext* c) {
    return FXCommitStep(*this, c, FXCommits::kColours);
}

// The glow pre-pass and the alpha post-pass. Glowing objects (flag 0x2000) and the light they
// take from the scene's lights are spread vertex to vertex in one sweep over the sources, each
// receiver passing on later what it received earlier; the received light ends packed in each
// vertex's glow word (MeshVertex::shade), which shading interpolates. The alpha post-pass turns
// the premultiplied image into plain colours with coverage alpha, or makes it opaque.
#include "render/glow/Glow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "materials/shader/Shader.h"
#include "platform/image/OSIImage.h"
#include "render/core/LumicastRenderer.h"
#include "scene/light/Light.h"
#include "scene/world/World.h"

namespace {

float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Glows(const Object* o) {
    return (o->flags & kObjectGlows) != 0;
}

bool Radiates(const MeshVertex* v) {
    const float* r = RenderFrame::Of(v)->radiance;
    return r[0] != 0.0f || r[1] != 0.0f || r[2] != 0.0f;
}

} // namespace

// Walks the ring of faces around the vertex, adding half the length of each raw normal, which is
// that triangle's area. Faces totalling 3 give 9.42477 / 3 = 3.14159, so a larger surrounding area
// gives a smaller term and a stronger source.
float VertexGlowAreaTerm(const MeshVertex* vertex) {
    double area = 0.0;
    for (TaggedFace h = vertex->firstFace; h; h = RingFace(h)->ring[RingCorner(h)]) {
        const OSIVector3 n = RingFace(h)->RawNormal();
        area += 0.5 * std::sqrt(double(Dot(n, n)));
    }
    // The negated test also catches a NaN area. GlowTransfer tests for this infinity and sends
    // nothing from such a vertex.
    if (!(area > 0.0)) return std::numeric_limits<float>::infinity();
    return float(9.42477 / area);
}

// The vector d is left unnormalised, so cs and cr each carry a factor of the distance, and
// dividing their product by r2 leaves the two cosines. Two vertices facing each other at distance
// 2 with an area term of 1 give (2 * 2 / 4) / (1 * 4 + 1) = 0.2.
void GlowTransfer(RenderContext& context, const MeshVertex* source, const MeshVertex* receiver) {
    const RenderVertex* s = RenderFrame::Of(source);
    RenderVertex* r = RenderFrame::Of(receiver);
    OSIVector3 d;
    receiver->position.Subtract(d, source->position);
    const float r2 = Dot(d, d);
    if (!(r2 > 0.0f) || std::isinf(s->areaTerm)) return; // at the source, or a source without faces
    const float cs = Dot(d, source->normal);
    if (cs < 0.0f) return;
    const float cr = Dot(d, receiver->normal);
    if (cr > 0.0f) return;
    float f = (-cs * cr / r2) / (s->areaTerm * r2 + 1.0f);
    if (f < 0.0001f) return;
    // The tested segment starts 2% of the way along and covers 96%, ending 2% short of the
    // receiver, so the faces that meet at either vertex do not count as blockers.
    const float from[3] = {source->position.x + 0.02f * d.x, source->position.y + 0.02f * d.y,
                           source->position.z + 0.02f * d.z};
    const float along[3] = {0.96f * d.x, 0.96f * d.y, 0.96f * d.z};
    if (context.queries.SceneOcclusionTest(from, along, false)) return;
    // Brings the colour bytes read below into 0..1, once for all three channels.
    f /= 255.0f;
    for (int k = 0; k < 3; ++k) {
        const float byte = float((r->surfaceColour >> (16 - 8 * k)) & 255);
        const float c = byte * f * s->radiance[k];
        // The sum goes to two places: renderColour holds received light alone, for GlowFinish,
        // while radiance is what the receiver sends if its turn as a source is still to come.
        r->renderColour[k] += c;
        r->radiance[k] += c;
    }
}

namespace {

// The vertex after (object, vertex) in flat-list order; false at the end.
bool StepVertex(const RenderFrame& frame, int32_t* object, MeshVertex** vertex) {
    // Objects without vertices are skipped. The caller's position is written only on success, so
    // after a false return it still names the last vertex and the caller has to reset it.
    MeshVertex* v = (*vertex)->next;
    int32_t i = *object;
    while (!v && ++i < int32_t(frame.objects.size()))
        v = frame.objects[size_t(i)].object->vertices;
    if (!v) return false;
    *object = i;
    *vertex = v;
    return true;
}

// The first vertex of the frame; false when no object has vertices.
bool FirstVertex(const RenderFrame& frame, int32_t* object, MeshVertex** vertex) {
    for (int32_t i = 0; i < int32_t(frame.objects.size()); ++i)
        if (MeshVertex* v = frame.objects[size_t(i)].object->vertices) {
            *object = i;
            *vertex = v;
            return true;
        }
    return false;
}

// From (object, vertex) on, the first radiating vertex of a glowing object.
bool FindSource(const RenderFrame& frame, int32_t* object, MeshVertex** vertex) {
    // The starting vertex itself is tested first, so a caller moving on from a used source must
    // step once before calling. The position must be valid on entry, as the object index is used
    // at once.
    do {
        if (Glows(frame.objects[size_t(*object)].object) && Radiates(*vertex)) return true;
    } while (StepVertex(frame, object, vertex));
    return false;
}

} // namespace

// Clears the received light, which the transfers only add to, and puts the vertex cursor at the
// start. Without any vertices the cursor stays null and GlowVertexStep returns false at once.
void LumicastRenderer::GlowBegin() {
    for (const RenderObject& o : frame.objects)
        for (MeshVertex* v = o.object->vertices; v; v = v->next) {
            float* c = RenderFrame::Of(v)->renderColour;
            c[0] = c[1] = c[2] = 0.0f;
        }
    glowObject = -1;
    glowVertex = nullptr;
    FirstVertex(frame, &glowObject, &glowVertex);
}

// Prepares one vertex per call: its surface colour, starting radiance and area term. False means
// that no vertex is left, and it is also returned by the call that handles the last one. All
// vertices must be done before GlowFirstSource, which picks sources by radiance.
bool LumicastRenderer::GlowVertexStep() {
    if (!glowVertex) return false;
    Object* o = frame.objects[size_t(glowObject)].object;
    MeshVertex* v = glowVertex;
    RenderVertex* rv = RenderFrame::Of(v);
    const float g = o->glowIntensity * 0.1f;
    // The fourth power makes the strength climb steeply: intensity 1 gives g = 0.1 and k = 10,
    // while intensity 0.5 gives k = 0.625.
    const float k = 100000.0f * g * g * g * g;
    OSIFloatColor light{o->glowColour[0] * k, o->glowColour[1] * k, o->glowColour[2] * k};
    const OSIFloatColor input{float((v->colour >> 16) & 255) * (1.0f / 255.0f),
                              float((v->colour >> 8) & 255) * (1.0f / 255.0f),
                              float(v->colour & 255) * (1.0f / 255.0f)};
    // Without a shader the surface stays black, so the vertex starts with no radiance whatever
    // light falls on it.
    OSIFloatColor surface{0.0f, 0.0f, 0.0f};
    if (auto* shader = static_cast<Shader*>(o->GetShader()))
        (*shader->GetChannel(kChannelColour))->EvaluateColour(&surface, input, v->u, v->v);
    for (Light* l = renderLightList; l; l = l->nextRenderLight)
        l->ShadeSurface(v->position, v->normal, nullptr, 0.0f, &light, nullptr,
                        int32_t(o->flags & kObjectReceivesShadows));
    // Transfers use this packed byte colour for received light; the vertex's own radiance below
    // uses the unrounded values.
    rv->surfaceColour = PackFloatColour(surface.r, surface.g, surface.b);
    rv->radiance[0] = surface.r * light.r;
    rv->radiance[1] = surface.g * light.g;
    rv->radiance[2] = surface.b * light.b;
    rv->areaTerm = VertexGlowAreaTerm(v);
    if (StepVertex(frame, &glowObject, &glowVertex)) return true;
    glowObject = -1;
    glowVertex = nullptr;
    return false;
}

void LumicastRenderer::GlowFirstSource() {
    if (FirstVertex(frame, &sourceObject, &sourceVertex) &&
        FindSource(frame, &sourceObject, &sourceVertex))
        return;
    sourceObject = -1;
    sourceVertex = nullptr;
}

// Sends one source to the vertices of every other glowing object; an object never lights itself.
// The sweep only moves forward, so the order counts: with objects A, B and C, light from A reaches
// C through B, but what C sends back to A is not sent on again.
bool LumicastRenderer::GlowTransferStep() {
    if (!sourceVertex) return false;
    for (int32_t i = 0; i < int32_t(frame.objects.size()); ++i) {
        Object* o = frame.objects[size_t(i)].object;
        if (i == sourceObject || !Glows(o)) continue;
        for (MeshVertex* r = o->vertices; r; r = r->next)
            GlowTransfer(context, sourceVertex, r);
    }
    // The search runs after this source's transfers, so a vertex that was dark at first can become
    // a source through light it has just received.
    if (StepVertex(frame, &sourceObject, &sourceVertex) &&
        FindSource(frame, &sourceObject, &sourceVertex))
        return true;
    sourceObject = -1;
    sourceVertex = nullptr;
    return false;
}

void LumicastRenderer::GlowFinish() {
    for (const RenderObject& o : frame.objects)
        for (MeshVertex* v = o.object->vertices; v; v = v->next) {
            // Packs received light only; the vertex's own emission is in radiance and does not
            // enter the glow word.
            const float* c = RenderFrame::Of(v)->renderColour;
            v->shade = PackFloatColour(c[0], c[1], c[2]);
        }
}

void LumicastRenderer::GlowClear() {
    for (const RenderObject& o : frame.objects)
        for (MeshVertex* v = o.object->vertices; v; v = v->next)
            v->shade = 0;
}

// Colours are divided by alpha only when there is no world or its mode is kWorldBlack; otherwise
// they stay as they are and alpha is set to 255.
void LumicastRenderer::FinishAlpha() {
    const World* world = World::Instance();
    const bool opaque = world && world->mode != kWorldBlack;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = image->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t& p = row[x];
            if (opaque) {
                p |= 0xFF000000u;
                continue;
            }
            const uint32_t a = p >> 24;
            // Zero alpha has to be handled before the division below, and any colour left in such
            // a pixel is dropped.
            if (a == 0) {
                p = 0;
                continue;
            }
            uint32_t out = a << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                // With alpha 128 a stored 64 becomes 64 * 255 / 128 = 127. A channel above its
                // alpha, such as 200 with alpha 100, would give 510 and is held at 255 so that it
                // cannot spill into the next channel.
                const uint32_t c = std::min<uint32_t>(255, ((p >> shift) & 255) * 255 / a);
                out |= c << shift;
            }
            p = out;
        }
    }
}

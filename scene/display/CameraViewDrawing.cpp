// Drawing an object in a camera view: the geometry goes to the context in object coordinates
// with the world matrix as the modelview, as points, a wire frame, or faces coloured by the
// visible lights (with the material in mode 3). Back faces are left to the context's culling.
#include "platform/draw/OSIContext.h"
#include "scene/display/DisplaySettings.h"
#include "scene/display/FaceCorners.h"
#include "scene/display/PackedColour.h"
#include "scene/light/Light.h"
#include "scene/object/Object.h"

namespace {
constexpr int32_t kModePoints = 0;
constexpr int32_t kModeWire = 1;
constexpr int32_t kModeLit = 2;
constexpr int32_t kModeLitMaterial = 3;
constexpr uint32_t kSelectedColour = 0xFF0000u;
constexpr int32_t kMaterialBase = 0;
constexpr int32_t kMaterialAmbient = 3;

void LoadWorldMatrix(Object& o, OSIContext* context) {
    const OSIMatrix world = o.GetWorldMatrix();
    context->SetMatrixMode(1);
    context->LoadMatrix(world);
}

// Red for a selected object, otherwise black; points and wire frames use no vertex colours.
uint32_t LineColour(const Object& o) {
    return (o.flags & kObjectSelected) ? kSelectedColour : 0u;
}

// Each face is its own line loop, which closes the third edge by itself. An edge shared by two
// faces is therefore drawn twice.
template <class Face> void DrawWire(Object& o, const Face* faces, OSIContext* context) {
    LoadWorldMatrix(o, context);
    context->Color(LineColour(o));
    for (const Face* f = faces; f; f = f->next) {
        if (!FaceResolved(*f)) continue;
        context->Begin(OSIContext::kLineLoop);
        for (int k = 0; k < 3; ++k) {
            const OSIVector3& p = FaceCorner(*f, k)->position;
            context->Vertex(p.x, p.y, p.z);
        }
        context->End();
    }
}

// All triangles share one Begin and End, with the colour set before each vertex. It only reads
// displayColour, so one of the Light methods has to fill that in first.
template <class Face> void DrawShaded(Object& o, const Face* faces, OSIContext* context) {
    LoadWorldMatrix(o, context);
    context->Begin(OSIContext::kTriangles);
    for (const Face* f = faces; f; f = f->next) {
        if (!FaceResolved(*f)) continue;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex* v = FaceCorner(*f, k);
            context->Color(v->displayColour);
            context->Vertex(v->position.x, v->position.y, v->position.z);
        }
    }
    context->End();
}

// The visible lights placed in the object's own coordinates.
void PlaceLights(Object& o) {
    // The inverse takes the lights from world to object coordinates, so vertex positions and
    // normals can be used as stored. It depends on this object's matrix and has to be redone for
    // each object before SumOfLights.
    OSIMatrix toObject = o.GetWorldMatrix();
    toObject.Invert();
    for (Light* l = visibleLightList; l; l = l->nextVisibleLight)
        l->PrepareLighting(toObject);
}

// acc is passed by value: the caller's starting colour is the ambient part, and each visible light
// adds to it. With no visible lights the start comes back unchanged.
OSIFloatColor SumOfLights(const MeshVertex& v, OSIFloatColor acc) {
    for (Light* l = visibleLightList; l; l = l->nextVisibleLight)
        l->AddVertexDiffuse(v, &acc);
    return acc;
}

// The byte casts cut out red, green and blue in turn; the top byte of the vertex colour plays no
// part here.
OSIFloatColor Painted(const MeshVertex& v) {
    return {OSIByteToFloat(uint8_t(v.colour >> 16)), OSIByteToFloat(uint8_t(v.colour >> 8)),
            OSIByteToFloat(uint8_t(v.colour))};
}

// A selected object is drawn half way to red.
uint32_t DisplayWord(const Object& o, OSIFloatColor c) {
    // White (1, 1, 1) becomes (1, 0.5, 0.5) and black becomes (0.5, 0, 0). The mix comes before
    // packing clamps the channels, so an overlit green of 1.5 gives 0.75, not 0.5.
    if (o.flags & kObjectSelected) c = {c.r * 0.5f + 0.5f, c.g * 0.5f, c.b * 0.5f};
    return PackFloatColour(c.r, c.g, c.b);
}
} // namespace

void Object::DrawInView(OSIContext* context, uint32_t drawFlags) {
    DrawCameraView(context, drawFlags);
}

void Object::DrawCameraView(OSIContext* context, uint32_t flags) {
    // Low detail needs bit 1 of the flags, a low-detail list and the preference, all three. It
    // selects only which faces are drawn; points ignore it.
    const bool quick = (flags & 2) && lowDetailFaces && GetDisplaySettings().lowDetailInCameraViews;
    // The mode sits in bits 16-19: flags 0x30002 give mode 3 with the low-detail bit set. Values 4
    // to 15 draw nothing.
    switch (int32_t(flags >> 16 & 15)) {
    case kModePoints:
        DrawVertexPoints(context);
        break;
    case kModeWire:
        quick ? DrawWireLowDetailFaces(context) : DrawWireFaces(context);
        break;
    case kModeLit:
        // Lighting goes first because the shaded drawing takes its colours from the vertices.
        LightVertexColours();
        quick ? DrawShadedLowDetailFaces(context) : DrawShadedFaces(context);
        break;
    case kModeLitMaterial:
        LightMaterialColours();
        quick ? DrawShadedLowDetailFaces(context) : DrawShadedFaces(context);
        break;
    default:
        break;
    }
}

void Object::DrawVertexPoints(OSIContext* context) {
    LoadWorldMatrix(*this, context);
    context->Color(LineColour(*this));
    context->Begin(OSIContext::kPoints);
    // Walks the vertex list, not the faces, so vertices that belong to no face show too.
    for (const MeshVertex* v = vertices; v; v = v->next)
        context->Vertex(v->position.x, v->position.y, v->position.z);
    context->End();
}

void Object::DrawWireFaces(OSIContext* context) {
    DrawWire(*this, faces, context);
}

void Object::DrawWireLowDetailFaces(OSIContext* context) {
    DrawWire(*this, lowDetailFaces, context);
}

void Object::DrawShadedFaces(OSIContext* context) {
    DrawShaded(*this, faces, context);
}

void Object::DrawShadedLowDetailFaces(OSIContext* context) {
    DrawShaded(*this, lowDetailFaces, context);
}

void Object::LightVertexColours() {
    // Without full-detail faces or vertices nothing is computed, and any display colours keep
    // their earlier values.
    if (!faces || !vertices) return;
    PlaceLights(*this);
    // The top byte of the object's colour is its ambient level. Starting the sum there leaves a
    // vertex that gets no light at its painted colour times a.
    const float a = OSIByteToFloat(uint8_t(colour >> 24));
    for (MeshVertex* v = vertices; v; v = v->next) {
        const OSIFloatColor light = SumOfLights(*v, {a, a, a});
        const OSIFloatColor p = Painted(*v);
        v->displayColour = DisplayWord(*this, {p.r * light.r, p.g * light.g, p.b * light.b});
    }
}

void Object::LightMaterialColours() {
    Object* material = GetShader();
    DisplayMaterialHooks* hooks = DisplayMaterialHooks::Get();
    // With no material or no registered hooks, mode 3 looks just like mode 2.
    if (!material || !hooks) return LightVertexColours();
    if (!faces || !vertices) return;
    PlaceLights(*this);
    for (MeshVertex* v = vertices; v; v = v->next) {
        const OSIFloatColor p = Painted(*v);
        const float input[3] = {p.r, p.g, p.b};
        // Starts from black, unlike LightVertexColours, because the material's ambient channel
        // supplies the unlit part below.
        const OSIFloatColor sum = SumOfLights(*v, {0.0f, 0.0f, 0.0f});
        float base[3] = {0.0f, 0.0f, 0.0f}, ambient[3] = {0.0f, 0.0f, 0.0f};
        hooks->EvaluateColour(material, kMaterialBase, input, v->u, v->v, base);
        hooks->EvaluateColour(material, kMaterialAmbient, input, v->u, v->v, ambient);
        // The ambient channel fills the share the lights leave unlit.
        float light[3] = {sum.r, sum.g, sum.b};
        for (int k = 0; k < 3; ++k) {
            // Light 0.25 with ambient 0.4 gives 0.75 * 0.4 + 0.25 = 0.55. A channel at 1 or more
            // is skipped, since its unlit share would be zero or negative and would take ambient
            // away.
            if (light[k] < 1.0f) light[k] = (1.0f - light[k]) * ambient[k] + light[k];
        }
        v->displayColour =
            DisplayWord(*this, {base[0] * light[0], base[1] * light[1], base[2] * light[2]});
    }
}

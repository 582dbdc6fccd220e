/*
 * Replaces the face references in the region map with packed colours. Each face gets one set of
 * three colours from its object's material, then its clipped outline is walked as triangles and
 * every cell still holding that face's word is shaded at its own position, using the visible
 * lights. The frame must be prepared and the faces rasterised first, since the prepared corners,
 * the light list and the face words are all inputs. Shading overwrites the words, so another
 * colouring needs a new rasterisation.
 */
#include "render/vector/VectorColour.h"

#include <algorithm>
#include <cmath>

#include "materials/elements/ShaderElement.h"
#include "materials/shader/Shader.h"
#include "render/core/NearClip.h"
#include "render/shading/Rasterise.h"
#include "render/surface/SurfaceHelpers.h"
#include "render/visibility/Visibility.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"
#include "scene/light/Light.h"

// Follows the formulas of SetFaceColours with fixed inputs: base 0.5, specular 0.5 (highlight 1.0)
// and a shininess sum of 0.3, which gives an exponent of about 11. The shadow is the clamped tint
// times the base, so a tint of 0.4 gives 0.2, and a missing Project counts as a zero tint.
FaceColourSet NeutralFaceColours() {
    const Project* p = Project::Instance();
    FaceColourSet s;
    for (int i = 0; i < 3; ++i) {
        s.base[i] = 0.5f;
        s.highlight[i] = 0.5f + 0.5f;
        s.shadow[i] = std::clamp(p ? p->vectorColour502[i] : 0.0f, 0.0f, 1.0f) * 0.5f;
    }
    s.exponent = 0.3f * 33.333f + 1.0f;
    return s;
}

// Evaluates the channel at the three corners, with each corner's vertex colour and texture
// coordinates as input, and takes the mean. A channel without an element adds nothing and so
// yields black. The result is one colour for the whole face, so texture detail between the corners
// does not show.
void AverageChannelColour(Object* material, int32_t channel, const MeshFace* face, float out[3]) {
    ShaderElement** element = static_cast<Shader*>(material)->GetChannel(channel);
    out[0] = out[1] = out[2] = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const MeshVertex* v = face->corner[k].vertex;
        const OSIFloatColor in{float((v->colour >> 16) & 255) * (1.0f / 255.0f),
                               float((v->colour >> 8) & 255) * (1.0f / 255.0f),
                               float(v->colour & 255) * (1.0f / 255.0f)};
        OSIFloatColor c{0.0f, 0.0f, 0.0f};
        if (element && *element) (*element)->EvaluateColour(&c, in, v->u, v->v);
        out[0] += c.r;
        out[1] += c.g;
        out[2] += c.b;
    }
    for (int i = 0; i < 3; ++i)
        out[i] /= 3.0f;
}

FaceColourSet SetFaceColours(Object* object, const MeshFace* face) {
    Object* material = object ? object->GetShader() : nullptr;
    if (!material) return NeutralFaceColours();
    FaceColourSet s;
    float shine[3];
    AverageChannelColour(material, kChannelLuminosity, face, s.shadow);
    AverageChannelColour(material, kChannelColour, face, s.base);
    AverageChannelColour(material, kChannelSpecular, face, s.highlight);
    AverageChannelColour(material, kChannelShininess, face, shine);
    // Uses the sum of the three components, not their mean: a grey shininess of 0.1 gives 0.3 *
    // 33.333 + 1, about 11.
    s.exponent = (shine[0] + shine[1] + shine[2]) * 33.333f + 1.0f;
    const float* tint = Project::Instance()->vectorColour502;
    for (int i = 0; i < 3; ++i) {
        // The tint is added before the clamp and the result scales the base, so the shadow is at
        // most the base colour: luminosity 0.2 with tint 0.3 on base 0.8 gives 0.4. The highlight
        // below is left unclamped and can pass 1; PackCellColour limits it.
        s.shadow[i] = std::clamp(s.shadow[i] + tint[i], 0.0f, 1.0f) * s.base[i];
        s.highlight[i] += s.base[i];
    }
    s.shadowSwitch = static_cast<Shader*>(material)->renderFlags & 0x40000000u;
    return s;
}

// Rebuilds normal and position from the barycentric weights, asks every visible light for its
// intensities, then either picks one of the three colours or mixes them. The weight of corner 0 is
// 1 - u - v, so u belongs to corner 1 and v to corner 2.
void ShadeFacePoint(const FaceColourSet& colours, const MeshFace* face, float u, float v,
                    bool orthographic, bool blend, float out[3]) {
    const float w = 1.0f - u - v;
    OSIVector3 n;
    InterpolateFaceNormal(face, n, u, v);
    const float l = n.x * n.x + n.y * n.y + n.z * n.z;
    // A polynomial for 1 / sqrt(l) around l = 1, which avoids the root and the division. It is
    // exact at 1 and gives about 1.111 at l = 0.81; the error grows as l moves away from 1, and a
    // zero normal stays zero.
    const float k = 2.4609375f - (3.28125f - (2.953125f - (1.40625f - 0.2734375f * l) * l) * l) * l;
    n = {n.x * k, n.y * k, n.z * k};
    const OSIVector3& c0 = face->corner[0].vertex->position;
    const OSIVector3& c1 = face->corner[1].vertex->position;
    const OSIVector3& c2 = face->corner[2].vertex->position;
    const OSIVector3 p{w * c0.x + u * c1.x + v * c2.x, w * c0.y + u * c1.y + v * c2.y,
                       w * c0.z + u * c1.z + v * c2.z};
    // Positions are in view space with the eye at the origin, so in perspective the point itself
    // is the viewing direction.
    OSIVector3 d = orthographic ? OSIVector3{0.0f, 0.0f, -1.0f} : p;
    const float dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (dl > 0.0f) d = {d.x / dl, d.y / dl, d.z / dl};
    const OSIVector3& fn = face->normal;
    // Turns the normal towards the viewer on faces seen from behind. The test uses the flat face
    // normal, so the interpolated normal cannot change the decision from cell to cell, and it must
    // come before the reflection, which uses the turned normal.
    if (fn.x * d.x + fn.y * d.y + fn.z * d.z > 0.0f) n = {-n.x, -n.y, -n.z};
    OSIVector3 r;
    ReflectVector(d, n, r);
    // Lights are combined by maximum, not by sum, so a second light of equal strength changes
    // nothing. Without lights the level stays 0 and the point takes the shadow colour.
    int32_t level = 0;
    float dMax = -1.0f, hMax = -1.0f;
    for (Light* light = visibleLightList; light; light = light->nextVisibleLight) {
        float di = 0.0f, hi = 0.0f;
        level = std::max(level, light->SurfaceIntensities(p, n, r, colours.exponent,
                                                          int32_t(colours.shadowSwitch), &di, &hi));
        dMax = std::max(dMax, di);
        hMax = std::max(hMax, hi);
    }
    if (!blend) {
        // With vector506 at zero the highlight level falls back to the base colour. The blended
        // path below does not read this setting.
        if (level == 2 && Project::Instance()->vector506 == 0) level = 1;
        const float* c = level == 0   ? colours.shadow
                         : level == 1 ? colours.base
                                      : colours.highlight;
        std::copy(c, c + 3, out);
        return;
    }
    std::copy(colours.shadow, colours.shadow + 3, out);
    if (level <= 0) return;
    // Moves from shadow to base by the strongest diffuse value, then adds the highlight on top.
    // With shadow 0.2, base 0.6 and dMax 0.25 the result is 0.3; hMax 0.1 on a highlight of 0.8
    // raises it to 0.38.
    if (dMax > 0.0f)
        for (int i = 0; i < 3; ++i)
            out[i] = colours.shadow[i] * (1.0f - dMax) + dMax * colours.base[i];
    if (hMax > 0.0f)
        for (int i = 0; i < 3; ++i)
            out[i] += hMax * colours.highlight[i];
}

namespace {

// Red goes to the top byte, then green and blue, with 0xFF in the lowest. Fractions are cut, so
// 0.5 becomes 127. The set low bits keep a packed colour from ever equalling a face word, whose
// two low bits are clear; ShadeFaceTriangle depends on that.
uint32_t PackCellColour(const float c[3]) {
    uint32_t word = 0xFF;
    for (int i = 0; i < 3; ++i) {
        const float v = c[i] * 255.0f;
        const int32_t b = v >= 255.0f ? 255 : v > 0.0f ? int32_t(v) : 0; // NaN gives 0
        word |= uint32_t(b) << (24 - 8 * i);
    }
    return word;
}

void ShadeFaceTriangle(RegionMap& map, int32_t face, const FaceColourSet& colours,
                       const MeshFace* mesh, bool orthographic, const CornerSetup& a,
                       const CornerSetup& b, const CornerSetup& c, bool blend) {
    const CornerSetup* corner[3] = {&a, &b, &c};
    const float x[3] = {a.x, b.x, c.x}, y[3] = {a.y, b.y, c.y};
    const uint32_t mine = FaceWord(face);
    WalkTriangleRows(x, y, 0, map.height, map.width, [&](const TriangleSpan& s) {
        // Written as a negated comparison so that a NaN width is dropped along with empty and
        // reversed spans.
        if (!(s.rightX - s.leftX > 0.0)) return;
        EdgeInterpolants left{}, right{};
        SetupEdgeInterpolants(left, float(s.row), *corner[s.leftUpper], *corner[s.leftLower]);
        SetupEdgeInterpolants(right, float(s.row), *corner[s.rightUpper], *corner[s.rightLower]);
        const SpanValues values(s.leftX, s.rightX, left, right);
        uint32_t* row = map.Row(s.row);
        for (int32_t col = s.c0; col < s.c1; ++col) {
            // Skips cells won by other faces and cells this face has already coloured, so a cell
            // on the seam of two triangles of one face is shaded once.
            if (row[col] != mine) continue;
            float u, v, rgb[3];
            values.At(col, &u, &v);
            ShadeFacePoint(colours, mesh, u, v, orthographic, blend, rgb);
            row[col] = PackCellColour(rgb);
        }
    });
}

} // namespace

void ColourVisibleFaces(Camera* camera, RegionMap& map, VectorFrame& frame, bool blend) {
    const bool orthographic = camera && camera->perspective == 0;
    for (const RenderObject& o : frame.render.objects) {
        if (o.object->flags & kObjectHidden) continue;
        for (int32_t i = o.firstFace; i < o.firstFace + o.faceCount; ++i) {
            const VectorFace& f = frame.faces[size_t(i)];
            const FaceColourSet colours = SetFaceColours(o.object, f.Mesh());
            CornerSetup setups[4];
            const int32_t n = SetupClippedFaceCorners(*f.render, setups);
            // Clipping can turn the triangle into a quad, drawn as a fan around corner 0: n = 2
            // gives the triangles 0-1-2 and 0-2-3. The four setups allow n up to 2, and n = 0
            // draws nothing.
            for (int32_t t = 1; t <= n; ++t)
                ShadeFaceTriangle(map, i, colours, f.Mesh(), orthographic, setups[0], setups[t],
                                  setups[t + 1], blend);
        }
    }
    map.MarkBackground();
}

// The lighting model of the image renderer. Channels are taken in the order bump, shininess,
// colour, glow, transparency, reflection, refraction, specular; a constant or scaled channel is
// served from the material's render cache, an evaluated one by its element with the vertex
// colour as input. A transparent surface ends as (1 - t) x (received glow + C x D + M x Cr) +
// t x Ct, the highlight added unweighted and the volumes composited over the sum.
#include "render/shading/SurfaceShading.h"

#include <algorithm>
#include <cmath>

#include "materials/shader/Shader.h"
#include "render/background/Background.h"
#include "render/core/RenderFrame.h"
#include "render/surface/SurfaceHelpers.h"
#include "scene/light/Light.h"
#include "scene/volume/Volumetric.h"

namespace {

float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// What one call knows of its sample for the channels: the material, its flags, the vertex
// colour and the texture coordinates.
struct ChannelInput {
    Shader* material;
    uint32_t flags;
    float k[3];
    float tu, tv;

    // A colour channel: the cached colour (constant), K times the cached factor (scaled) or the
    // element's evaluation.
    void Colour(int32_t channel, uint32_t constantBit, uint32_t scaledBit,
                const OSIFloatColor& cached, float out[3]) const {
        if (flags & constantBit) {
            out[0] = cached.r;
            out[1] = cached.g;
            out[2] = cached.b;
        } else if (flags & scaledBit) {
            for (int i = 0; i < 3; ++i)
                out[i] = k[i] * cached.r;
        } else {
            Evaluate(channel, out);
        }
    }
    // A scalar channel: the cached converted value (constant), else the sum of the scaled or
    // evaluated colour's components for `convert`.
    template <class Convert>
    float Scalar(int32_t channel, uint32_t constantBit, uint32_t scaledBit, float cached,
                 Convert convert) const {
        if (flags & constantBit) return cached;
        float c[3];
        if (flags & scaledBit) {
            for (int i = 0; i < 3; ++i)
                c[i] = k[i] * cached;
        } else {
            Evaluate(channel, c);
        }
        return convert(c[0] + c[1] + c[2]);
    }
    void Evaluate(int32_t channel, float out[3]) const {
        OSIFloatColor c{0.0f, 0.0f, 0.0f};
        (*material->GetChannel(channel))
            ->EvaluateColour(&c, OSIFloatColor{k[0], k[1], k[2]}, tu, tv);
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
    }
};

const float* RenderColourOf(const MeshVertex* v) {
    return RenderFrame::Of(v)->renderColour;
}

// The colour seen along one secondary ray from `start` (a hit at `point`).
void Trace(RenderContext& context, const SurfaceSample& parent, const OSIVector3& point,
           const OSIVector3& start, const OSIVector3& d, float weight, float out[3]) {
    SurfaceSample child;
    const float s[3] = {start.x, start.y, start.z};
    const float dir[3] = {d.x, d.y, d.z};
    if (context.queries.SceneNearestHit(s, dir, child)) {
        for (int k = 0; k < 3; ++k)
            child.origin[k] = s[k];
        child.weight = weight;
        child.depth = parent.depth + 1;
        ShadeSurfaceSample(context, child);
    } else {
        const float p[3] = {point.x, point.y, point.z};
        BackgroundAlongRay(p, dir, child.colour);
    }
    for (int k = 0; k < 3; ++k)
        out[k] = child.colour[k];
}

} // namespace

void ShadeSurfaceSample(RenderContext& context, SurfaceSample& s) {
    const MeshFace* face = s.face;
    const float u = s.u, v = s.v, w = 1.0f - u - v;
    auto* material = static_cast<Shader*>(face->material);
    const MeshVertex* c[3] = {face->corner[0].vertex, face->corner[1].vertex,
                              face->corner[2].vertex};

    // Unit length without a square root: the degree-4 Taylor polynomial of 1/sqrt(L) at 1.
    OSIVector3 n;
    InterpolateFaceNormal(face, n, u, v);
    const float l = Dot(n, n);
    const float f = (((0.2734375f * l - 1.40625f) * l + 2.953125f) * l - 3.28125f) * l + 2.4609375f;
    n = {n.x * f, n.y * f, n.z * f};

    const OSIVector3 p{w * c[0]->position.x + u * c[1]->position.x + v * c[2]->position.x,
                       w * c[0]->position.y + u * c[1]->position.y + v * c[2]->position.y,
                       w * c[0]->position.z + u * c[1]->position.z + v * c[2]->position.z};
    ChannelInput in{material,
                    material->renderFlags,
                    {},
                    w * c[0]->u + u * c[1]->u + v * c[2]->u,
                    w * c[0]->v + u * c[1]->v + v * c[2]->v};

    float* colour = s.colour;
    colour[0] = colour[1] = colour[2] = 0.0f;
    if (c[0]->shade || c[1]->shade || c[2]->shade) {
        for (int k = 0; k < 3; ++k) {
            const int shift = 16 - 8 * k;
            colour[k] =
                (w * float((c[0]->shade >> shift) & 255) + u * float((c[1]->shade >> shift) & 255) +
                 v * float((c[2]->shade >> shift) & 255)) /
                255.0f;
        }
    }
    const float* k0 = RenderColourOf(c[0]);
    const float* k1 = RenderColourOf(c[1]);
    const float* k2 = RenderColourOf(c[2]);
    for (int k = 0; k < 3; ++k)
        in.k[k] = w * k0[k] + u * k1[k] + v * k2[k];

    OSIVector3 view =
        s.alongDirection ? OSIVector3{s.direction[0], s.direction[1], s.direction[2]} : p;
    const float length = std::sqrt(Dot(view, view));
    if (length > 0.0f) view = {view.x / length, view.y / length, view.z / length};
    if (Dot(face->normal, view) > 0.0f) n = {-n.x, -n.y, -n.z};
    if (in.flags & kRenderBumpOn)
        BumpNormal(n, u, v, in.k, material, face, context.halfSampleSteps);
    OSIVector3 mirror;
    ReflectVector(view, n, mirror);
    const float exponent =
        in.Scalar(kChannelShininess, kRenderShininessV, kRenderShininessF, material->shininess,
                  [](float sum) { return 33.333f * sum + 1.0f; });

    OSIFloatColor diffuse{0.0f, 0.0f, 0.0f}, highlight{0.0f, 0.0f, 0.0f};
    const int32_t shadows = int32_t(in.flags & kRenderReceivesShadows);
    for (Light* light = renderLightList; light; light = light->nextRenderLight)
        light->ShadeSurface(p, n, &mirror, exponent, &diffuse, &highlight, shadows);

    float d[3] = {diffuse.r, diffuse.g, diffuse.b};
    float surface[3];
    in.Colour(kChannelColour, kRenderColourV, kRenderColourF, material->colour0, surface);
    if (in.flags & kRenderLuminosityOn) {
        float glow[3];
        in.Colour(kChannelLuminosity, kRenderLuminosityV, kRenderLuminosityF, material->colour3,
                  glow);
        for (int k = 0; k < 3; ++k)
            if (d[k] < 1.0f) d[k] += (1.0f - d[k]) * glow[k];
    }
    for (int k = 0; k < 3; ++k)
        colour[k] += surface[k] * d[k];

    if (s.depth < kMaxRayDepth) {
        float t = 0.0f;
        if (in.flags & kRenderTransparencyOn)
            t = in.Scalar(kChannelTransparency, kRenderTransparencyV, kRenderTransparencyF,
                          material->transparency, [](float sum) { return 0.3333f * sum; });
        if (in.flags & kRenderReflectionOn) {
            float m[3];
            in.Colour(kChannelReflection, kRenderReflectionV, kRenderReflectionF, material->colour6,
                      m);
            const float wr = (1.0f - t) * s.weight * std::max({m[0], m[1], m[2]});
            if (wr > kMinRayWeight) {
                const OSIVector3 start{p.x + 0.02f * n.x, p.y + 0.02f * n.y, p.z + 0.02f * n.z};
                float cr[3];
                Trace(context, s, p, start, mirror, wr, cr);
                for (int k = 0; k < 3; ++k)
                    colour[k] += m[k] * cr[k];
            }
        }
        const float wt = s.weight * t;
        if (wt > kMinRayWeight) {
            const float index =
                in.Scalar(kChannelRefraction, kRenderRefractionV, kRenderRefractionF,
                          material->refraction, [](float sum) { return sum + 1.0f; });
            OSIVector3 bent;
            RefractVector(view, n, index, bent);
            const OSIVector3 start{p.x + 0.02f * bent.x, p.y + 0.02f * bent.y,
                                   p.z + 0.02f * bent.z};
            float ct[3];
            Trace(context, s, p, start, bent, wt, ct);
            for (int k = 0; k < 3; ++k)
                colour[k] = (1.0f - t) * colour[k] + t * ct[k];
        }
    }
    float specular[3];
    in.Colour(kChannelSpecular, kRenderSpecularV, kRenderSpecularF, material->colour1, specular);
    colour[0] += specular[0] * highlight.r;
    colour[1] += specular[1] * highlight.g;
    colour[2] += specular[2] * highlight.b;
    MarchVolumes({s.origin[0], s.origin[1], s.origin[2]}, p, colour);
}

// The scene ray queries. Every traversing query walks the objects' face trees with the mesh
// walk (first child pushed before the second, so the second is walked first), pruned by
// RayBoxIntersect and tested face by face with RayTriangleIntersect.
#include "render/queries/SceneQueries.h"

#include "geometry/mesh/BoxTreeWalk.h"
#include "materials/shader/Shader.h"
#include "render/core/RenderFrame.h"
#include "render/core/SurfaceSample.h"

namespace {

void Sub(const OSIVector3& a, const OSIVector3& b, double out[3]) {
    out[0] = double(a.x) - b.x;
    out[1] = double(a.y) - b.y;
    out[2] = double(a.z) - b.z;
}
void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
double Dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

bool EntersNode(const float origin[3], const float direction[3], const BoxTree& node) {
    const float lo[3] = {node.box.min.x, node.box.min.y, node.box.min.z};
    const float hi[3] = {node.box.max.x, node.box.max.y, node.box.max.z};
    return RayBoxIntersect(origin, direction, lo, hi);
}

// The render colour of a vertex of the current frame; black outside one.
const float* RenderColourOf(const MeshVertex* v) {
    static const float kBlack[3] = {0.0f, 0.0f, 0.0f};
    const RenderVertex* r = RenderFrame::Of(v);
    return r ? r->renderColour : kBlack;
}

} // namespace

bool RayTriangleIntersect(const float o[3], const float d[3], const MeshFace* face, float* u,
                          float* v, float* t) {
    const OSIVector3& p0 = face->corner[0].vertex->position;
    double e1[3], e2[3], p[3], q[3];
    Sub(face->corner[1].vertex->position, p0, e1);
    Sub(face->corner[2].vertex->position, p0, e2);
    const double tv[3] = {double(o[0]) - p0.x, double(o[1]) - p0.y, double(o[2]) - p0.z};
    const double dd[3] = {d[0], d[1], d[2]};
    Cross(dd, e2, p);
    const double det = Dot(e1, p);
    if (det == 0.0) return false;
    const double un = Dot(tv, p);
    Cross(tv, e1, q);
    const double tn = Dot(e2, q);
    const double vn = Dot(dd, q);
    if (det > 0.0) {
        if (un < 0.0 || un > det || !(tn > 0.0) || vn < 0.0 || un + vn > det) return false;
    } else {
        if (un > 0.0 || un < det || !(tn < 0.0) || vn > 0.0 || un + vn < det) return false;
    }
    *t = float(tn / det);
    if (u) {
        *u = float(un / det);
        *v = float(vn / det);
    }
    return true;
}

bool RayBoxIntersect(const float o[3], const float d[3], const float lo[3], const float hi[3]) {
    float plane[3];
    bool candidate[3] = {false, false, false};
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
        if (o[a] < lo[a]) {
            if (d[a] <= 0.0f) return false;
            plane[a] = lo[a];
        } else if (o[a] > hi[a]) {
            if (d[a] >= 0.0f) return false;
            plane[a] = hi[a];
        } else {
            continue;
        }
        candidate[a] = true;
        inside = false;
    }
    if (inside) return true;
    for (int a = 0; a < 3; ++a) {
        if (!candidate[a]) continue;
        const float t = (plane[a] - o[a]) / d[a];
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        const float pb = o[b] + t * d[b], pc = o[c] + t * d[c];
        if (pb >= lo[b] && pb <= hi[b] && pc >= lo[c] && pc <= hi[c]) return true;
    }
    return false;
}

Object* SceneQueries::Scene() const {
    return scene_ ? scene_ : Object::FlatList();
}

void SceneQueries::ResetShadowCaches() {
    cacheFace_ = nullptr;
    cacheNode_ = nullptr;
    cacheObject_ = nullptr;
}

bool SceneQueries::OcclusionWalk(const BoxTree* root, const BoxTree* skip, const float o[3],
                                 const float d[3], bool wholeRay) {
    return BoxTreeWalkFacesUntil(
        root, [&](const BoxTree& n) { return &n != skip && EntersNode(o, d, n); },
        [&](MeshFace* f, const BoxTree& n) {
            float t;
            if (!Triangle(o, d, f, nullptr, nullptr, &t) || !(wholeRay || t < 1.0f)) return false;
            cacheNode_ = &n;
            cacheFace_ = f;
            return true;
        });
}

bool SceneQueries::SceneOcclusionTest(const float o[3], const float d[3], bool wholeRay) {
    float t;
    if (cacheFace_ && Triangle(o, d, cacheFace_, nullptr, nullptr, &t) && (wholeRay || t < 1.0f))
        return true;
    if (cacheNode_ && OcclusionWalk(cacheNode_, nullptr, o, d, wholeRay)) return true;
    if (cacheObject_ && OcclusionWalk(cacheObject_->FaceTree(), nullptr, o, d, wholeRay))
        return true;
    const BoxTree* skip = cacheNode_;
    for (Object* obj = Scene(); obj; obj = obj->GetNextFlat()) {
        if (obj == cacheObject_ || !obj->FaceTree()) continue;
        if (OcclusionWalk(obj->FaceTree(), skip, o, d, wholeRay)) {
            cacheObject_ = obj;
            return true;
        }
    }
    ResetShadowCaches();
    return false;
}

int32_t SceneQueries::FaceShadowTest(const float o[3], const float d[3], bool wholeRay,
                                     MeshFace* face, float colour[3]) {
    if (face == cacheFace_) return 0;
    float u, v, t;
    if (!Triangle(o, d, face, &u, &v, &t)) return 0;
    if (!wholeRay && t >= 1.0f) return 0;
    auto* shader = static_cast<Shader*>(face->material);
    if (!shader || !(shader->renderFlags & kRenderTransparencyOn)) {
        colour[0] = colour[1] = colour[2] = 0.0f;
        cacheFace_ = face;
        return 1;
    }
    const float w = 1.0f - u - v;
    const MeshVertex* c[3] = {face->corner[0].vertex, face->corner[1].vertex,
                              face->corner[2].vertex};
    const float* k0 = RenderColourOf(c[0]);
    const float* k1 = RenderColourOf(c[1]);
    const float* k2 = RenderColourOf(c[2]);
    const OSIFloatColor input{w * k0[0] + u * k1[0] + v * k2[0], w * k0[1] + u * k1[1] + v * k2[1],
                              w * k0[2] + u * k1[2] + v * k2[2]};
    const float tu = w * c[0]->u + u * c[1]->u + v * c[2]->u;
    const float tv = w * c[0]->v + u * c[1]->v + v * c[2]->v;
    OSIFloatColor filter{0.0f, 0.0f, 0.0f};
    (*shader->GetChannel(kChannelColour))->EvaluateColour(&filter, input, tu, tv);
    ShaderElement* transparency = *shader->GetChannel(kChannelTransparency);
    float a;
    if (shader->renderFlags & kRenderTransparencyV) {
        // Twice the constant's first component (the cache holds the converted mean).
        OSIFloatColor constant{0.0f, 0.0f, 0.0f};
        (void)transparency->QueryConstant(&constant);
        a = 2.0f * constant.r;
    } else {
        OSIFloatColor x{0.0f, 0.0f, 0.0f};
        if (shader->renderFlags & kRenderTransparencyF) {
            const float k = shader->transparency;
            x = {input.r * k, input.g * k, input.b * k};
        } else {
            transparency->EvaluateColour(&x, input, tu, tv);
        }
        a = (x.r + x.g + x.b) * 0.6666f;
    }
    const float f[3] = {filter.r, filter.g, filter.b};
    if (a < 1.0f) {
        for (int k = 0; k < 3; ++k)
            colour[k] *= f[k] * a;
    } else {
        const float b = a - 1.0f;
        for (int k = 0; k < 3; ++k)
            colour[k] *= f[k] * (1.0f - b) + b;
    }
    return 2;
}

int32_t SceneQueries::SubtreeShadowTest(const float o[3], const float d[3], bool wholeRay,
                                        const BoxTree* start, float colour[3]) {
    if (start == cacheNode_) return 0;
    bool filtered = false;
    const bool blocked = BoxTreeWalkFacesUntil(
        start, [&](const BoxTree& n) { return EntersNode(o, d, n); },
        [&](MeshFace* f, const BoxTree& n) {
            const int32_t r = FaceShadowTest(o, d, wholeRay, f, colour);
            if (r == 1) {
                cacheNode_ = &n;
                return true;
            }
            filtered = filtered || r == 2;
            return false;
        });
    return blocked ? 1 : filtered ? 2 : 0;
}

bool SceneQueries::SceneShadowTest(const float o[3], const float d[3], bool wholeRay,
                                   float colour[3]) {
    if (MeshFace* face = cacheFace_) {
        cacheFace_ = nullptr;
        if (FaceShadowTest(o, d, wholeRay, face, colour) == 1) return true;
        cacheFace_ = face;
    }
    if (const BoxTree* node = cacheNode_) {
        cacheNode_ = nullptr;
        if (SubtreeShadowTest(o, d, wholeRay, node, colour) == 1) return true;
        cacheNode_ = node;
    }
    if (Object* object = cacheObject_) {
        cacheObject_ = nullptr;
        const int32_t r = SubtreeShadowTest(o, d, wholeRay, object->FaceTree(), colour);
        cacheObject_ = object;
        if (r == 1) return true;
    }
    for (Object* obj = Scene(); obj; obj = obj->GetNextFlat()) {
        if (!(obj->flags & kObjectCastsShadows) || obj == cacheObject_ || !obj->FaceTree())
            continue;
        if (SubtreeShadowTest(o, d, wholeRay, obj->FaceTree(), colour) == 1) {
            cacheObject_ = obj;
            return true;
        }
    }
    ResetShadowCaches();
    return false;
}

bool SceneQueries::SceneNearestHitDistance(const float o[3], const float d[3], float* out) {
    float best = 1.0e12f;
    bool hit = false;
    for (Object* obj = Scene(); obj; obj = obj->GetNextFlat()) {
        if ((obj->flags & kObjectHidden) || !obj->FaceTree()) continue;
        BoxTreeWalkFaces(
            obj->FaceTree(), [&](const BoxTree& n) { return EntersNode(o, d, n); },
            [&](MeshFace* f) {
                float t;
                if (Triangle(o, d, f, nullptr, nullptr, &t) && t < best) {
                    best = t;
                    hit = true;
                }
            });
    }
    if (hit) *out = best;
    return hit;
}

bool SceneQueries::SceneNearestHit(const float o[3], const float d[3], SurfaceSample& request) {
    float best = 1.0e12f;
    bool hit = false;
    for (Object* obj = Scene(); obj; obj = obj->GetNextFlat()) {
        if (!(obj->flags & kObjectSecondaryRays) || !obj->FaceTree()) continue;
        BoxTreeWalkFaces(
            obj->FaceTree(), [&](const BoxTree& n) { return EntersNode(o, d, n); },
            [&](MeshFace* f) {
                float u, v, t;
                if (Triangle(o, d, f, &u, &v, &t) && t < best) {
                    best = t;
                    hit = true;
                    request.face = f;
                    request.u = u;
                    request.v = v;
                }
            });
    }
    if (hit) {
        request.alongDirection = 1;
        for (int k = 0; k < 3; ++k)
            request.direction[k] = d[k];
    }
    return hit;
}

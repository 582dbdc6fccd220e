// The scene ray queries. Every traversing query walks the objects' face trees with the mesh
// walk (first child pushed before the second, so the second is walked first), pruned by
// RayBoxIntersect and tested face by face with RayTriangleIntersect. The objects come from the
// flat list, or from the tree over their boxes, which leaves out only objects whose root box the
// ray cannot enter and ranks what it finds as the list walk would.
#include "render/queries/SceneQueries.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/mesh/BoxTreeWalk.h"
#include "materials/shader/Shader.h"
#include "render/core/RenderFrame.h"
#include "render/core/SurfaceSample.h"

namespace {

// The tree's boxes are widened by this share of their largest coordinate and of the ray origin's:
// far beyond the rounding of RayBoxIntersect and of a hit's t, a few parts in 2^24 of them.
constexpr float kBoxPad = 1e-5f;

// Widening the first operand makes each subtraction run in double, so nearby float coordinates do
// not lose digits before the products are taken.
void Sub(const OSIVector3& a, const OSIVector3& b, double out[3]) {
    out[0] = double(a.x) - b.x;
    out[1] = double(a.y) - b.y;
    out[2] = double(a.z) - b.z;
}
// out must not be the same array as a or b: out[0] is written before a[0] and b[0] are read for
// the other two components.
void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
double Dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Used as the node filter of the face walks: a node whose box the ray cannot enter is dropped
// together with everything below it.
bool EntersNode(const float origin[3], const float direction[3], const BoxTree& node) {
    const float lo[3] = {node.box.min.x, node.box.min.y, node.box.min.z};
    const float hi[3] = {node.box.max.x, node.box.max.y, node.box.max.z};
    return RayBoxIntersect(origin, direction, lo, hi);
}

// The render colour of a vertex of the current frame; black outside one.
const float* RenderColourOf(const MeshVertex* v) {
    // Static, because callers keep the returned pointer after this function has ended.
    static const float kBlack[3] = {0.0f, 0.0f, 0.0f};
    const RenderVertex* r = RenderFrame::Of(v);
    return r ? r->renderColour : kBlack;
}

} // namespace

// Solves origin + t * direction = p0 + u * e1 + v * e2 by determinants and divides only once the
// hit is certain. For corners (0,0,0), (1,0,0), (0,1,0), origin (0.25, 0.25, 1) and direction (0,
// 0, -1), det is 1, un and vn are 0.25 and tn is 1, so t = 1 and u = v = 0.25.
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
    // A det of 0 means the ray runs parallel to the face or the face has no area; leaving here
    // also keeps the divisions below away from zero.
    if (det == 0.0) return false;
    const double un = Dot(tv, p);
    Cross(tv, e1, q);
    const double tn = Dot(e2, q);
    const double vn = Dot(dd, q);
    // The sign of det tells which side the ray comes from. The numerators carry the same sign, so
    // they are compared with det itself, and the negative case mirrors each comparison instead of
    // dividing first.
    if (det > 0.0) {
        if (un < 0.0 || un > det || !(tn > 0.0) || vn < 0.0 || un + vn > det) return false;
    } else {
        if (un > 0.0 || un < det || !(tn < 0.0) || vn > 0.0 || un + vn < det) return false;
    }
    *t = float(tn / det);
    // u alone decides whether both weights are written, so a caller that passes u must pass v as
    // well, and with u null v is left as it was.
    if (u) {
        *u = float(un / det);
        *v = float(vn / det);
    }
    return true;
}

// For each axis on which the origin lies outside the box, only the bound facing the origin can be
// where the ray enters. The first loop collects those planes; the second asks whether the ray
// meets one of them within the box's range on the other two axes.
bool RayBoxIntersect(const float o[3], const float d[3], const float lo[3], const float hi[3]) {
    float plane[3];
    bool candidate[3] = {false, false, false};
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
        if (o[a] < lo[a]) {
            // Outside on this axis and not moving towards the box, the ray can never reach it. A
            // zero component leaves here too, which is what keeps the division by d[a] below from
            // dividing by zero.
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
    // Each candidate plane has to be tried. For the box 0..1 on every axis, origin (-1, -3, 0.5)
    // and direction (1, 2, 0), the x plane is met at t = 1 with y = -1, outside; the y plane is
    // met at t = 1.5 with x = 0.5 and z = 0.5, which is an entry.
    for (int a = 0; a < 3; ++a) {
        if (!candidate[a]) continue;
        const float t = (plane[a] - o[a]) / d[a];
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        const float pb = o[b] + t * d[b], pc = o[c] + t * d[c];
        if (pb >= lo[b] && pb <= hi[b] && pc >= lo[c] && pc <= hi[c]) return true;
    }
    return false;
}

// The flat list's head is asked for at each call and not kept, so a list walk starts from the head
// of that moment.
Object* SceneQueries::Scene() const {
    return scene_ ? scene_ : Object::FlatList();
}

// The old tree goes first, so a failed build cannot leave items that no longer match members_.
// Objects without a face tree get no item, so an item number is a place in members_ and not a
// count of all listed objects.
void SceneQueries::PrepareSceneTree() {
    ForgetSceneTree();
    try {
        std::vector<BoxHierarchy::Item> items;
        for (Object* obj = Scene(); obj; obj = obj->GetNextFlat()) {
            const BoxTree* root = obj->FaceTree();
            if (!root) continue;
            const float lo[3] = {root->box.min.x, root->box.min.y, root->box.min.z};
            const float hi[3] = {root->box.max.x, root->box.max.y, root->box.max.z};
            // The padding follows the largest absolute coordinate, not the box's extent, because
            // float rounding grows with the size of the numbers. A small box whose farthest
            // coordinate is 200 is widened by 0.002 on each side.
            float size = 0.0f;
            for (int a = 0; a < 3; ++a)
                size = std::max({size, std::fabs(lo[a]), std::fabs(hi[a])});
            const float pad = kBoxPad * size;
            BoxHierarchy::Item item{};
            for (int a = 0; a < 3; ++a) {
                item.lo[a] = lo[a] - pad;
                item.hi[a] = hi[a] + pad;
            }
            item.originPad = kBoxPad;
            // Items and members_ grow in step: item i of the tree must stay members_[i], since the
            // queries turn item numbers back into objects that way.
            items.push_back(item);
            members_.push_back(obj);
        }
        tree_.Build(items, 1);
    } catch (const std::bad_alloc&) {
        // Drops whatever was filled before the memory ran out; with the tree empty, each query
        // takes its list branch.
        ForgetSceneTree();
    }
}

// The shadow caches are left alone here; ResetShadowCaches is the call that clears them.
void SceneQueries::ForgetSceneTree() {
    tree_.Clear();
    members_.clear();
    members_.shrink_to_fit();
}

void SceneQueries::ResetShadowCaches() {
    cacheFace_ = nullptr;
    cacheNode_ = nullptr;
    cacheObject_ = nullptr;
}

// Both branches give the same object: the list branch stops at its first match, and the tree
// branch asks for the lowest matching item, which is the earliest object because members_ is in
// list order.
template <class Counts>
Object* SceneQueries::FirstObject(const float o[3], const float d[3], Counts&& counts) {
    if (tree_.Empty()) {
        for (Object* obj = Scene(); obj; obj = obj->GetNextFlat())
            if (obj->FaceTree() && counts(obj)) return obj;
        return nullptr;
    }
    const int64_t first = tree_.FirstInOrder(BoxHierarchy::Ray(o, d),
                                             [&](uint32_t item) { return counts(members_[item]); });
    return first < 0 ? nullptr : members_[size_t(first)];
}

// Ends at the first face that counts. The node filter turns down `skip`, so its whole subtree is
// left out; a null skip matches no node.
bool SceneQueries::OcclusionWalk(const BoxTree* root, const BoxTree* skip, const float o[3],
                                 const float d[3], bool wholeRay) {
    return BoxTreeWalkFacesUntil(
        root, [&](const BoxTree& n) { return &n != skip && EntersNode(o, d, n); },
        [&](MeshFace* f, const BoxTree& n) {
            float t;
            // Without wholeRay the ray is a segment from t = 0 to t = 1, and a face exactly at its
            // far end does not block.
            if (!Triangle(o, d, f, nullptr, nullptr, &t) || !(wholeRay || t < 1.0f)) return false;
            cacheNode_ = &n;
            cacheFace_ = f;
            return true;
        });
}

// Tries the cheapest guess first: the last blocking face, then its node, then its object, and only
// then the rest of the scene. Object flags are not consulted, so hidden objects occlude as well.
bool SceneQueries::SceneOcclusionTest(const float o[3], const float d[3], bool wholeRay) {
    float t;
    if (cacheFace_ && Triangle(o, d, cacheFace_, nullptr, nullptr, &t) && (wholeRay || t < 1.0f))
        return true;
    if (cacheNode_ && OcclusionWalk(cacheNode_, nullptr, o, d, wholeRay)) return true;
    if (cacheObject_ && OcclusionWalk(cacheObject_->FaceTree(), nullptr, o, d, wholeRay))
        return true;
    // Only a hit caches: the walks of later objects that hit are overwritten by the first's.
    const BoxTree* skip = cacheNode_;
    // Copies of the cache are taken before the search because OcclusionWalk overwrites cacheNode_
    // and cacheFace_ as it finds hits. The cached object has just been walked in full without a
    // hit, so it is passed over.
    const Object* cached = cacheObject_;
    if (Object* hit = FirstObject(o, d, [&](Object* obj) {
            return obj != cached && OcclusionWalk(obj->FaceTree(), skip, o, d, wholeRay);
        })) {
        cacheObject_ = hit;
        return true;
    }
    // A ray that got through says nothing useful about the next one, so the hints are dropped and
    // the next query goes straight to the scene.
    ResetShadowCaches();
    return false;
}

// Decides the effect of one face without touching the colour or the caches, which lets both
// FaceShadowTest and TreeShadowTest use it. factor is written only when the result is 2.
int32_t SceneQueries::FaceFilter(const float o[3], const float d[3], bool wholeRay,
                                 const MeshFace* face, float factor[3]) {
    float u, v, t;
    if (!Triangle(o, d, face, &u, &v, &t)) return 0;
    if (!wholeRay && t >= 1.0f) return 0;
    auto* shader = static_cast<Shader*>(face->material);
    // A face without a shader, or whose shader has transparency off, is opaque and blocks
    // outright.
    if (!shader || !(shader->renderFlags & kRenderTransparencyOn)) return 1;
    // u and v weigh corners 1 and 2, so corner 0 takes the rest; the three weights blend both the
    // vertex colours and the texture coordinates.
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
        // Under the F flag the blended vertex colour is scaled by the shader's own number and the
        // transparency channel is not evaluated; otherwise the channel is evaluated at the hit
        // point.
        OSIFloatColor x{0.0f, 0.0f, 0.0f};
        if (shader->renderFlags & kRenderTransparencyF) {
            const float k = shader->transparency;
            x = {input.r * k, input.g * k, input.b * k};
        } else {
            transparency->EvaluateColour(&x, input, tu, tv);
        }
        // Brings the three components to a scale of about 0 to 2: a grey of 0.5 gives 0.9999 and
        // white gives 1.9998.
        a = (x.r + x.g + x.b) * 0.6666f;
    }
    const float f[3] = {filter.r, filter.g, filter.b};
    // Below 1 the filter colour is darkened towards black, above 1 it is blended towards white,
    // and at 1 both branches give the filter itself. For a filter component of 0.4, a = 0.5 yields
    // 0.2, a = 1.5 yields 0.7 and a = 2 yields 1, which lets the light through unchanged.
    if (a < 1.0f) {
        for (int k = 0; k < 3; ++k)
            factor[k] = f[k] * a;
    } else {
        const float b = a - 1.0f;
        for (int k = 0; k < 3; ++k)
            factor[k] = f[k] * (1.0f - b) + b;
    }
    // Even a factor of 0 counts as filtering, so such a face darkens the light but does not end
    // the walk or enter the cache.
    return 2;
}

int32_t SceneQueries::FaceShadowTest(const float o[3], const float d[3], bool wholeRay,
                                     MeshFace* face, float colour[3]) {
    // SceneShadowTest has already dealt with the cached face before it walks any tree; skipping it
    // here keeps its factor from being multiplied in again.
    if (face == cacheFace_) return 0;
    float factor[3];
    const int32_t r = FaceFilter(o, d, wholeRay, face, factor);
    if (r == 1) {
        colour[0] = colour[1] = colour[2] = 0.0f;
        cacheFace_ = face;
    } else if (r == 2) {
        for (int k = 0; k < 3; ++k)
            colour[k] *= factor[k];
    }
    return r;
}

// Multiplies the filters into colour as the faces are met and stops at the first opaque one. On a
// block the colour is 0, whatever filters were applied before.
int32_t SceneQueries::SubtreeShadowTest(const float o[3], const float d[3], bool wholeRay,
                                        const BoxTree* start, float colour[3]) {
    if (start == cacheNode_) return 0;
    bool filtered = false;
    const bool blocked = BoxTreeWalkFacesUntil(
        start, [&](const BoxTree& n) { return EntersNode(o, d, n); },
        [&](MeshFace* f, const BoxTree& n) {
            const int32_t r = FaceShadowTest(o, d, wholeRay, f, colour);
            if (r == 1) {
                // FaceShadowTest has just cached the face; storing its node here keeps the two
                // entries a matching pair.
                cacheNode_ = &n;
                return true;
            }
            filtered = filtered || r == 2;
            return false;
        });
    return blocked ? 1 : filtered ? 2 : 0;
}

// The tree may visit objects out of list order, so factors are recorded during the walk and
// multiplied in only once it is known that nothing blocks.
bool SceneQueries::TreeShadowTest(const float o[3], const float d[3], bool wholeRay,
                                  float colour[3]) {
    // SubtreeShadowTest from every object's root, without touching the caches or the colour
    // until the first blocking object is known.
    const MeshFace* skipFace = cacheFace_;
    const BoxTree* skipNode = cacheNode_;
    const Object* cached = cacheObject_;
    MeshFace* blockFace = nullptr;
    const BoxTree* blockNode = nullptr;
    // Clearing keeps the vector's capacity, so later rays can reuse the storage.
    filterSteps_.clear();
    const int64_t first = tree_.FirstInOrder(BoxHierarchy::Ray(o, d), [&](uint32_t item) {
        Object* obj = members_[item];
        if (!(obj->flags & kObjectCastsShadows) || obj == cached) return false;
        const BoxTree* root = obj->FaceTree();
        if (!root || root == skipNode) return false;
        uint32_t step = 0;
        return BoxTreeWalkFacesUntil(
            root, [&](const BoxTree& n) { return EntersNode(o, d, n); },
            [&](MeshFace* f, const BoxTree& n) {
                if (f == skipFace) return false;
                float factor[3];
                const int32_t r = FaceFilter(o, d, wholeRay, f, factor);
                if (r == 1) {
                    // More than one object may block before the search settles. The code relies on
                    // the walk of the object finally returned being the last to write these two.
                    blockFace = f;
                    blockNode = &n;
                    return true;
                }
                if (r == 2)
                    filterSteps_.push_back({item, step++, {factor[0], factor[1], factor[2]}});
                return false;
            });
    });
    // The recorded filters are not needed here, because a blocked ray leaves no light to scale.
    if (first >= 0) {
        colour[0] = colour[1] = colour[2] = 0.0f;
        cacheFace_ = blockFace;
        cacheNode_ = blockNode;
        cacheObject_ = members_[size_t(first)];
        return true;
    }
    // The products in the order the list walk takes them, to the last bit.
    std::sort(filterSteps_.begin(), filterSteps_.end(),
              [](const FilterStep& a, const FilterStep& b) {
                  // Float products depend on their order, hence the sort: steps recorded as (3,0),
                  // (1,1), (1,0) are applied as (1,0), (1,1), (3,0). No two steps share both
                  // numbers, so an unstable sort is enough.
                  return a.item < b.item || (a.item == b.item && a.step < b.step);
              });
    for (const FilterStep& s : filterSteps_)
        for (int k = 0; k < 3; ++k)
            colour[k] *= s.factor[k];
    ResetShadowCaches();
    return false;
}

// Goes from cached face to node to object to the rest of the scene, as the occlusion test does,
// but a cached entry that merely filters also scales the colour on the way.
bool SceneQueries::SceneShadowTest(const float o[3], const float d[3], bool wholeRay,
                                   float colour[3]) {
    // The entry is emptied for its own test, because FaceShadowTest ignores whatever is cached. If
    // the face blocks, that call stores it again; if not, it is put back so that the walks below
    // skip it.
    if (MeshFace* face = cacheFace_) {
        cacheFace_ = nullptr;
        if (FaceShadowTest(o, d, wholeRay, face, colour) == 1) return true;
        cacheFace_ = face;
    }
    // The same exchange for the node, since SubtreeShadowTest returns at once when started at the
    // cached node.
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
    if (!tree_.Empty()) return TreeShadowTest(o, d, wholeRay, colour);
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

// hit runs at each improvement, not once, so the caller must overwrite its record every time; what
// the last call leaves is the answer.
template <class Seen, class Hit>
bool SceneQueries::NearestFace(const float o[3], const float d[3], bool withUV, Seen&& seen,
                               Hit&& hit) {
    // Hits are ranked by t, then by the object's place in the list: the list walk's order.
    float best = 1.0e12f;
    // No item is below -1, so the tie rule cannot accept a hit at exactly 1e12 while nothing has
    // been found.
    int64_t bestItem = -1;
    const auto walk = [&](Object* obj, int64_t item) {
        BoxTreeWalkFaces(
            obj->FaceTree(), [&](const BoxTree& n) { return EntersNode(o, d, n); },
            [&](MeshFace* f) {
                float u = 0.0f, v = 0.0f, t; // left as they are when no coordinates are asked for
                if (!Triangle(o, d, f, withUV ? &u : nullptr, &v, &t)) return;
                // With t = 5 found first in item 7 and then in item 2, item 2 takes over; in the
                // other order item 7 is refused. Within one object the face walked first keeps a
                // tie.
                if (t < best || (t == best && item < bestItem)) {
                    best = t;
                    bestItem = item;
                    hit(f, u, v, t);
                }
            });
    };
    if (tree_.Empty()) {
        // Objects without a tree are counted too, so these numbers can differ from the tree's;
        // both rise in list order, which is all the tie rule needs.
        int64_t item = 0;
        for (Object* obj = Scene(); obj; obj = obj->GetNextFlat(), ++item)
            if (obj->FaceTree() && seen(obj)) walk(obj, item);
    } else {
        // Passed by address and lowered after each walked object, so that the tree walk works with
        // the nearest distance found so far.
        float limit = best;
        tree_.WalkNearestFirst(BoxHierarchy::Ray(o, d), &limit, [&](uint32_t item, float) {
            Object* obj = members_[item];
            if (!obj->FaceTree() || !seen(obj)) return;
            walk(obj, item);
            limit = best;
        });
    }
    return bestItem >= 0;
}

// The distance is gathered in a local and copied out only on success, which is what leaves the
// caller's value alone on a miss.
bool SceneQueries::SceneNearestHitDistance(const float o[3], const float d[3], float* out) {
    float nearest = 0.0f;
    if (!NearestFace(
            o, d, false, [](const Object* obj) { return !(obj->flags & kObjectHidden); },
            [&](MeshFace*, float, float, float t) { nearest = t; }))
        return false;
    *out = nearest;
    return true;
}

bool SceneQueries::SceneNearestHit(const float o[3], const float d[3], SurfaceSample& request) {
    MeshFace* face = nullptr;
    float faceU = 0.0f, faceV = 0.0f;
    if (!NearestFace(
            o, d, true, [](const Object* obj) { return (obj->flags & kObjectSecondaryRays) != 0; },
            [&](MeshFace* f, float u, float v, float) {
                face = f;
                faceU = u;
                faceV = v;
            }))
        return false;
    // The request is written only from here on, after the search has succeeded.
    request.face = face;
    request.u = faceU;
    request.v = faceV;
    request.alongDirection = 1;
    for (int k = 0; k < 3; ++k)
        request.direction[k] = d[k];
    return true;
}

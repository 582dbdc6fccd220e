// The rays the renderer, its lights, its glow pre-pass and its height maps cast into the scene:
// the exact ray-triangle and ray-box tests, and the whole-scene queries over the objects' face
// trees (any hit, light arriving through filtering faces, nearest distance, nearest face). The
// occlusion and shadow queries share a cache of the last blocking face, its tree node and its
// object, which makes runs of shadow rays towards one light cheap. Once the frame's scene is
// prepared, the whole-scene queries reach the objects through a tree over their face trees' boxes
// instead of walking the list, with the same answers and the same cache.
#pragma once
#include <cstdint>
#include <vector>

#include "scene/object/BoxHierarchy.h"

class BoxTree;
class Object;
struct MeshFace;
struct SurfaceSample;

// Two-sided ray against the face's corner positions, without tolerance: det exactly 0 misses,
// edges and corners hit, t = 0 never does, no upper bound on t. Writes t, and u and v (weights
// of corners 1 and 2) when u is not null. The products are taken in doubles (a float det loses
// most of its digits for grazing rays). Unlike the mesh walks' RayHitsTriangle, which answers t
// only, the tests run on the numerators in a fixed order, u first, so that a ray through a
// shared edge is decided the same way by every query here.
bool RayTriangleIntersect(const float origin[3], const float direction[3], const MeshFace* face,
                          float* u, float* v, float* t);

// True when the ray from origin along direction enters the box (bounds included); an origin
// inside always enters. No upper bound on t.
bool RayBoxIntersect(const float origin[3], const float direction[3], const float boxMin[3],
                     const float boxMax[3]);

class SceneQueries {
public:
    // Queries over the flat scene list (Object::FlatList() when `scene` is null).
    explicit SceneQueries(Object* scene = nullptr) : scene_(scene) {}

    // Builds the tree over the objects that have a face tree now (their trees and the list must
    // then stay as they are while the queries use it); without the memory for it the queries walk
    // the list. The queries read the objects' flags at every call.
    void PrepareSceneTree();
    // The queries walk the list again.
    void ForgetSceneTree();
    bool HasSceneTree() const { return !tree_.Empty(); }

    void ResetShadowCaches();
    // True when a face of any object with a tree is hit: at t in (0, 1), or any t > 0 when
    // wholeRay is set.
    bool SceneOcclusionTest(const float origin[3], const float direction[3], bool wholeRay);
    // The light colour (in and out) that arrives along the ray through the faces of the
    // shadow-casting objects: true when an opaque face blocks it (colour then 0).
    bool SceneShadowTest(const float origin[3], const float direction[3], bool wholeRay,
                         float colour[3]);
    // 0 nothing hit, 1 blocked, 2 filtered only.
    int32_t SubtreeShadowTest(const float origin[3], const float direction[3], bool wholeRay,
                              const BoxTree* start, float colour[3]);
    // 0 not hit, 1 blocked (the face is cached), 2 filtered.
    int32_t FaceShadowTest(const float origin[3], const float direction[3], bool wholeRay,
                           MeshFace* face, float colour[3]);
    // The nearest t over the objects not hidden (0x40); false with t untouched when nothing is
    // hit. Of equally distant hits the first met wins.
    bool SceneNearestHitDistance(const float origin[3], const float direction[3], float* t);
    // The nearest face over the objects seen by secondary rays (0x1000): fills the request's
    // face, u, v, direction (= direction) and sets alongDirection; false with the request
    // untouched when nothing is hit.
    bool SceneNearestHit(const float origin[3], const float direction[3], SurfaceSample& request);

    // Triangle tests made so far (for the tests of the cache).
    uint64_t triangleTests = 0;
    const MeshFace* CachedFace() const { return cacheFace_; }
    const BoxTree* CachedNode() const { return cacheNode_; }
    const Object* CachedObject() const { return cacheObject_; }

private:
    Object* Scene() const;
    bool Triangle(const float origin[3], const float direction[3], const MeshFace* face, float* u,
                  float* v, float* t) {
        ++triangleTests;
        return RayTriangleIntersect(origin, direction, face, u, v, t);
    }
    // The first counting hit below `root`, skipping the subtree of `skip`; caches the face and
    // its node.
    bool OcclusionWalk(const BoxTree* root, const BoxTree* skip, const float origin[3],
                       const float direction[3], bool wholeRay);
    // What a face does to light along the ray: 0 not hit, 1 blocks, 2 filters by factor[3].
    int32_t FaceFilter(const float origin[3], const float direction[3], bool wholeRay,
                       const MeshFace* face, float factor[3]);
    // The first object, in list order, for which counts(object) is true, over every object with
    // a face tree whose box the ray may enter; null when there is none. counts() may be asked of
    // objects after the first that counts.
    template <class Counts>
    Object* FirstObject(const float origin[3], const float direction[3], Counts&& counts);
    // The shadow walk over the objects left after the caches, through the tree: light filtered
    // in list order, or the first blocking object's face and node cached.
    bool TreeShadowTest(const float origin[3], const float direction[3], bool wholeRay,
                        float colour[3]);
    // The nearest hit below 1e12 over the objects that `seen` accepts, the first of equally
    // distant ones as the list walk meets them: hit(face, u, v, t) for each improvement (u and v
    // only `withUV`); false when nothing is hit.
    template <class Seen, class Hit>
    bool NearestFace(const float origin[3], const float direction[3], bool withUV, Seen&& seen,
                     Hit&& hit);

    // A filtering face met by the tree's shadow walk: its object's place in the list and the
    // factor; applied in list order, then walk order, once the walk is over.
    struct FilterStep {
        uint32_t item, step;
        float factor[3];
    };

    Object* scene_;
    std::vector<Object*> members_; // the tree's items in list order
    BoxHierarchy tree_;
    std::vector<FilterStep> filterSteps_;
    MeshFace* cacheFace_ = nullptr;
    const BoxTree* cacheNode_ = nullptr;
    Object* cacheObject_ = nullptr;
};

#include "scene/object/ScenePickTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "scene/object/Object.h"

namespace {

constexpr float kNoPick = 10000000.0f; // PickDistance's distance when no face is hit
constexpr uint32_t kNoPlace = ~0u;
// A face's pick box is widened by this share of its shape factor times its largest coordinate,
// its size and the ray origin's largest coordinate: HitTriangle's rounding, in floats, moves the
// points it accepts by a few parts in 2^24 of these, more for a thin face (a large factor).
constexpr double kPickPad = 1e-5;
constexpr float kInf = std::numeric_limits<float>::infinity();

bool HasCorners(const MeshFace* f) {
    return f->corner[0].vertex && f->corner[1].vertex && f->corner[2].vertex;
}

// Every point OSIRay::HitTriangle can take on the face: the face grown by 0.05 of its sides
// beyond each edge, widened for the rounding. A face it can never hit (a zero normal) has an
// empty box; one with coordinates out of range fills the whole space.
BoxHierarchy::Item FacePickBox(const OSIVector3& p0, const OSIVector3& p1, const OSIVector3& p2) {
    BoxHierarchy::Item item{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}, 0.0f};
    OSIVector3 e1, e2, n;
    p1.Subtract(e1, p0);
    p2.Subtract(e2, p0);
    e1.Cross(n, e2);
    const float k = std::max({std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)});
    if (k == 0.0f) return item;
    const double a[3] = {p0.x, p0.y, p0.z};
    const double s1[3] = {double(p1.x) - a[0], double(p1.y) - a[1], double(p1.z) - a[2]};
    const double s2[3] = {double(p2.x) - a[0], double(p2.y) - a[1], double(p2.z) - a[2]};
    double lo[3], hi[3], size = 0.0, reach = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double q[3] = {a[c] - 0.05 * s1[c] - 0.05 * s2[c], a[c] + 1.1 * s1[c] - 0.05 * s2[c],
                             a[c] - 0.05 * s1[c] + 1.1 * s2[c]};
        lo[c] = std::min({q[0], q[1], q[2]});
        hi[c] = std::max({q[0], q[1], q[2]});
        size = std::max({size, std::fabs(s1[c]), std::fabs(s2[c])});
        reach = std::max({reach, std::fabs(lo[c]), std::fabs(hi[c])});
    }
    const double shape = size * size / double(k);
    const double pad = kPickPad * shape * (reach + size);
    if (!std::isfinite(pad) || !std::isfinite(k)) {
        for (int c = 0; c < 3; ++c)
            item.lo[c] = item.hi[c] = std::numeric_limits<float>::quiet_NaN();
        return item;
    }
    for (int c = 0; c < 3; ++c) {
        item.lo[c] = float(lo[c] - pad);
        item.hi[c] = float(hi[c] + pad);
    }
    item.originPad = float(kPickPad * shape);
    return item;
}

bool SameMatrix(const OSIMatrix& a, const OSIMatrix& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

} // namespace

struct ScenePickTree::Entry {
    Object* object = nullptr; // compared by address until it is found in the list again
    bool wantsFaces = false;  // PicksByFaces when made
    bool byFaces = false;     // the faces are here (else PickDistance is asked)
    bool hittable = false;    // some face can be hit
    uint64_t seen = 0;
    OSIMatrix world{};
    const MeshVertex* vertices = nullptr;
    const MeshFace* faces = nullptr;
    std::vector<const MeshVertex*> vertexIds; // list order
    std::vector<OSIVector3> points;           // world positions, list order
    std::vector<uint32_t> corners;            // three per face with every corner, list order
    BoxHierarchy::Item box{};                 // the union of the faces' pick boxes
    BoxHierarchy faceTree;                    // made when a pick first reaches the object

    void Make(Object* o, bool wanted, const OSIMatrix& w);
    bool Matches(const Object* o) const;
    BoxHierarchy::Item FaceBox(size_t face) const {
        const uint32_t* c = &corners[3 * face];
        return FacePickBox(points[c[0]], points[c[1]], points[c[2]]);
    }
};

void ScenePickTree::Entry::Make(Object* o, bool wanted, const OSIMatrix& w) {
    object = o;
    wantsFaces = wanted;
    byFaces = hittable = false;
    world = w;
    vertices = o->vertices;
    faces = o->faces;
    vertexIds.clear();
    points.clear();
    corners.clear();
    faceTree.Clear();
    if (!wanted) return;
    try {
        const int32_t count = VertexListNumber(o->vertices);
        vertexIds.reserve(size_t(count));
        points.reserve(size_t(count));
        for (MeshVertex* v = o->vertices; v; v = v->next) {
            vertexIds.push_back(v);
            points.push_back(MatrixTransformPoint(world, v->position));
        }
        for (const MeshFace* f = o->faces; f; f = f->next) {
            if (!HasCorners(f)) continue;
            for (int k = 0; k < 3; ++k) {
                const MeshVertex* c = f->corner[k].vertex;
                // A corner of another object's vertex: PickDistance reads whatever is there.
                if (c->index < 0 || c->index >= count || vertexIds[size_t(c->index)] != c) {
                    Make(o, false, w);
                    return;
                }
                corners.push_back(uint32_t(c->index));
            }
        }
        box = {{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}, 0.0f};
        for (size_t i = 0; i < corners.size() / 3; ++i) {
            const BoxHierarchy::Item b = FaceBox(i);
            if (!(b.lo[0] <= b.hi[0]) && !std::isnan(b.lo[0])) continue; // never hit
            hittable = true;
            for (int c = 0; c < 3; ++c) {
                box.lo[c] = std::isnan(b.lo[c]) ? b.lo[c] : std::min(box.lo[c], b.lo[c]);
                box.hi[c] = std::isnan(b.hi[c]) ? b.hi[c] : std::max(box.hi[c], b.hi[c]);
            }
            box.originPad = std::max(box.originPad, b.originPad);
        }
        byFaces = true;
    } catch (const std::bad_alloc&) {
        Make(o, false, w);
    }
}

bool ScenePickTree::Entry::Matches(const Object* o) const {
    if (!byFaces) return !o->PicksByFaces() || !wantsFaces;
    size_t i = 0;
    for (const MeshVertex* v = o->vertices; v; v = v->next, ++i) {
        if (i >= vertexIds.size() || vertexIds[i] != v) return false;
        const OSIVector3 p = MatrixTransformPoint(world, v->position);
        if (std::memcmp(&p, &points[i], sizeof p) != 0) return false;
    }
    if (i != vertexIds.size()) return false;
    size_t j = 0;
    for (const MeshFace* f = o->faces; f; f = f->next) {
        if (!HasCorners(f)) continue;
        if (j + 3 > corners.size()) return false;
        for (int k = 0; k < 3; ++k)
            if (f->corner[k].vertex != vertexIds[corners[j + size_t(k)]]) return false;
        j += 3;
    }
    return j == corners.size();
}

ScenePickTree& ScenePickTree::Shared() {
    static ScenePickTree tree;
    return tree;
}

ScenePickTree::ScenePickTree() = default;
ScenePickTree::~ScenePickTree() = default;

void ScenePickTree::Clear() {
    entries_.clear();
    members_.clear();
    asked_.clear();
    objectTree_.Clear();
    recheck_ = false;
}

bool ScenePickTree::Sync() {
    const bool recheck = recheck_;
    recheck_ = false;
    const uint64_t generation = ++generation_;
    std::vector<Member> members, asked;
    bool remade = false;
    uint32_t place = 0;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat(), ++place) {
        std::unique_ptr<Entry>& slot = entries_[o];
        const bool wanted = o->PicksByFaces();
        if (!wanted) {
            if (!slot || slot->wantsFaces) {
                slot = std::make_unique<Entry>();
                slot->Make(o, false, OSIMatrix{});
            }
        } else {
            const OSIMatrix world = o->GetWorldMatrix();
            const bool stale = !slot || !slot->wantsFaces || !SameMatrix(world, slot->world) ||
                               slot->vertices != o->vertices || slot->faces != o->faces ||
                               (recheck && !slot->Matches(o));
            if (stale) {
                if (!slot) slot = std::make_unique<Entry>();
                slot->Make(o, true, world);
                remade = true;
            }
        }
        slot->seen = generation;
        if (!slot->byFaces)
            asked.push_back({slot.get(), place});
        else if (slot->hittable)
            members.push_back({slot.get(), place});
    }
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second->seen == generation ? std::next(it) : entries_.erase(it);
    const bool same = !remade && members.size() == members_.size() &&
                      std::equal(members.begin(), members.end(), members_.begin(),
                                 [](const Member& a, const Member& b) {
                                     return a.entry == b.entry && a.place == b.place;
                                 });
    members_ = std::move(members);
    asked_ = std::move(asked);
    return same && (!objectTree_.Empty() || members_.empty());
}

void ScenePickTree::BuildObjectTree() {
    try {
        std::vector<BoxHierarchy::Item> items;
        items.reserve(members_.size());
        for (const Member& m : members_)
            items.push_back(m.entry->box);
        objectTree_.Build(items, 1);
    } catch (const std::bad_alloc&) {
        // Without the tree every object is asked.
        objectTree_.Clear();
        asked_.insert(asked_.end(), members_.begin(), members_.end());
        std::sort(asked_.begin(), asked_.end(),
                  [](const Member& a, const Member& b) { return a.place < b.place; });
        members_.clear();
    }
}

bool ScenePickTree::NearestFace(Entry& e, uint32_t place, const OSIRay& ray, float* best,
                                uint32_t* bestPlace) {
    bool improved = false;
    const auto face = [&](uint32_t i) {
        const uint32_t* c = &e.corners[3 * size_t(i)];
        float t = 0.0f;
        if (!ray.HitTriangle(e.points[c[0]], e.points[c[1]], e.points[c[2]], t)) return;
        if (!(t > 0.0f && t < kNoPick)) return;
        if (t < *best || (t == *best && *bestPlace != kNoPlace && place < *bestPlace)) {
            *best = t;
            *bestPlace = place;
            improved = true;
        }
    };
    const size_t faces = e.corners.size() / 3;
    if (e.faceTree.Empty()) {
        try {
            std::vector<BoxHierarchy::Item> items(faces);
            for (size_t i = 0; i < faces; ++i)
                items[i] = e.FaceBox(i);
            e.faceTree.Build(items, 4);
            ++treesMade;
        } catch (const std::bad_alloc&) {
            e.faceTree.Clear();
            for (size_t i = 0; i < faces; ++i)
                face(uint32_t(i));
            return improved;
        }
    }
    float limit = *best;
    e.faceTree.WalkNearestFirst(BoxHierarchy::Ray(&ray.origin.x, &ray.direction.x), &limit,
                                [&](uint32_t i, float) {
                                    face(i);
                                    limit = *best;
                                });
    return improved;
}

Object* ScenePickTree::Nearest(const OSIRay& ray, float farthest,
                               const std::function<bool(const Object*)>& eligible,
                               int32_t* hitBits) {
    if (!Sync()) BuildObjectTree();
    float best = farthest;
    uint32_t bestPlace = kNoPlace;
    Object* result = nullptr;
    int32_t bits = 0;
    for (const Member& m : asked_) {
        Object* o = m.entry->object;
        if (!eligible(o)) continue;
        float distance = farthest;
        const int32_t b = o->PickDistance(ray, &distance);
        if (b == 0 || !(distance > 0.0f)) continue;
        if (distance < best || (distance == best && bestPlace != kNoPlace && m.place < bestPlace)) {
            result = o;
            bits = b;
            best = distance;
            bestPlace = m.place;
        }
    }
    float limit = best;
    objectTree_.WalkNearestFirst(BoxHierarchy::Ray(&ray.origin.x, &ray.direction.x), &limit,
                                 [&](uint32_t item, float) {
                                     const Member& m = members_[item];
                                     if (!eligible(m.entry->object)) return;
                                     if (NearestFace(*m.entry, m.place, ray, &best, &bestPlace)) {
                                         result = m.entry->object;
                                         bits = 2; // the base PickDistance's bits for a hit
                                     }
                                     limit = best;
                                 });
    *hitBits = result ? bits : 0;
    return result;
}

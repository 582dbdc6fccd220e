#include "scene/object/ScenePickTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/types/OSIParallel.h"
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
// beyond each edge, which stays within 0.15 of its largest side of the corners' box, widened for
// the rounding. A face it can never hit (a zero normal) has an empty box; one whose sizes are out
// of range fills the whole space.
BoxHierarchy::Item FacePickBox(const OSIVector3& p0, const OSIVector3& p1, const OSIVector3& p2) {
    BoxHierarchy::Item item{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}, 0.0f};
    OSIVector3 e1, e2, n;
    p1.Subtract(e1, p0);
    p2.Subtract(e2, p0);
    e1.Cross(n, e2);
    const float k = std::max({std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)});
    if (k == 0.0f) return item;
    const float lo[3] = {std::min({p0.x, p1.x, p2.x}), std::min({p0.y, p1.y, p2.y}),
                         std::min({p0.z, p1.z, p2.z})};
    const float hi[3] = {std::max({p0.x, p1.x, p2.x}), std::max({p0.y, p1.y, p2.y}),
                         std::max({p0.z, p1.z, p2.z})};
    const double size = std::max({std::fabs(e1.x), std::fabs(e1.y), std::fabs(e1.z),
                                  std::fabs(e2.x), std::fabs(e2.y), std::fabs(e2.z)});
    double reach = 0.0;
    for (int c = 0; c < 3; ++c)
        reach = std::max({reach, double(std::fabs(lo[c])), double(std::fabs(hi[c]))});
    const double shape = size * size / double(k);
    const double pad = kPickPad * shape * (reach + 2 * size);
    const double grow = 0.15 * size + pad;
    if (!std::isfinite(grow) || !std::isfinite(k)) {
        for (int c = 0; c < 3; ++c)
            item.lo[c] = item.hi[c] = std::numeric_limits<float>::quiet_NaN();
        return item;
    }
    for (int c = 0; c < 3; ++c) {
        item.lo[c] = float(double(lo[c]) - grow);
        item.hi[c] = float(double(hi[c]) + grow);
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
        corners.reserve(6 * size_t(count)); // a closed mesh has twice as many faces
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
    listed_.clear();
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
    // Each object's entry, remade at once when the cheap signs tell it is stale.
    struct Seen {
        Object* object;
        Entry* entry;
        bool wanted, check;
    };
    std::vector<Seen> list;
    list.reserve(listed_.size());
    bool remade = false, moved = false;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        // Mostly the list is the one of the last pick: its entry is found at its place.
        const size_t place = list.size();
        Entry* e = place < listed_.size() && listed_[place]->object == o ? listed_[place] : nullptr;
        if (!e) {
            moved = true;
            std::unique_ptr<Entry>& slot = entries_[o];
            if (!slot) slot = std::make_unique<Entry>();
            e = slot.get();
        }
        const bool wanted = o->PicksByFaces();
        bool stale = e->object != o || e->wantsFaces != wanted;
        OSIMatrix world{};
        if (wanted) {
            world = o->GetWorldMatrix();
            stale = stale || !SameMatrix(world, e->world) || e->vertices != o->vertices ||
                    e->faces != o->faces;
        }
        if (stale) {
            e->Make(o, wanted, world);
            remade = remade || wanted;
        }
        e->seen = generation;
        list.push_back({o, e, wanted, recheck && wanted && !stale});
    }
    if (moved || list.size() != listed_.size()) {
        for (auto it = entries_.begin(); it != entries_.end();)
            it = it->second->seen == generation ? std::next(it) : entries_.erase(it);
    }
    listed_.clear();
    for (const Seen& x : list)
        listed_.push_back(x.entry);
    if (recheck) {
        // Every vertex and face of the others, object by object on several threads (reading
        // only), then the ones that differ made again.
        std::vector<uint8_t> differs(list.size(), 0);
        OSIParallelFor(int64_t(list.size()), 1, [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i)
                if (list[size_t(i)].check)
                    differs[size_t(i)] = !list[size_t(i)].entry->Matches(list[size_t(i)].object);
        });
        for (size_t i = 0; i < list.size(); ++i)
            if (differs[i]) {
                list[i].entry->Make(list[i].object, true, list[i].entry->world);
                remade = true;
            }
    }
    std::vector<Member> members, asked;
    for (uint32_t place = 0; place < uint32_t(list.size()); ++place) {
        Entry* e = list[place].entry;
        if (!e->byFaces)
            asked.push_back({e, place});
        else if (e->hittable)
            members.push_back({e, place});
    }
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

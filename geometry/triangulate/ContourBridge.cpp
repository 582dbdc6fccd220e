// Contour tessellator: joining an outline's holes to it by bridge edges, in order of their
// smallest x, from each hole's leftmost vertex to the nearest outline vertex on its left that it
// can see (the bridge crosses no edge and passes through no vertex). Many holes go through the
// trees of ContourBridgeIndex.h.
#include <algorithm>
#include <new>
#include <vector>

#include "geometry/triangulate/ContourBridgeIndex.h"
#include "geometry/triangulate/ContourTessellator.h"
#include "geometry/triangulate/PlanePredicates.h"

namespace {
bool Visible(const Point2D& c, const Point2D& h, const std::vector<const ContourEdge*>& lists) {
    for (const ContourEdge* list : lists) {
        for (const ContourEdge* e = list; e; e = e->next) {
            if (BridgeBlocked(c, h, e)) return false;
        }
    }
    return true;
}
} // namespace

bool SpliceBridge(ContourEdge* into, ContourEdge* holeEdges, MeshVertex* c, MeshVertex* h,
                  ContourEdge* bridge[2]) {
    ContourEdge* out = NewContourEdge();
    ContourEdge* back = NewContourEdge();
    if (!out || !back) {
        delete out;
        delete back;
        return false;
    }
    ContourEdge* holeInto = holeEdges;
    while (holeInto->end != h)
        holeInto = holeInto->next;
    *out = {c, h, nullptr};
    *back = {h, c, into->next};
    into->next = out;
    ContourEdge* tail = out;
    if (holeInto->next) {
        tail->next = holeInto->next;
        while (tail->next)
            tail = tail->next;
    }
    tail->next = holeEdges;
    holeInto->next = back;
    bridge[0] = out, bridge[1] = back;
    return true;
}

bool IsInCorner(const MeshVertex* a, const MeshVertex* b, const MeshVertex* c,
                const MeshVertex* p) {
    const Point2D pa = WorkingXY(a), pb = WorkingXY(b), pc = WorkingXY(c), pp = WorkingXY(p);
    return Cross2D(Sub2D(pb, pa), Sub2D(pp, pa)) >= 0.0 &&
           Cross2D(Sub2D(pc, pb), Sub2D(pp, pb)) >= 0.0;
}

OSIErr ContourTessellator::MergeHoles() {
    SortChain(&holes_, [](const ContourTessellator* a, const ContourTessellator* b) {
        return a->smallestX_ < b->smallestX_;
    });
    OSIErr err = kOSINoErr;
    BridgeIndex index;
    bool indexed = index.Prepare(this);
    for (ContourTessellator* h = holes_; h && !err; h = h->next_) {
        if (indexed && index.Bridge(h, &err)) continue;
        indexed = false;
        err = BridgeHole(h);
    }
    if (err) return err;
    while (holes_) {
        ContourTessellator* emptied = holes_;
        holes_ = emptied->next_;
        emptied->next_ = nullptr;
        delete emptied;
    }
    return kOSINoErr;
}

OSIErr ContourTessellator::BridgeHole(ContourTessellator* hole) {
    ContourEdgeListReverse(&hole->edges_);
    MeshVertex* h = hole->vertices_;
    for (MeshVertex* v = hole->vertices_; v; v = v->next) {
        if (v->work[0] < h->work[0]) h = v;
    }
    const Point2D ph = WorkingXY(h);

    // Outline vertices on the left of h, nearest first (list order on ties); the first one the
    // bridge can reach without crossing the outline, a bridged hole or a hole still to come.
    // Running out of memory here fails the bridge (257), and with it the tessellation.
    MeshVertex* c = vertices_;
    try {
        std::vector<std::pair<double, MeshVertex*>> left;
        for (MeshVertex* v = vertices_; v; v = v->next) {
            if (v->work[0] < ph.x) left.emplace_back(SquaredDistance2D(WorkingXY(v), ph), v);
        }
        std::stable_sort(left.begin(), left.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<const ContourEdge*> walls{edges_};
        for (const ContourTessellator* other = hole; other; other = other->next_)
            walls.push_back(other->edges_);
        if (!left.empty()) c = left.front().second;
        for (const auto& [distance, v] : left) {
            if (Visible(WorkingXY(v), ph, walls)) {
                c = v;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }

    // The outline edge into c after which the bridge leaves (the last whose corner at c opens
    // towards h; c occurs more than once once holes are bridged to it).
    ContourEdge* into = nullptr;
    ContourEdge* firstInto = nullptr;
    for (ContourEdge* e = edges_; e; e = e->next) {
        if (e->end != c) continue;
        if (!firstInto) firstInto = e;
        const ContourEdge* after = e->next ? e->next : edges_;
        if (IsInCorner(e->start, c, after->end, h)) into = e;
    }
    if (!into) into = firstInto;
    ContourEdge* bridge[2];
    if (!SpliceBridge(into, hole->edges_, c, h, bridge)) return kOSIErrMemory;
    vertices_ = VertexListAppend(vertices_, hole->vertices_);
    hole->vertices_ = nullptr;
    hole->edges_ = nullptr;
    return kOSINoErr;
}

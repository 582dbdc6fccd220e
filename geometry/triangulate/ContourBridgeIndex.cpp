// Contour tessellator: the trees and ring tables for bridging many holes into one outline.
#include "geometry/triangulate/ContourBridgeIndex.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// Below this many holes the walks are as fast.
constexpr int32_t kManyHoles = 16;
// Bridges tested one by one before they go into a tree.
constexpr size_t kLooseBridges = 64;
// A vertex where more endings meet has its corners searched through a tree.
constexpr int32_t kManyCorners = 32;
// Walls and ends that last blocked a bridge, tried first.
constexpr size_t kRecentBlockers = 8;
// Nodes of the walls' tree a bridge's search enters before the ends on either side of it are
// searched instead, and the nodes and ends that search meets before it stops.
constexpr int32_t kWallNodes = 64;
constexpr int32_t kSideTests = 4096;

// Puts t first, dropping the last when the list is full.
template <class T> void Remember(std::vector<T>* recent, T t) {
    if (recent->size() < kRecentBlockers) recent->push_back(t);
    std::rotate(recent->begin(), recent->end() - 1, recent->end());
    recent->front() = t;
}

// Room for n more, growing by half at the least.
template <class T> void MakeRoom(std::vector<T>* v, size_t n) {
    if (v->capacity() - v->size() < n) v->reserve(v->size() + std::max(n, v->size() / 2));
}

PlaneBox EdgeBox(const ContourEdge* e) {
    const double x0 = e->start->work[0], y0 = e->start->work[1];
    const double x1 = e->end->work[0], y1 = e->end->work[1];
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}
} // namespace

bool ContourTessellator::BridgeIndex::Prepare(ContourTessellator* outline) {
    outline_ = outline;
    int32_t holes = 0;
    for (const ContourTessellator* h = outline->holes_; h; h = h->next_)
        ++holes;
    if (holes < kManyHoles || !PlaneBoxSearchesOn()) return false;
    try {
        std::vector<PlaneBox> boxes;
        const auto addVertices = [&](MeshVertex* list) {
            for (MeshVertex* v = list; v; v = v->next) {
                const double x = v->work[0], y = v->work[1];
                if (!std::isfinite(x) || !std::isfinite(y)) return false;
                numbers_.emplace_back(v, int32_t(vertices_.size()));
                vertices_.push_back(v);
                boxes.push_back({x, y, x, y});
            }
            return true;
        };
        if (!addVertices(outline->vertices_)) return false;
        nextHole_ = int32_t(vertices_.size());
        for (const ContourTessellator* h = outline->holes_; h; h = h->next_)
            if (!addVertices(h->vertices_)) return false;
        std::sort(numbers_.begin(), numbers_.end());
        recentWalls_.reserve(kRecentBlockers);
        recentEnds_.reserve(kRecentBlockers);
        endTree_.Build(boxes);
        vertexTree_.Build(boxes);
        for (int32_t i = nextHole_; i < int32_t(vertices_.size()); ++i)
            vertexTree_.Remove(i);

        boxes.clear();
        const auto addWalls = [&](ContourEdge* list) {
            for (ContourEdge* e = list; e; e = e->next) {
                walls_.push_back(e);
                boxes.push_back(EdgeBox(e));
            }
        };
        addWalls(outline->edges_);
        nextWall_ = walls_.size();
        for (const ContourTessellator* h = outline->holes_; h; h = h->next_)
            addWalls(h->edges_);
        wallTree_.Build(boxes);
        wallEnds_ = LeafEnds(wallTree_, walls_, 0);
        wallLeaf_.resize(walls_.size());
        for (int32_t k = 0; k < wallTree_.Size(); ++k)
            wallLeaf_[size_t(wallTree_.Item(k))] = k;

        firstEnding_.assign(vertices_.size(), -1);
        lastEnding_.assign(vertices_.size(), -1);
        endingsAt_.assign(vertices_.size(), 0);
        corners_.Reset(vertices_.size());
        for (ContourEdge* e = outline->edges_; e; e = e->next) {
            if (firstEnding_[size_t(IdOf(e->end))] >= 0) return false; // a vertex met twice
            AddEnding(IdOf(e->end), e, -1);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    lastVertex_ = outline->vertices_;
    while (lastVertex_->next)
        lastVertex_ = lastVertex_->next;
    return true;
}

std::vector<ContourTessellator::BridgeIndex::Ends>
ContourTessellator::BridgeIndex::LeafEnds(const PlaneBoxTree& tree,
                                          const std::vector<ContourEdge*>& edges, size_t from) {
    std::vector<Ends> ends(size_t(tree.Size()));
    for (int32_t k = 0; k < tree.Size(); ++k) {
        const ContourEdge* e = edges[from + size_t(tree.Item(k))];
        ends[size_t(k)] = {WorkingXY(e->start), WorkingXY(e->end)};
    }
    return ends;
}

void ContourTessellator::BridgeIndex::TurnWalls(size_t count) {
    for (size_t i = nextWall_; i < nextWall_ + count; ++i) {
        Ends& ends = wallEnds_[size_t(wallLeaf_[i])];
        std::swap(ends.s, ends.t);
    }
}

int32_t ContourTessellator::BridgeIndex::IdOf(const MeshVertex* v) const {
    return std::lower_bound(numbers_.begin(), numbers_.end(), std::pair(v, INT32_MIN))->second;
}

// Before the vertex's first ending when `after` is -1, else right after that ending.
void ContourTessellator::BridgeIndex::AddEnding(int32_t vertex, ContourEdge* e, int32_t after) {
    const int32_t k = int32_t(endings_.size());
    const int32_t next = after < 0 ? firstEnding_[size_t(vertex)] : endings_[size_t(after)].next;
    endings_.push_back({e, next, after});
    corners_.AddItem();
    ++endingsAt_[size_t(vertex)];
    (after < 0 ? firstEnding_[size_t(vertex)] : endings_[size_t(after)].next) = k;
    (next < 0 ? lastEnding_[size_t(vertex)] : endings_[size_t(next)].prev) = k;
    if (corners_.Indexed(vertex)) {
        Point2D a, c, b;
        CornerOf(k, &a, &c, &b);
        corners_.Insert(vertex, k, after, a, c, b);
    }
}

void ContourTessellator::BridgeIndex::CornerOf(int32_t k, Point2D* a, Point2D* c,
                                               Point2D* b) const {
    const ContourEdge* e = endings_[size_t(k)].edge;
    const ContourEdge* after = e->next ? e->next : outline_->edges_;
    *a = WorkingXY(e->start), *c = WorkingXY(e->end), *b = WorkingXY(after->end);
}

// The last ending in ring order whose corner holds h, found from the end of the chain (where
// many bridges meet one vertex in line, every corner there holds h), else the first. Where many
// endings meet, the tree of their corners finds the same one.
int32_t ContourTessellator::BridgeIndex::LeaveAfter(int32_t cId, const MeshVertex* h) {
    const MeshVertex* c = vertices_[size_t(cId)];
    const auto holds = [&](int32_t k) {
        const ContourEdge* e = endings_[size_t(k)].edge;
        const ContourEdge* after = e->next ? e->next : outline_->edges_;
        return IsInCorner(e->start, c, after->end, h);
    };
    if (endingsAt_[size_t(cId)] >= kManyCorners) {
        if (!corners_.Indexed(cId)) {
            for (int32_t k = firstEnding_[size_t(cId)], before = -1; k >= 0;
                 before = k, k = endings_[size_t(k)].next) {
                Point2D a, p, b;
                CornerOf(k, &a, &p, &b);
                corners_.Insert(cId, k, before, a, p, b);
            }
        }
        const int32_t last = corners_.LastHolding(cId, WorkingXY(c), WorkingXY(h), holds);
        if (last != -2) return last >= 0 ? last : firstEnding_[size_t(cId)];
    }
    for (int32_t k = lastEnding_[size_t(cId)]; k >= 0; k = endings_[size_t(k)].prev)
        if (holds(k)) return k;
    return firstEnding_[size_t(cId)];
}

size_t ContourTessellator::BridgeIndex::Loose() const {
    return bridges_.size() - (bridgeTrees_.empty() ? 0
                                                   : bridgeTrees_.back().from +
                                                         size_t(bridgeTrees_.back().tree.Size()));
}

// The loose bridges into a tree, with the trees before them no larger than all they make.
void ContourTessellator::BridgeIndex::BuildBridgeTree() {
    size_t from = bridges_.size() - Loose();
    while (!bridgeTrees_.empty() &&
           size_t(bridgeTrees_.back().tree.Size()) <= bridges_.size() - from) {
        from = bridgeTrees_.back().from;
        bridgeTrees_.pop_back();
    }
    std::vector<PlaneBox> boxes;
    for (size_t i = from; i < bridges_.size(); ++i)
        boxes.push_back(EdgeBox(bridges_[i]));
    BridgeTree built{from, {}, {}, {}, {}};
    built.tree.Build(boxes);
    built.ends = LeafEnds(built.tree, bridges_, from);
    const size_t n = bridges_.size() - from;
    built.ring.resize(n);
    built.sameUntil.resize(n);
    for (size_t k = 0; k < n; ++k)
        built.ring[k] = bridgeRing_[from + size_t(built.tree.Item(int32_t(k)))];
    for (size_t k = n; k-- > 0;)
        built.sameUntil[k] = k + 1 < n && built.ring[k + 1] == built.ring[k]
                                 ? built.sameUntil[k + 1]
                                 : int32_t(k + 1);
    bridgeTrees_.push_back(std::move(built));
}

// A wall blocks the bridge when an end of it lies inside the bridge, or when it crosses it: then
// its ends lie on either side of the bridge's line by the side test the crossing test makes.
// That test, rounded step by step, never decreases as a point moves one way along x or along y,
// so over a box it lies between its values at two corners: a subtree whose box's corners are
// not on either side holds no crossing wall. Walls nearly in line with the bridge (contours
// sharing a line) pass that test wherever they are, and a hole's candidates, tried nearest first,
// are mostly blocked by the same few walls or ends: those that blocked last are tried first.
// Every one of them is a wall, bridge or end the searches test, so the answer is theirs.
bool ContourTessellator::BridgeIndex::Visible(int32_t cId, const Point2D& h) const {
    const Point2D c = WorkingXY(vertices_[size_t(cId)]);
    for (const ContourEdge* e : recentWalls_)
        if (BridgeBlocked(c, h, e)) return false;
    for (const int32_t i : recentEnds_)
        if (InsideBridge(c, h, WorkingXY(vertices_[size_t(i)]))) return false;
    const PlaneBox box{std::min(c.x, h.x), std::min(c.y, h.y), std::max(c.x, h.x),
                       std::max(c.y, h.y)};
    const Point2D d = Sub2D(h, c);
    // How many corners of the box the side test puts below 0 and how many above.
    const auto sides = [&](const PlaneBox& b, int* below, int* above) {
        *below = *above = 0;
        for (const Point2D p :
             {Point2D{b.x0, b.y0}, Point2D{b.x1, b.y0}, Point2D{b.x0, b.y1}, Point2D{b.x1, b.y1}}) {
            const double side = Cross2D(d, Sub2D(p, c));
            *below += side<0.0, *above += side> 0.0;
        }
    };
    // An end inside the bridge has the side test 0, which no point of a box whose corners are
    // all on one side has.
    const auto mayHoldEnd = [&](const PlaneBox& b) {
        if (!b.Overlaps(box)) return false;
        int below, above;
        sides(b, &below, &above);
        return below < 4 && above < 4;
    };
    if (endTree_.Search(mayHoldEnd, [&](int32_t i) {
            if (!InsideBridge(c, h, WorkingXY(vertices_[size_t(i)]))) return false;
            Remember(&recentEnds_, i);
            return true;
        }))
        return false;
    const auto straddles = [&](const PlaneBox& b) {
        if (!b.Overlaps(box)) return false;
        int below, above;
        sides(b, &below, &above);
        return below > 0 && above > 0;
    };
    const auto blocked = [&](const ContourEdge* e) {
        if (!BridgeBlocked(c, h, e)) return false;
        Remember(&recentWalls_, e);
        return true;
    };
    // Every item of these trees is live.
    const auto blocks = [&](const PlaneBoxTree& tree, const std::vector<Ends>& ends,
                            const std::vector<ContourEdge*>& edges, size_t from,
                            const auto& enter) {
        return tree.SearchSpans(enter, [&](int32_t first, int32_t last) {
            for (int32_t k = first; k < last; ++k) {
                if (!BridgeBlockedBy(c, h, ends[size_t(k)].s, ends[size_t(k)].t)) continue;
                Remember(&recentWalls_,
                         static_cast<const ContourEdge*>(edges[from + size_t(tree.Item(k))]));
                return true;
            }
            return false;
        });
    };
    // Long walls whose boxes hold a short bridge are all met by the search of their tree; a wall
    // crossing the bridge has its ends on either side of its line, so past a few walls the ends
    // on each side are searched instead, for their walls, while that takes a few tests, the side
    // away from the middle of the vertices first, as that holds fewer of them. Where both sides
    // hold many (holes in a column, bridged across it), that is tried only now and then.
    const auto anyWall = [&](const PlaneBox& b, int32_t, int32_t) { return straddles(b); };
    if (sidesGaveUp_ >= 8 + 4 * sidesDecided_ && (++sidesSkipped_ & 1023) != 0) {
        if (blocks(wallTree_, wallEnds_, walls_, 0, anyWall)) return false;
    } else {
        int32_t wallNodes = 0;
        bool gaveUp = false;
        const auto fewWalls = [&](const PlaneBox& b, int32_t, int32_t) {
            if (gaveUp || !straddles(b)) return false;
            gaveUp = ++wallNodes > kWallNodes;
            return !gaveUp;
        };
        if (blocks(wallTree_, wallEnds_, walls_, 0, fewWalls)) return false;
        if (gaveUp) {
            PrepareSides();
            const bool above = Cross2D(d, Sub2D(middle_, c)) < 0.0;
            int blocked = BlockedFromSide(c, h, d, above);
            if (blocked < 0) blocked = BlockedFromSide(c, h, d, !above);
            ++(blocked < 0 ? sidesGaveUp_ : sidesDecided_);
            if (blocked > 0) return false;
            if (blocked < 0 && blocks(wallTree_, wallEnds_, walls_, 0, anyWall)) return false;
        }
    }
    // A bridge from c crosses no other at its end c; its far end is one of the ends searched.
    for (const BridgeTree& t : bridgeTrees_) {
        const auto enter = [&](const PlaneBox& b, int32_t from, int32_t to) {
            return straddles(b) &&
                   !(t.ring[size_t(from)] == cId && t.sameUntil[size_t(from)] >= to);
        };
        if (blocks(t.tree, t.ends, bridges_, t.from, enter)) return false;
    }
    for (size_t i = bridges_.size() - Loose(); i < bridges_.size(); ++i)
        if (blocked(bridges_[i])) return false;
    return true;
}

// The walls at each vertex and the vertices' middle, for the searches of a bridge's sides.
void ContourTessellator::BridgeIndex::PrepareSides() const {
    if (!wallsAtFrom_.empty()) return;
    std::vector<int32_t> from(vertices_.size() + 1, 0), walls(2 * walls_.size());
    std::vector<std::pair<int32_t, int32_t>> ends(walls_.size());
    for (size_t w = 0; w < walls_.size(); ++w) {
        ends[w] = {IdOf(walls_[w]->start), IdOf(walls_[w]->end)};
        ++from[size_t(ends[w].first) + 1];
        ++from[size_t(ends[w].second) + 1];
    }
    for (size_t i = 1; i < from.size(); ++i)
        from[i] += from[i - 1];
    std::vector<int32_t> at(from.begin(), from.end() - 1);
    for (size_t w = 0; w < walls_.size(); ++w) {
        walls[size_t(at[size_t(ends[w].first)]++)] = int32_t(w);
        walls[size_t(at[size_t(ends[w].second)]++)] = int32_t(w);
    }
    Point2D middle{0.0, 0.0};
    for (const MeshVertex* v : vertices_)
        middle.x += v->work[0], middle.y += v->work[1];
    middle_ = {middle.x / double(vertices_.size()), middle.y / double(vertices_.size())};
    wallsAt_ = std::move(walls);
    wallsAtFrom_ = std::move(from);
}

// The side test over a box lies between its values at two corners, so a subtree whose corners
// are none of the sign holds no end of it; the walls at each end of it are tested.
int ContourTessellator::BridgeIndex::BlockedFromSide(const Point2D& c, const Point2D& h,
                                                     const Point2D& d, bool above) const {
    int32_t tests = 0;
    const auto side = [&](const Point2D& p) {
        const double v = Cross2D(d, Sub2D(p, c));
        return above ? v > 0.0 : v < 0.0;
    };
    const auto enter = [&](const PlaneBox& b) {
        if (++tests > kSideTests) return false;
        return side({b.x0, b.y0}) || side({b.x1, b.y0}) || side({b.x0, b.y1}) || side({b.x1, b.y1});
    };
    const bool blocked = endTree_.Search(enter, [&](int32_t i) {
        if (++tests > kSideTests || !side(WorkingXY(vertices_[size_t(i)]))) return false;
        for (int32_t k = wallsAtFrom_[size_t(i)]; k < wallsAtFrom_[size_t(i) + 1]; ++k) {
            const ContourEdge* e = walls_[size_t(wallsAt_[size_t(k)])];
            if (BridgeBlocked(c, h, e)) {
                Remember(&recentWalls_, e);
                return true;
            }
        }
        return false;
    });
    if (blocked) return 1;
    return tests > kSideTests ? -1 : 0;
}

// As BridgeHole: from the hole's leftmost vertex h to the nearest ring vertex on its left that
// it can see (the nearest when it sees none, the ring's first vertex when none lies left), after
// the last ring edge into that vertex whose corner opens towards h.
bool ContourTessellator::BridgeIndex::Bridge(ContourTessellator* hole, OSIErr* err) {
    *err = kOSINoErr;
    int32_t holeVertices = 0;
    MeshVertex* h = hole->vertices_;
    for (MeshVertex* v = hole->vertices_; v; v = v->next, ++holeVertices) {
        if (v->work[0] < h->work[0]) h = v;
    }
    const Point2D ph = WorkingXY(h);
    try {
        if (Loose() >= kLooseBridges) BuildBridgeTree();
        MakeRoom(&endings_, size_t(holeVertices) + 2);
        corners_.MakeRoom(size_t(holeVertices) + 2);
        MakeRoom(&bridges_, 2);
        MakeRoom(&bridgeRing_, 2);
    } catch (const std::bad_alloc&) {
        return false;
    }

    // The walls' side tests take the hole's edges as turned, as the walk does.
    size_t holeEdges = 0;
    for (const ContourEdge* e = hole->edges_; e; e = e->next)
        ++holeEdges;
    ContourEdgeListReverse(&hole->edges_);
    TurnWalls(holeEdges);
    MeshVertex* c = outline_->vertices_;
    int32_t cId = 0;
    try {
        bool first = true;
        const auto distance = [&](const PlaneBox& b) {
            const double dx = ph.x > b.x1 ? ph.x - b.x1 : b.x0 > ph.x ? b.x0 - ph.x : 0.0;
            const double dy = ph.y > b.y1 ? ph.y - b.y1 : b.y0 > ph.y ? b.y0 - ph.y : 0.0;
            return dx * dx + dy * dy;
        };
        const auto left = [&](const PlaneBox& b) { return b.x0 < ph.x; };
        vertexTree_.SearchNearest(distance, left, [&](int32_t id) {
            if (first) c = vertices_[size_t(id)], cId = id, first = false;
            if (!Visible(id, ph)) return false;
            c = vertices_[size_t(id)], cId = id;
            return true;
        });
    } catch (const std::bad_alloc&) {
        ContourEdgeListReverse(&hole->edges_);
        TurnWalls(holeEdges);
        return false;
    }
    nextWall_ += holeEdges;

    const int32_t into = LeaveAfter(cId, h);
    for (ContourEdge* e = hole->edges_; e; e = e->next)
        AddEnding(IdOf(e->end), e, -1);
    ContourEdge* bridge[2];
    if (!SpliceBridge(endings_[size_t(into)].edge, hole->edges_, c, h, bridge)) {
        *err = kOSIErrMemory;
        return true;
    }
    if (corners_.Indexed(cId)) {
        Point2D a, p, b;
        CornerOf(into, &a, &p, &b);
        corners_.Change(into, a, p, b);
    }
    AddEnding(IdOf(h), bridge[0], -1);
    AddEnding(cId, bridge[1], into);
    bridges_.insert(bridges_.end(), bridge, bridge + 2);
    bridgeRing_.insert(bridgeRing_.end(), {cId, cId});
    for (int32_t i = nextHole_; i < nextHole_ + holeVertices; ++i)
        vertexTree_.Restore(i);
    nextHole_ += holeVertices;
    lastVertex_->next = hole->vertices_;
    while (lastVertex_->next)
        lastVertex_ = lastVertex_->next;
    hole->vertices_ = nullptr;
    hole->edges_ = nullptr;
    return true;
}

// Contour tessellator: bridging many holes into one outline. The vertices of the outline and of
// the holes bridged into it sit in a box tree searched nearest first, and the edges of the
// outline and every hole in another, searched where the side of the bridge's line changes within
// its box, with its ends searched apart, after the few that blocked a bridge last; the bridge
// edges made so far are kept aside in a few trees of sizes doubling, built as they come (a tree
// takes in those after it no larger than itself). Each vertex keeps the ring edges that end at
// it in ring order, linked both ways. The bridges and rings are those the walks make, in about n
// log n.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "geometry/triangulate/ContourTessellator.h"
#include "geometry/triangulate/PlaneBoxTree.h"
#include "geometry/triangulate/PlanePredicates.h"
#include "geometry/triangulate/RingCornerTree.h"

// Whether p lies on the bridge from a to b and is neither end.
inline bool InsideBridge(const Point2D& a, const Point2D& b, const Point2D& p) {
    if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) ||
        Cross2D(Sub2D(b, a), Sub2D(p, a)) != 0.0)
        return false;
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Whether the segment from s to t keeps a bridge from c to h from being made: their boxes meet
// and an end of it lies inside the bridge or the two cross. Segments whose boxes do not meet
// never cross; nearly in line, the side tests alone could say they do through rounding.
inline bool BridgeBlockedBy(const Point2D& c, const Point2D& h, const Point2D& s,
                            const Point2D& t) {
    if (std::max(s.x, t.x) < std::min(c.x, h.x) || std::max(c.x, h.x) < std::min(s.x, t.x) ||
        std::max(s.y, t.y) < std::min(c.y, h.y) || std::max(c.y, h.y) < std::min(s.y, t.y))
        return false;
    if (InsideBridge(c, h, s) || InsideBridge(c, h, t)) return true;
    const Point2D ch = Sub2D(h, c), st = Sub2D(t, s);
    const double o1 = Cross2D(ch, Sub2D(s, c)), o2 = Cross2D(ch, Sub2D(t, c));
    const double o3 = Cross2D(st, Sub2D(c, s)), o4 = Cross2D(st, Sub2D(h, s));
    return ((o1 > 0.0 && o2 < 0.0) || (o1 < 0.0 && o2 > 0.0)) &&
           ((o3 > 0.0 && o4 < 0.0) || (o3 < 0.0 && o4 > 0.0));
}

// The same for an edge.
inline bool BridgeBlocked(const Point2D& c, const Point2D& h, const ContourEdge* e) {
    return BridgeBlockedBy(c, h, WorkingXY(e->start), WorkingXY(e->end));
}

// Splices a hole's ring (its edges, reversed already, a list from its first) into the outline's
// after `into` through two new edges, bridge[0] from c to h and bridge[1] back: into, the
// bridge, the hole from h round to h, the bridge back, and on. False, with nothing changed,
// when the edges cannot be had.
bool SpliceBridge(ContourEdge* into, ContourEdge* holeEdges, MeshVertex* c, MeshVertex* h,
                  ContourEdge* bridge[2]);

class ContourTessellator::BridgeIndex {
public:
    // False for few holes, coordinates not finite, or no memory for the trees: the walks then
    // bridge the holes.
    bool Prepare(ContourTessellator* outline);
    // Bridges the next hole of the outline's chain (they come in order): true with *err 0, or
    // 257 when a bridge edge cannot be had; false when memory ran out before anything was
    // changed (the walk then bridges it and those after it).
    bool Bridge(ContourTessellator* hole, OSIErr* err);

private:
    struct Ending {
        ContourEdge* edge;
        int32_t next; // the next edge ending at the same vertex, in ring order, or -1
        int32_t prev; // the one before, or -1
    };

    // A wall's ends, kept in its tree's leaf order so that a search reads them straight on.
    struct Ends {
        Point2D s, t;
    };
    // The ends of edges[from + item] for the tree's items, in its leaf order.
    static std::vector<Ends> LeafEnds(const PlaneBoxTree& tree,
                                      const std::vector<ContourEdge*>& edges, size_t from);

    int32_t IdOf(const MeshVertex* v) const;
    // Swaps the ends of the next hole's count walls, as its ring is turned round.
    void TurnWalls(size_t count);
    void AddEnding(int32_t vertex, ContourEdge* e, int32_t after);
    // The corner the ring makes at the end of ending k: from its edge's start to the next edge's
    // end.
    void CornerOf(int32_t k, Point2D* a, Point2D* c, Point2D* b) const;
    // The ending after which a bridge from vertex cId to h leaves.
    int32_t LeaveAfter(int32_t cId, const MeshVertex* h);
    size_t Loose() const;
    void BuildBridgeTree();
    // Whether the bridge from vertex cId to h is free.
    bool Visible(int32_t cId, const Point2D& h) const;
    // Makes what the first search of a bridge's sides reads (middle_, wallsAt_, wallsAtFrom_).
    void PrepareSides() const;
    // Whether a wall with an end of the given sign of the side test (d from c) blocks the bridge
    // from c to h; -1 when that takes more than a few tests.
    int BlockedFromSide(const Point2D& c, const Point2D& h, const Point2D& d, bool above) const;

    ContourTessellator* outline_ = nullptr;
    std::vector<MeshVertex*> vertices_; // by number: the outline's, then each hole's
    std::vector<std::pair<const MeshVertex*, int32_t>> numbers_; // by address
    PlaneBoxTree vertexTree_;                                    // live once on the ring
    PlaneBoxTree endTree_;            // the same, all live: the walls' ends
    std::vector<ContourEdge*> walls_; // of the outline and every hole
    PlaneBoxTree wallTree_;           // no wall is ever taken out of it
    // Each wall's ends as its edge has them now: a hole's edges turn round as it is bridged.
    std::vector<Ends> wallEnds_;
    std::vector<int32_t> wallLeaf_; // of each wall: its place in wallEnds_
    size_t nextWall_ = 0;           // the first wall of the next hole
    // Made for the first search of a bridge's sides: the mean of the vertices, the walls ending
    // or starting at each vertex in turn, and each vertex's first among them (and the end).
    mutable Point2D middle_{0.0, 0.0};
    mutable std::vector<int32_t> wallsAt_, wallsAtFrom_;
    std::vector<ContourEdge*> bridges_; // made so far
    std::vector<int32_t> bridgeRing_;   // of each: the ring vertex it leaves from or comes to
    struct BridgeTree {
        size_t from; // its first in bridges_
        PlaneBoxTree tree;
        std::vector<Ends> ends;
        // In leaf order: each bridge's ring vertex, and the first place after it whose bridge
        // has another.
        std::vector<int32_t> ring, sameUntil;
    };
    std::vector<BridgeTree> bridgeTrees_; // over bridges_ in turn; those after them loose
    // What last blocked a bridge, latest first (Visible keeps them).
    mutable std::vector<const ContourEdge*> recentWalls_;
    mutable std::vector<int32_t> recentEnds_;
    // Searches of the ends on the sides of a bridge that decided it, those given up, and those
    // not made.
    mutable int64_t sidesDecided_ = 0, sidesGaveUp_ = 0, sidesSkipped_ = 0;
    std::vector<Ending> endings_;
    std::vector<int32_t> firstEnding_; // of each vertex, or -1
    std::vector<int32_t> lastEnding_;  // of each vertex, or -1
    std::vector<int32_t> endingsAt_;   // of each vertex: how many
    RingCornerTree corners_;           // the endings of the vertices many bridges meet
    int32_t nextHole_ = 0;             // the number of the next hole's first vertex
    MeshVertex* lastVertex_ = nullptr; // of the outline's list
};

// Contour tessellator: the places of a long ring's vertices in a box tree, for the ear test. The
// test reads a vertex only through its place, so vertices at the very same coordinates share
// one item, live while some ring edge starts at one of them: a ring that passes the same few
// places many times has a tree of a few items. A second tree holds the places turned by 45
// degrees: a long thin corner along a diagonal (a drawing turned) has a box round most of the
// places along it in the first tree, and a thin one in the second.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/triangulate/ContourTessellator.h"
#include "geometry/triangulate/PlaneBoxTree.h"
#include "geometry/triangulate/PlanePredicates.h"

class ContourEarIndex {
public:
    // Below this many ring edges the walk of the ring is as fast and allocates nothing.
    static constexpr int32_t kMinEdges = 64;

    // False when the ring is short or its coordinates unfit (not finite, or so large that the
    // products of the side tests could overflow): the ring is then walked.
    bool Prepare(ContourEdge* ring);
    // One ring edge from v fewer: v's place when that was the last edge from it, else -1.
    int32_t Remove(const MeshVertex* v);
    // A live place, other than those of a, b and c, in or near the corner's triangle (a, b, c
    // counter-clockwise or in a line) as the ear test has it; -1 when there is none.
    int32_t FindInCorner(const MeshVertex* a, const MeshVertex* b, const MeshVertex* c) const;
    int32_t Places() const { return tree_.Size(); }
    Point2D Place(int32_t place) const { return {tree_.Box(place).x0, tree_.Box(place).y0}; }

private:
    std::vector<const MeshVertex*> vertices_; // by address, each once
    std::vector<int32_t> placeOf_;            // of each of vertices_
    std::vector<int32_t> edgesFrom_;          // ring edges starting at each place
    PlaneBoxTree tree_;                       // one point box per place
    PlaneBoxTree turned_;                     // the same at (x + y, y - x)
    double margin_ = 0.0, shortSide_ = 0.0;
};

// The ear test's rule for one vertex: in or on the triangle, or within the nearness tolerance
// of a side.
bool InEarCorner(const Point2D& pa, const Point2D& pb, const Point2D& pc, const Point2D& pp);

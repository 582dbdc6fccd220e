// Ring corner tree: the corners a ring makes at one vertex, in ring order, in a tree (a treap
// with a random priority per item) that keeps under each node a box round the unit directions
// from the vertex of the points the corner test of any corner below can pass. The search for
// the last corner in ring order that holds a point then passes over every subtree whose box
// leaves the point's direction out, and tests the corners left as the walk along them would:
// where many bridges meet one vertex it costs about log n a search, not n.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/triangulate/PlanePredicates.h"

class RingCornerTree {
public:
    // Of unit directions.
    struct Box {
        double x0, y0, x1, y1;
        bool Holds(const Point2D& u) const {
            return x0 <= u.x && u.x <= x1 && y0 <= u.y && u.y <= y1;
        }
    };

    // Every tree emptied, room for `vertices` trees; throws std::bad_alloc.
    void Reset(size_t vertices);
    // Room for n more items; throws std::bad_alloc.
    void MakeRoom(size_t n);
    // A new item (its number the count before), in no tree; never allocates after MakeRoom.
    void AddItem();
    bool Indexed(int32_t vertex) const { return roots_[size_t(vertex)] >= 0; }
    // Puts the item, the corner a, c, b at the vertex, right after `after` in the vertex's tree,
    // or first when `after` is -1.
    void Insert(int32_t vertex, int32_t item, int32_t after, const Point2D& a, const Point2D& c,
                const Point2D& b);
    // The item's corner is now a, c, b.
    void Change(int32_t item, const Point2D& a, const Point2D& c, const Point2D& b);

    // The last item in the vertex's order whose corner holds h by holds(item), -1 when none
    // does; -2 when h is too near c or too far for the boxes to answer (the caller walks).
    template <typename Holds>
    int32_t LastHolding(int32_t vertex, const Point2D& c, const Point2D& h, Holds&& holds) const {
        Point2D u{};
        if (!Direction(vertex, c, h, &u)) return -2;
        return Last(roots_[size_t(vertex)], u, holds);
    }

private:
    struct Node {
        int32_t left, right, parent;
        uint32_t priority;
        Box own, under; // the corner's, and that of every corner in the subtree
    };
    static Box CornerBox(const Point2D& a, const Point2D& c, const Point2D& b);
    bool Direction(int32_t vertex, const Point2D& c, const Point2D& h, Point2D* u) const;
    void Pull(int32_t n);
    void Rotate(int32_t n);

    template <typename Holds> int32_t Last(int32_t n, const Point2D& u, Holds& holds) const {
        while (n >= 0) {
            const Node& node = nodes_[size_t(n)];
            if (!node.under.Holds(u)) return -1;
            const int32_t right = Last(node.right, u, holds);
            if (right >= 0) return right;
            if (node.own.Holds(u) && holds(n)) return n;
            n = node.left;
        }
        return -1;
    }

    std::vector<Node> nodes_;
    std::vector<int32_t> roots_;  // of each vertex, or -1
    std::vector<double> reaches_; // of each vertex: the longest first side of its corners
};

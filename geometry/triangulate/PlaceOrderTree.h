// Place order tree: a static tree over points in the plane, each with a key (a place in some
// order) that only grows, and a value; every node keeps the box of its points still live, the
// bounds of their y - x and y + x, their smallest key and their largest value, so a walk that
// takes nodes by their smallest key meets the points in key order and can pass over a whole node
// at once. Built by median splits on the longer
// side of the points' spread, at most kPlaceOrderLeafItems a leaf. O(n log n) to build, O(log n) to
// change a key.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/triangulate/PlaneBoxTree.h"

constexpr int32_t kPlaceOrderLeafItems = 8;

// Widens [*low, *high] to v's least set bit and its exponent (as frexp gives it); 0 adds nothing.
void WidenGridBits(double v, int32_t* low, int32_t* high);

class PlaceOrderTree {
public:
    static constexpr int32_t kGone = INT32_MAX; // the key of a point taken out

    struct Node {
        PlaneBox box; // of the live points under it
        // Their least and greatest y - x and y + x, as reckoned in doubles: points along a
        // diagonal lie in a band far narrower than their box.
        double u0, u1, v0, v1;
        // The least set bit and the greatest exponent (as frexp gives it) of its points'
        // coordinates, live or not: the grid they lie on.
        int32_t low, high;
        int32_t key;   // their smallest, or kGone
        int32_t first; // a leaf: its first in Items; an inner node: -1
        int32_t count; // a leaf: its points; an inner node: its second child (the first follows it)
        int32_t parent;
        int32_t points; // under it, live or not
        int32_t last;   // the largest value of its live points, or -1
    };

    // The tree over the points (x, y) with their keys; throws std::bad_alloc when memory runs
    // out. Coordinates must not be NaN.
    void Build(const std::vector<double>& xs, const std::vector<double>& ys,
               const std::vector<int32_t>& keys, const std::vector<int32_t>& values);
    bool Empty() const { return nodes_.empty(); }
    int32_t Nodes() const { return int32_t(nodes_.size()); }
    const Node& At(int32_t node) const { return nodes_[size_t(node)]; }
    bool Leaf(int32_t node) const { return At(node).first >= 0; }
    int32_t FirstChild(int32_t node) const { return node + 1; }
    int32_t SecondChild(int32_t node) const { return At(node).count; }
    // A leaf's k-th point.
    int32_t Item(int32_t node, int32_t k) const { return order_[size_t(At(node).first + k)]; }
    double X(int32_t item) const { return xs_[size_t(item)]; }
    double Y(int32_t item) const { return ys_[size_t(item)]; }
    int32_t Key(int32_t item) const { return keys_[size_t(item)]; }
    // A live point under the node, or -1.
    int32_t LivePoint(int32_t node) const;
    // Gives the point a new key (kGone takes it out); the nodes above it follow.
    void SetKey(int32_t item, int32_t key);
    // Gives the point a new value (-1 to leave it out of the nodes' largest).
    void SetValue(int32_t item, int32_t value);

private:
    void BuildNode(int32_t from, int32_t to, int32_t parent);
    void Update(int32_t node);
    void UpdateAbove(int32_t item);

    std::vector<double> xs_, ys_;
    std::vector<int32_t> keys_, values_, order_, leafOf_;
    std::vector<Node> nodes_;
};

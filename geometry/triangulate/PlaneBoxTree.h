// Plane box tree: a static bounding-box hierarchy over boxes in the plane (points are boxes of no
// size), for the searches of the planar kernels that would otherwise test every contour or
// vertex. Built by median splits of the boxes' centres on the longer side of their spread, at
// most kPlaneBoxLeafItems a leaf; each node keeps how many of its items are still live and the
// union of their boxes. An item taken out is only marked (and can be put back), so the tree never
// changes shape; the boxes above it shrink to the items left, so a search passes over subtrees
// with nothing live and over the room taken-out items leave. Memory: about 80 bytes an item;
// O(n log n) to build, O(log n) to take out or put back an item.
#pragma once
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct PlaneBox {
    double x0, y0, x1, y1;
    bool Contains(double x, double y) const { return x0 <= x && x <= x1 && y0 <= y && y <= y1; }
    bool Overlaps(const PlaneBox& b) const {
        return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1;
    }
};

constexpr int32_t kPlaneBoxLeafItems = 8;

class PlaneBoxTree {
public:
    // The tree over boxes[0..n), every item live; throws std::bad_alloc when memory runs out.
    // Boxes must not hold NaN.
    void Build(const std::vector<PlaneBox>& boxes);
    int32_t Size() const { return int32_t(boxes_.size()); }
    const PlaneBox& Box(int32_t item) const { return boxes_[size_t(item)]; }
    bool Live(int32_t item) const { return live_[size_t(item)] != 0; }
    // Marks the item taken out (nothing when it already is), or back in; the boxes of the nodes
    // above it follow.
    void Remove(int32_t item);
    void Restore(int32_t item);

    // Calls visit(item) for the live items of every leaf reached by descending into the nodes
    // whose box enter(box) accepts (the root's included), until visit returns true; then true.
    template <class Enter, class Visit> bool Search(Enter&& enter, Visit&& visit) const {
        return SearchRuns(enter, [&](int32_t from, int32_t to) {
            for (int32_t k = from; k < to; ++k) {
                const int32_t item = order_[size_t(k)];
                if (live_[size_t(item)] && visit(item)) return true;
            }
            return false;
        });
    }
    // As Search, but calls visitRun(from, to) for each leaf reached with the positions of its
    // items (live or not) in Item order, so that data kept in that order is read straight on.
    template <class Enter, class VisitRun>
    bool SearchRuns(Enter&& enter, VisitRun&& visitRun) const {
        return SearchSpans([&](const PlaneBox& box, int32_t, int32_t) { return enter(box); },
                           visitRun);
    }
    // As SearchRuns, but enter(box, from, to) also has the positions in Item order of the
    // node's items (live or not), which every node holds in one stretch.
    template <class Enter, class VisitRun>
    bool SearchSpans(Enter&& enter, VisitRun&& visitRun) const {
        if (nodes_.empty()) return false;
        std::vector<int32_t>& stack = stack_;
        stack.clear();
        stack.push_back(0);
        while (!stack.empty()) {
            const Node& node = nodes_[size_t(stack.back())];
            stack.pop_back();
            if (node.live == 0 || !enter(node.box, node.start, node.start + node.count)) continue;
            if (node.first < 0) {
                stack.push_back(node.second);
                stack.push_back(-node.first - 1);
                continue;
            }
            if (visitRun(node.first, node.first + node.count)) return true;
        }
        return false;
    }
    // The item at a position of the leaves' order.
    int32_t Item(int32_t position) const { return order_[size_t(position)]; }
    // Calls visit(item) for the live items whose box `keep` accepts, in increasing order of
    // distance(their box) and on equal distances of their numbers, until visit returns true;
    // then true. Nodes whose box keep refuses are passed by; distance(a node's box) must be at
    // most that of every item in it.
    template <class Distance, class Keep, class Visit>
    bool SearchNearest(Distance&& distance, Keep&& keep, Visit&& visit) const {
        struct Entry {
            double distance;
            int32_t tie, what; // what: an item, or -(node) - 1; a node's tie comes first
            bool operator>(const Entry& o) const {
                return distance != o.distance ? distance > o.distance : tie > o.tie;
            }
        };
        if (nodes_.empty()) return false;
        std::vector<Entry> heap;
        const auto push = [&](const Entry& e) {
            heap.push_back(e);
            std::push_heap(heap.begin(), heap.end(), std::greater<>());
        };
        const auto pushNode = [&](int32_t k) {
            const Node& node = nodes_[size_t(k)];
            if (node.live > 0 && keep(node.box)) push({distance(node.box), INT32_MIN, -k - 1});
        };
        pushNode(0);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            const Entry e = heap.back();
            heap.pop_back();
            if (e.what >= 0) {
                if (visit(e.what)) return true;
                continue;
            }
            const Node& node = nodes_[size_t(-e.what - 1)];
            if (node.first < 0) {
                pushNode(-node.first - 1);
                pushNode(node.second);
                continue;
            }
            for (int32_t k = node.first; k < node.first + node.count; ++k) {
                const int32_t item = order_[size_t(k)];
                if (live_[size_t(item)] && keep(Box(item))) push({distance(Box(item)), item, item});
            }
        }
        return false;
    }
    // The live items whose box holds the point.
    template <class Visit> bool SearchPoint(double x, double y, Visit&& visit) const {
        return Search([&](const PlaneBox& b) { return b.Contains(x, y); },
                      [&](int32_t item) { return Box(item).Contains(x, y) && visit(item); });
    }
    // The live items whose box overlaps the box.
    template <class Visit> bool SearchBox(const PlaneBox& box, Visit&& visit) const {
        return Search([&](const PlaneBox& b) { return b.Overlaps(box); },
                      [&](int32_t item) { return Box(item).Overlaps(box) && visit(item); });
    }

private:
    // An inner node has first = -(its first child) - 1 and its second child in `second`; a
    // leaf holds order_[first, first + count). Every node's items are order_[start, start +
    // count).
    struct Node {
        PlaneBox box;
        int32_t first, second, count, live, parent, start;
    };
    int32_t BuildNode(int32_t from, int32_t to, int32_t parent);

    std::vector<PlaneBox> boxes_;
    std::vector<Node> nodes_;
    std::vector<int32_t> order_, leafOf_;
    std::vector<uint8_t> live_;
    mutable std::vector<int32_t> stack_;
};

// Whether the kernels search through box trees (the default) or test every candidate one by one
// as their rules state; both give the same results. Set by tests to compare the two.
bool PlaneBoxSearchesOn();
void PlaneBoxSearchesForTesting(bool on);

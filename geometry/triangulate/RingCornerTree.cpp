// Ring corner tree: the boxes of the corners' directions, and the treap kept in ring order.
#include "geometry/triangulate/RingCornerTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// How far the boxes reach past each side's half-plane, in radians.
constexpr double kSlack = 1e-9;
// Sides and distances outside these are left to the walk: their products could leave the
// doubles' exponents.
constexpr double kShortest = 1e-100, kLongest = 1e100;
// Past the rounding of the cosines, sines and the direction's division.
constexpr double kBoxMargin = 1e-12;

uint32_t Priority(int32_t item) {
    uint32_t x = uint32_t(item) * 0x9E3779B9u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return x;
}

double Length(const Point2D& d) {
    return std::sqrt(d.x * d.x + d.y * d.y);
}
} // namespace

void RingCornerTree::Reset(size_t vertices) {
    nodes_.clear();
    roots_.assign(vertices, -1);
    reaches_.assign(vertices, 0.0);
}

void RingCornerTree::MakeRoom(size_t n) {
    if (nodes_.capacity() - nodes_.size() < n)
        nodes_.reserve(nodes_.size() + std::max(n, nodes_.size() / 2));
}

void RingCornerTree::AddItem() {
    nodes_.push_back({-1, -1, -1, Priority(int32_t(nodes_.size())), {}, {}});
}

namespace {
// The box round the unit directions from angle `from` to angle `to` (from <= to).
RingCornerTree::Box ArcBox(double from, double to) {
    RingCornerTree::Box box{std::min(std::cos(from), std::cos(to)),
                            std::min(std::sin(from), std::sin(to)),
                            std::max(std::cos(from), std::cos(to)),
                            std::max(std::sin(from), std::sin(to))};
    for (double k = std::ceil(from / M_PI_2); k <= std::floor(to / M_PI_2); ++k) {
        const int quarter = int(std::fmod(std::fmod(k, 4.0) + 4.0, 4.0));
        const double x = quarter == 0 ? 1.0 : quarter == 2 ? -1.0 : 0.0;
        const double y = quarter == 1 ? 1.0 : quarter == 3 ? -1.0 : 0.0;
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x),
               std::max(box.y1, y)};
    }
    return box;
}
} // namespace

// The corner test passes h when it lies left of or on the line from a through c (the product
// taken from a) and left of or on the line from c through b. Rounded, a pass means the
// direction from c to h is within kSlack / 2 of both half-planes wherever Direction lets the
// tree answer, so the box round the arcs of directions within kSlack of both holds it (sides
// nearly opposite leave two arcs).
RingCornerTree::Box RingCornerTree::CornerBox(const Point2D& a, const Point2D& c,
                                              const Point2D& b) {
    const Box whole{-2.0, -2.0, 2.0, 2.0};
    const Point2D d1 = Sub2D(c, a), d2 = Sub2D(b, c);
    for (const Point2D& d : {d1, d2}) {
        const double l = Length(d);
        if (!(l >= kShortest && l <= kLongest)) return whole;
    }
    const double t1 = std::atan2(d1.y, d1.x), t2 = std::atan2(d2.y, d2.x);
    Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const double shift : {-2.0 * M_PI, 0.0, 2.0 * M_PI}) {
        const double from = std::max(t1, t2 + shift) - kSlack;
        const double to = std::min(t1, t2 + shift) + M_PI + kSlack;
        if (from > to) continue;
        const Box arc = ArcBox(from, to);
        box = {std::min(box.x0, arc.x0), std::min(box.y0, arc.y0), std::max(box.x1, arc.x1),
               std::max(box.y1, arc.y1)};
    }
    if (!(box.x0 <= box.x1)) return whole;
    return {box.x0 - kBoxMargin, box.y0 - kBoxMargin, box.x1 + kBoxMargin, box.y1 + kBoxMargin};
}

// The rounding of the first product is within a few units of its last place of |c - a| |h - a|,
// and |h - a| is at most |h - c| + |c - a|; of the second within a few of |b - c| |h - c|. So a
// pass puts the direction within about 10 eps (1 + reach / |h - c|) radians of both
// half-planes; far more is asked of it.
bool RingCornerTree::Direction(int32_t vertex, const Point2D& c, const Point2D& h,
                               Point2D* u) const {
    const Point2D d = Sub2D(h, c);
    const double l = Length(d);
    if (!(l >= kShortest && l <= kLongest)) return false;
    const double eps = std::numeric_limits<double>::epsilon();
    if (64.0 * eps * (1.0 + reaches_[size_t(vertex)] / l) > 0.5 * kSlack) return false;
    *u = {d.x / l, d.y / l};
    return true;
}

void RingCornerTree::Pull(int32_t n) {
    Node& node = nodes_[size_t(n)];
    node.under = node.own;
    for (const int32_t child : {node.left, node.right}) {
        if (child < 0) continue;
        const Box& b = nodes_[size_t(child)].under;
        node.under = {std::min(node.under.x0, b.x0), std::min(node.under.y0, b.y0),
                      std::max(node.under.x1, b.x1), std::max(node.under.y1, b.y1)};
    }
}

// Turns n above its parent, keeping the order.
void RingCornerTree::Rotate(int32_t n) {
    Node& node = nodes_[size_t(n)];
    const int32_t p = node.parent;
    Node& parent = nodes_[size_t(p)];
    const int32_t g = parent.parent;
    if (parent.left == n) {
        parent.left = node.right;
        if (node.right >= 0) nodes_[size_t(node.right)].parent = p;
        node.right = p;
    } else {
        parent.right = node.left;
        if (node.left >= 0) nodes_[size_t(node.left)].parent = p;
        node.left = p;
    }
    parent.parent = n;
    node.parent = g;
    if (g >= 0) (nodes_[size_t(g)].left == p ? nodes_[size_t(g)].left : nodes_[size_t(g)].right) = n;
    Pull(p);
    Pull(n);
}

void RingCornerTree::Insert(int32_t vertex, int32_t item, int32_t after, const Point2D& a,
                            const Point2D& c, const Point2D& b) {
    Node& node = nodes_[size_t(item)];
    node.own = CornerBox(a, c, b);
    node.left = node.right = node.parent = -1;
    reaches_[size_t(vertex)] = std::max(reaches_[size_t(vertex)], Length(Sub2D(c, a)));
    int32_t& root = roots_[size_t(vertex)];
    if (root < 0) {
        Pull(item);
        root = item;
        return;
    }
    // Right after `after`: its right child, else the first of its right subtree's left side.
    int32_t at = after;
    bool left = false;
    if (at < 0) {
        at = root;
        left = true;
    } else if (nodes_[size_t(at)].right >= 0) {
        at = nodes_[size_t(at)].right;
        left = true;
    }
    if (left)
        while (nodes_[size_t(at)].left >= 0)
            at = nodes_[size_t(at)].left;
    (left ? nodes_[size_t(at)].left : nodes_[size_t(at)].right) = item;
    node.parent = at;
    for (int32_t n = item; n >= 0; n = nodes_[size_t(n)].parent)
        Pull(n);
    while (nodes_[size_t(item)].parent >= 0 &&
           nodes_[size_t(item)].priority > nodes_[size_t(nodes_[size_t(item)].parent)].priority)
        Rotate(item);
    if (nodes_[size_t(item)].parent < 0) root = item;
}

void RingCornerTree::Change(int32_t item, const Point2D& a, const Point2D& c, const Point2D& b) {
    nodes_[size_t(item)].own = CornerBox(a, c, b);
    for (int32_t n = item; n >= 0; n = nodes_[size_t(n)].parent)
        Pull(n);
}

// Indexed leftmost-vertex cutting. Every ring is a cyclic subsequence of the polygon (a cut only
// ever skips corners forward, and a split copies one corner into the second ring), so a corner's
// polygon position orders it within its ring wherever the walk starts: ties that the ring walk
// settles by walking order are settled here by position. A ring's corners carry its number;
// after a split the smaller part takes a new number and a new heap, the larger keeps both (its
// heap's entries for the moved corners fail the number check and are dropped when met).
#include "geometry/triangulate/PolygonEarIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "geometry/triangulate/PlanePredicates.h"

namespace {

struct HeapEntry {
    double x;
    int32_t corner;
};
// Smallest x on top.
bool HeapAfter(const HeapEntry& a, const HeapEntry& b) {
    return a.x > b.x;
}

struct TreeNode {
    double x0, y0, x1, y1;
    int32_t lo, hi, left, right, parent, live;
};
constexpr int32_t kLeafSize = 8;

// A triangle prepared for the node tests: its box widened by the margin, and for each edge
// whose direction can be trusted its outward unit normal and offset plus the margin.
struct NodeFilter {
    double x0, y0, x1, y1;
    int edges = 0;
    double nx[3], ny[3], limit[3];
};

class IndexedCutter {
public:
    IndexedCutter(MeshVertex* const* ring, int32_t n) : verts_(ring), n_(n) {}

    bool Prepare();
    void Run(MeshFace* faces);

private:
    struct Triangle {
        int32_t first, second, third;
    };

    double X(int32_t c) const { return xy_[size_t(vertexOf_[size_t(c)])].x; }
    Point2D XY(int32_t c) const { return xy_[size_t(vertexOf_[size_t(c)])]; }
    bool Marked(int32_t c) const { return mark_[size_t(vertexOf_[size_t(c)])] == epoch_; }
    void Mark(int32_t c) { mark_[size_t(vertexOf_[size_t(c)])] = epoch_; }
    // The ring walk's order from `from`: 0 for `from` itself, then 1, 2, ... along the ring.
    int32_t Along(int32_t from, int32_t c) const {
        const int32_t d = vertexOf_[size_t(c)] - vertexOf_[size_t(from)];
        return d < 0 ? d + n_ : d;
    }
    bool Rises(int32_t c) const { return X(c) < X(next_[size_t(c)]); }
    void Push(int32_t c);
    void Kill(int32_t c);
    int32_t BuildTree(int32_t lo, int32_t hi, int32_t parent);
    NodeFilter Filter(const std::array<Point2D, 3>& t) const;
    static bool Inside(const std::array<Point2D, 3>& t, const Point2D& q);
    int32_t LeftmostInside(int32_t ring, int32_t v, const std::array<Point2D, 3>& t);

    int32_t Leftmost(int32_t c0);
    Triangle FindTriangle(int32_t c0);
    int32_t CutTriangle(int32_t ring, MeshFace* f);
    void SplitRings(int32_t a, int32_t b);

    MeshVertex* const* verts_;
    int32_t n_;
    std::vector<Point2D> xy_;
    std::vector<uint32_t> mark_, checked_, checkedEpoch_;
    uint32_t epoch_ = 0;
    // Corners: the first n are the vertices' own, the rest the copies made by splits.
    std::vector<int32_t> vertexOf_, next_, prev_, ringOf_, nextCopy_;
    std::vector<int32_t> firstCopy_, liveCorners_;
    std::vector<std::vector<HeapEntry>> heaps_;
    // A k-d tree of the vertices: a node holds treeVertex_[lo, hi), its box and how many of its
    // vertices still have a corner in some ring.
    std::vector<TreeNode> tree_;
    std::vector<int32_t> treeVertex_, leafOf_, open_;
    std::vector<Point2D> treeXY_; // the points of treeVertex_, in the same order
    double margin_ = 0.0, shortEdge_ = 0.0;
    int32_t corners_ = 0;
    std::vector<int32_t> ties_, queue_;
    std::vector<std::array<Point2D, 3>> passes_;
};

bool IndexedCutter::Prepare() {
    const size_t n = size_t(n_);
    xy_.resize(n);
    double maxAbs = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Point2D p = WorkingXY(verts_[i]);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        xy_[i] = p;
        maxAbs = std::max({maxAbs, std::fabs(p.x), std::fabs(p.y)});
    }
    // Wider than the nearness tolerance (a squared distance of 1e-10) plus the rounding of the
    // scan-line crossings and of the tree's edge tests, so no corner that the tests take in
    // lies in a node the search passes over. An edge shorter than shortEdge_ could turn its
    // line by more than the margin through rounding, so it does not prune.
    margin_ = 4e-5 + 1e-9 * maxAbs;
    shortEdge_ = 1e-6 * maxAbs;

    const size_t corners = 2 * n;
    vertexOf_.resize(corners);
    next_.resize(corners);
    prev_.resize(corners);
    ringOf_.assign(corners, -1);
    nextCopy_.assign(corners, -1);
    firstCopy_.assign(n, -1);
    liveCorners_.assign(n, 1);
    mark_.assign(n, 0);
    checked_.assign(n, 0);
    checkedEpoch_.assign(n, 0);
    for (int32_t i = 0; i < n_; ++i) {
        vertexOf_[size_t(i)] = i;
        next_[size_t(i)] = i + 1 == n_ ? 0 : i + 1;
        prev_[size_t(i)] = i == 0 ? n_ - 1 : i - 1;
        ringOf_[size_t(i)] = 0;
    }
    corners_ = n_;
    queue_.reserve(n);
    heaps_.reserve(n);
    heaps_.emplace_back();
    std::vector<HeapEntry>& h = heaps_[0];
    h.reserve(n);
    for (int32_t i = 0; i < n_; ++i)
        if (Rises(i)) h.push_back({X(i), i});
    std::make_heap(h.begin(), h.end(), HeapAfter);

    treeVertex_.resize(n);
    for (int32_t i = 0; i < n_; ++i)
        treeVertex_[size_t(i)] = i;
    leafOf_.resize(n);
    tree_.reserve(2 * (n / kLeafSize + 1));
    BuildTree(0, n_, -1);
    treeXY_.resize(n);
    for (size_t i = 0; i < n; ++i)
        treeXY_[i] = xy_[size_t(treeVertex_[i])];
    return true;
}

// Splits at the median along the longer side of the box; returns the node's number.
int32_t IndexedCutter::BuildTree(int32_t lo, int32_t hi, int32_t parent) {
    const int32_t id = int32_t(tree_.size());
    TreeNode node{INFINITY, INFINITY, -INFINITY, -INFINITY, lo, hi, -1, -1, parent, hi - lo};
    for (int32_t i = lo; i < hi; ++i) {
        const Point2D& p = xy_[size_t(treeVertex_[size_t(i)])];
        node.x0 = std::min(node.x0, p.x), node.x1 = std::max(node.x1, p.x);
        node.y0 = std::min(node.y0, p.y), node.y1 = std::max(node.y1, p.y);
    }
    tree_.push_back(node);
    if (hi - lo <= kLeafSize) {
        for (int32_t i = lo; i < hi; ++i)
            leafOf_[size_t(treeVertex_[size_t(i)])] = id;
        return id;
    }
    const bool alongX = node.x1 - node.x0 >= node.y1 - node.y0;
    const int32_t mid = lo + (hi - lo) / 2;
    std::nth_element(treeVertex_.begin() + lo, treeVertex_.begin() + mid, treeVertex_.begin() + hi,
                     [&](int32_t a, int32_t b) {
                         return alongX ? xy_[size_t(a)].x < xy_[size_t(b)].x
                                       : xy_[size_t(a)].y < xy_[size_t(b)].y;
                     });
    const int32_t left = BuildTree(lo, mid, id);
    const int32_t right = BuildTree(mid, hi, id);
    tree_[size_t(id)].left = left;
    tree_[size_t(id)].right = right;
    return id;
}

NodeFilter IndexedCutter::Filter(const std::array<Point2D, 3>& t) const {
    const double m = margin_;
    NodeFilter f;
    f.x0 = std::min({t[0].x, t[1].x, t[2].x}) - m;
    f.x1 = std::max({t[0].x, t[1].x, t[2].x}) + m;
    f.y0 = std::min({t[0].y, t[1].y, t[2].y}) - m;
    f.y1 = std::max({t[0].y, t[1].y, t[2].y}) + m;
    const double area = Cross2D(Sub2D(t[1], t[0]), Sub2D(t[2], t[0]));
    if (area == 0.0) return f;
    for (int i = 0; i < 3; ++i) {
        const Point2D& a = t[size_t(i)];
        const Point2D e = Sub2D(t[size_t(i + 1) % 3], a);
        const double len = std::sqrt(e.x * e.x + e.y * e.y);
        if (len < shortEdge_) continue;
        const double nx = (area > 0.0 ? e.y : -e.y) / len, ny = (area > 0.0 ? -e.x : e.x) / len;
        f.nx[f.edges] = nx;
        f.ny[f.edges] = ny;
        f.limit[f.edges] = nx * a.x + ny * a.y + m;
        ++f.edges;
    }
    return f;
}

// True when no point of the node's box lies within the margin of the triangle: the boxes are
// apart, or the box lies wholly beyond one edge's line.
bool Misses(const TreeNode& b, const NodeFilter& f) {
    if (b.x0 > f.x1 || b.x1 < f.x0 || b.y0 > f.y1 || b.y1 < f.y0) return true;
    for (int i = 0; i < f.edges; ++i) {
        // The box corner furthest inside this edge's line.
        const double cx = f.nx[i] > 0.0 ? b.x0 : b.x1, cy = f.ny[i] > 0.0 ? b.y0 : b.y1;
        if (f.nx[i] * cx + f.ny[i] * cy > f.limit[i]) return true;
    }
    return false;
}

void IndexedCutter::Push(int32_t c) {
    if (!Rises(c)) return;
    std::vector<HeapEntry>& h = heaps_[size_t(ringOf_[size_t(c)])];
    h.push_back({X(c), c});
    std::push_heap(h.begin(), h.end(), HeapAfter);
}

void IndexedCutter::Kill(int32_t c) {
    ringOf_[size_t(c)] = -1;
    const int32_t u = vertexOf_[size_t(c)];
    if (--liveCorners_[size_t(u)] == 0) {
        for (int32_t node = leafOf_[size_t(u)]; node >= 0; node = tree_[size_t(node)].parent)
            --tree_[size_t(node)].live;
    }
}

// The walk's V: the last corner met, walking from c0's successor round to c0, of smallest x
// among those whose successor lies strictly further right, when that x is at most c0's own;
// otherwise c0's successor.
int32_t IndexedCutter::Leftmost(int32_t c0) {
    const int32_t ring = ringOf_[size_t(c0)];
    std::vector<HeapEntry>& h = heaps_[size_t(ring)];
    const auto valid = [&](const HeapEntry& e) {
        return ringOf_[size_t(e.corner)] == ring && Rises(e.corner);
    };
    while (!h.empty() && !valid(h.front())) {
        std::pop_heap(h.begin(), h.end(), HeapAfter);
        h.pop_back();
    }
    if (h.empty() || h.front().x > X(c0)) return next_[size_t(c0)];
    const double m = h.front().x;
    ties_.clear();
    while (!h.empty() && h.front().x == m) {
        if (valid(h.front())) ties_.push_back(h.front().corner);
        std::pop_heap(h.begin(), h.end(), HeapAfter);
        h.pop_back();
    }
    // c0 itself is met last of all.
    int32_t best = -1, bestOrder = -1;
    for (int32_t c : ties_) {
        const int32_t order = c == c0 ? n_ : Along(c0, c);
        if (order > bestOrder) best = c, bestOrder = order;
    }
    std::sort(ties_.begin(), ties_.end());
    ties_.erase(std::unique(ties_.begin(), ties_.end()), ties_.end());
    for (int32_t c : ties_) {
        h.push_back({m, c});
        std::push_heap(h.begin(), h.end(), HeapAfter);
    }
    return best;
}

bool IndexedCutter::Inside(const std::array<Point2D, 3>& t, const Point2D& q) {
    return IsNearSegment2D(t[0], t[1], q, 1e-10) || IsNearSegment2D(t[1], t[2], q, 1e-10) ||
           IsNearSegment2D(t[2], t[0], q, 1e-10) || PointInTriangleClosed(t[0], t[1], t[2], q);
}

// The unmarked corner of the ring inside t (and every earlier pass's triangle) of smallest x; of
// equal x the one the ring walk from v meets last.
int32_t IndexedCutter::LeftmostInside(int32_t ring, int32_t v, const std::array<Point2D, 3>& t) {
    int32_t best = -1, bestOrder = -1;
    double bestX = INFINITY;
    const NodeFilter filter = Filter(t);
    // Depth first, the child further left first; nodes lying right of the best corner found
    // are passed over.
    open_.clear();
    if (tree_[0].live > 0 && !Misses(tree_[0], filter)) open_.push_back(0);
    while (!open_.empty()) {
        const TreeNode& node = tree_[size_t(open_.back())];
        open_.pop_back();
        if (node.x0 > bestX) continue;
        if (node.left >= 0) {
            const TreeNode& l = tree_[size_t(node.left)];
            const TreeNode& r = tree_[size_t(node.right)];
            const bool leftFirst = l.x0 <= r.x0;
            const int32_t first = leftFirst ? node.left : node.right;
            const int32_t second = leftFirst ? node.right : node.left;
            const TreeNode& a = leftFirst ? l : r;
            const TreeNode& b = leftFirst ? r : l;
            if (b.live > 0 && b.x0 <= bestX && !Misses(b, filter)) open_.push_back(second);
            if (a.live > 0 && a.x0 <= bestX && !Misses(a, filter)) open_.push_back(first);
            continue;
        }
        for (int32_t i = node.lo; i < node.hi; ++i) {
            // Further than the margin from the triangle's box: outside it. It may stay unmarked,
            // since a later pass tests it against this pass's triangle before taking it.
            const Point2D& q = treeXY_[size_t(i)];
            if (q.x < filter.x0 || q.y < filter.y0 || q.y > filter.y1 || q.x > filter.x1) continue;
            const int32_t u = treeVertex_[size_t(i)];
            if (q.x > bestX || liveCorners_[size_t(u)] == 0 || mark_[size_t(u)] == epoch_) continue;
            int32_t c = u;
            while (c >= 0 && ringOf_[size_t(c)] != ring)
                c = c == u ? firstCopy_[size_t(u)] : nextCopy_[size_t(c)];
            if (c < 0) continue;
            const int32_t order = Along(v, c);
            if (q.x == bestX && order < bestOrder) continue;
            // The walk would have marked it in the first pass whose triangle it lies outside;
            // each vertex is checked against each pass's triangle once.
            size_t checked = checkedEpoch_[size_t(u)] == epoch_ ? checked_[size_t(u)] : 0;
            for (; checked < passes_.size(); ++checked)
                if (!Inside(passes_[checked], q)) break;
            checkedEpoch_[size_t(u)] = epoch_;
            checked_[size_t(u)] = uint32_t(checked);
            if (checked < passes_.size() || !Inside(t, q)) {
                Mark(c);
                continue;
            }
            best = c, bestX = q.x, bestOrder = order;
        }
    }
    return best;
}

IndexedCutter::Triangle IndexedCutter::FindTriangle(int32_t c0) {
    ++epoch_;
    const int32_t ring = ringOf_[size_t(c0)];
    const int32_t v = Leftmost(c0);
    int32_t p = prev_[size_t(v)];
    int32_t n = next_[size_t(v)];

    const double a = std::fabs((XY(v).y - XY(p).y) * (X(n) - X(v)));
    const double b = std::fabs((XY(n).y - XY(v).y) * (X(v) - X(p)));
    const bool movePrevious = b >= a;
    Mark(p);
    Mark(v);
    Mark(n);

    // A pass of the ring walk marks every corner outside its triangle, so a corner is still
    // unmarked when it lies inside every earlier pass's triangle and is not one of the corners
    // marked on moving. Each pass asks the tree for the leftmost such corner inside its own.
    passes_.clear();
    for (;;) {
        const std::array<Point2D, 3> t{XY(p), XY(v), XY(n)};
        const int32_t best = LeftmostInside(ring, v, t);
        if (best < 0) break;
        passes_.push_back(t);
        if (movePrevious) {
            Mark(p);
            p = best;
        } else {
            Mark(n);
            n = best;
        }
    }
    return movePrevious ? Triangle{v, n, p} : Triangle{p, v, n};
}

// Gives the corners of the shorter of the two rings starting at a and at b a new ring number
// and heap; both rings are walked in step, so the cost is that of the shorter.
void IndexedCutter::SplitRings(int32_t a, int32_t b) {
    int32_t ca = a, cb = b;
    int32_t shorter = -1;
    for (;;) {
        ca = next_[size_t(ca)];
        if (ca == a) {
            shorter = a;
            break;
        }
        cb = next_[size_t(cb)];
        if (cb == b) {
            shorter = b;
            break;
        }
    }
    const int32_t ring = int32_t(heaps_.size());
    heaps_.emplace_back();
    std::vector<HeapEntry>& h = heaps_.back();
    int32_t c = shorter;
    do {
        ringOf_[size_t(c)] = ring;
        if (Rises(c)) h.push_back({X(c), c});
        c = next_[size_t(c)];
    } while (c != shorter);
    std::make_heap(h.begin(), h.end(), HeapAfter);
}

int32_t IndexedCutter::CutTriangle(int32_t ringStart, MeshFace* f) {
    const Triangle t = FindTriangle(ringStart);
    f->corner[0].vertex = verts_[vertexOf_[size_t(t.first)]];
    f->corner[1].vertex = verts_[vertexOf_[size_t(t.third)]];
    f->corner[2].vertex = verts_[vertexOf_[size_t(t.second)]];

    if (next_[size_t(t.second)] == t.third) {
        if (next_[size_t(t.third)] == t.first) {
            Kill(t.first);
            Kill(t.second);
            Kill(t.third);
            return -1;
        }
        next_[size_t(t.first)] = t.third;
        prev_[size_t(t.third)] = t.first;
        Kill(t.second);
        Push(t.first);
        return t.third;
    }
    if (next_[size_t(t.third)] == t.first) {
        next_[size_t(t.third)] = t.second;
        prev_[size_t(t.second)] = t.third;
        Kill(t.first);
        Push(t.third);
        return t.third;
    }
    // Two diagonals: a copy of third starts the queued ring (first, copy, third's old next, ...)
    // and third, now followed by second, the ring that goes on.
    const int32_t copy = corners_++;
    const int32_t u = vertexOf_[size_t(t.third)];
    vertexOf_[size_t(copy)] = u;
    nextCopy_[size_t(copy)] = firstCopy_[size_t(u)];
    firstCopy_[size_t(u)] = copy;
    ++liveCorners_[size_t(u)];
    ringOf_[size_t(copy)] = ringOf_[size_t(t.third)];
    next_[size_t(copy)] = next_[size_t(t.third)];
    prev_[size_t(next_[size_t(t.third)])] = copy;
    next_[size_t(t.first)] = copy;
    prev_[size_t(copy)] = t.first;
    next_[size_t(t.third)] = t.second;
    prev_[size_t(t.second)] = t.third;
    SplitRings(copy, t.third);
    Push(copy);
    Push(t.first);
    Push(t.third);
    queue_.push_back(copy);
    return t.third;
}

void IndexedCutter::Run(MeshFace* faces) {
    MeshFace* fill = faces;
    queue_.push_back(0);
    for (size_t q = 0; q < queue_.size(); ++q) {
        for (int32_t ring = queue_[q]; ring >= 0;) {
            ring = CutTriangle(ring, fill);
            fill = fill->next;
        }
    }
}

} // namespace

bool CutPolygonIndexed(MeshVertex* const* ring, int32_t n, MeshFace* faces) {
    try {
        IndexedCutter cutter(ring, n);
        if (!cutter.Prepare()) return false;
        cutter.Run(faces);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

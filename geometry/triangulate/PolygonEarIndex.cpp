// Indexed leftmost-vertex cutting. Every ring is a cyclic subsequence of the polygon (a cut only
// ever skips corners forward, and a split copies one corner into the second ring), so a corner's
// polygon position orders it within its ring wherever the walk starts: ties that the ring walk
// settles by walking order are settled here by position. A ring's corners carry its number;
// after a split the smaller part takes a new number and a new queue, the larger keeps both (its
// queue's entries for the moved corners fail the number check and are dropped when met). A ring
// short enough to walk keeps its corner count but no queue, and one made that short never had
// one.
#include "geometry/triangulate/PolygonEarIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/triangulate/PlanePredicates.h"
#include "platform/types/OSIBulk.h"
#include "platform/types/OSICpu.h"

namespace {

// The cutter's tables of a large polygon are tens of megabytes: taken from memory that faults in
// by huge pages, since fresh pages cost more to touch than the cutting of them.
template <class T> using Table = std::vector<T, OSIBulkAllocator<T>>;

struct HeapEntry {
    double x;
    int32_t corner;
};
// Smallest x on top.
struct HeapAfter {
    bool operator()(const HeapEntry& a, const HeapEntry& b) const { return a.x > b.x; }
};
struct XBefore {
    bool operator()(const HeapEntry& a, const HeapEntry& b) const { return a.x < b.x; }
};

// A ring's rising corners, leftmost first: the corners as they were when the ring began, sorted
// by x and read from `next` on, and a heap of the corners pushed since. A ring's leftmost x never
// falls (its corners only leave it), so entries passed over stay behind for good.
struct RingQueue {
    Table<HeapEntry> sorted, pushed;
    size_t next = 0;
};

// Sorts a short run by x in place.
void InsertionSortByX(HeapEntry* first, HeapEntry* last) {
    for (HeapEntry* i = first + 1; i < last; ++i) {
        const HeapEntry e = *i;
        HeapEntry* j = i;
        for (; j > first && e.x < j[-1].x; --j)
            *j = j[-1];
        *j = e;
    }
}

// Puts e in place of the heap's top and sinks it to its level, the smaller child picked without
// a branch.
void SinkFromTop(Table<HeapEntry>& h, const HeapEntry& e) {
    HeapEntry* const d = h.data();
    const size_t size = h.size();
    size_t i = 0;
    for (size_t child = 1; child < size; child = 2 * i + 1) {
        if (child + 1 < size) child += size_t(d[child + 1].x < d[child].x);
        if (!(d[child].x < e.x)) break;
        d[i] = d[child];
        i = child;
    }
    d[i] = e;
}

// The grid is laid out from squares of about this many vertices each...
constexpr double kCellVertices = 2.0;
// ...then given this share of their columns and this many times their cells: a column's cells
// are read as one run, so rows cost only their index while each column costs a clipping.
constexpr double kColumnShare = 0.35;
constexpr double kCellsPerSquare = 8.0;
// The largest polygon whose cutting arrays a thread keeps for the next one.
constexpr int32_t kKeptCutterCorners = 1 << 14;
// A ring of at most this many corners is walked for its leftmost corner and for the corners inside
// a triangle, rather than kept in a queue and searched through the grid.
constexpr int32_t kWalkedRingCorners = 24;
// A triangle over more grid columns than this finds them through the column tree.
constexpr int32_t kDirectColumns = 16;
// A column's run of more vertices than this is compared with its run in x order: a shorter one
// is screened in less time than the two searches of the column's x order take.
constexpr int32_t kSortedRunMin = 128;
// The widest lane group the vertex screen reads.
constexpr int32_t kLanesMax = 4;

using double2 = double __attribute__((vector_size(16)));
using int64x2 = int64_t __attribute__((vector_size(16)));
using double4 = double __attribute__((vector_size(32)));
using int64x4 = int64_t __attribute__((vector_size(32)));
using int32x4 = int32_t __attribute__((vector_size(16)));

// For each set of kept lanes (one bit each), their lane numbers in order and their count.
constexpr int32x4 kKeptLanes[16] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0},
                                    {2, 0, 0, 0}, {0, 2, 0, 0}, {1, 2, 0, 0}, {0, 1, 2, 0},
                                    {3, 0, 0, 0}, {0, 3, 0, 0}, {1, 3, 0, 0}, {0, 1, 3, 0},
                                    {2, 3, 0, 0}, {0, 2, 3, 0}, {1, 2, 3, 0}, {0, 1, 2, 3}};
constexpr int32_t kKeptCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// One bit per lane, set where the lane's mask is clear.
[[gnu::always_inline]] inline unsigned Kept(int64x2 out) {
    return unsigned(__builtin_ia32_movmskpd(double2(out))) ^ 3u;
}
// By reference: a 256-bit vector passed by value to a function without the target changes the
// calling convention, which clang refuses in the template that calls this.
[[gnu::target("avx2")]] inline unsigned Kept(const int64x4& out) {
    return unsigned(__builtin_ia32_movmskpd256(double4(out))) ^ 15u;
}

// Whether any lane's mask is set.
[[gnu::always_inline]] inline bool AnyLane(const int64x4& m) {
    return ((m[0] | m[1]) | (m[2] | m[3])) != 0;
}

bool& Wide() {
    static bool wide = OSIHasAVX2();
    return wide;
}

// The node after k's subtree in the column tree's order (the right half of the nearest ancestor
// whose left half holds k), or 0 when k's subtree ends the tree.
inline size_t NextSubtree(size_t k) {
    while (k & 1)
        k >>= 1;
    return k ? k + 1 : 0;
}

// A run of grid columns: the box of its vertices and how many of them still have a corner in
// some ring.
struct ColumnBox {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    int32_t live = 0;
};

// A triangle prepared for the box and vertex tests: its box widened by the margin, and for each
// edge whose direction can be trusted its outward normal (the edge turned a quarter, so as long
// as the edge) and offset plus the margin times that length.
struct TriangleFilter {
    double x0, y0, x1, y1;
    int edges = 0;
    double nx[3], ny[3], limit[3];
};

// A triangle set up for the inside test: the scan-line test's corners sorted by y with their
// differences, and each edge's direction and squared length, so a test repeats none of that
// work. The same operations on the same values as the plain predicates, so the same answers.
// The test that last found a point inside goes first next time: the answer is one or of the
// four, whatever the order.
struct InsideTest {
    explicit InsideTest(const std::array<Point2D, 3>& t) {
        Point2D a = t[0], b = t[1], c = t[2];
        if (b.y < a.y) std::swap(a, b);
        if (c.y < b.y) std::swap(b, c);
        if (b.y < a.y) std::swap(a, b);
        low = a, middle = b, top = c;
        lowTop = Sub2D(c, a), lowMiddle = Sub2D(b, a), middleTop = Sub2D(c, b);
        for (size_t i = 0; i < 3; ++i) {
            Edge& e = edges[i];
            e.a = t[i], e.b = t[(i + 1) % 3];
            e.d = Sub2D(e.b, e.a);
            e.length2 = e.d.x * e.d.x + e.d.y * e.d.y;
        }
    }
    struct Edge {
        Point2D a, b, d;
        double length2;
    };
    // PointInTriangleClosed.
    bool InTriangle(const Point2D& p) const {
        if (p.y < low.y || p.y >= top.y) return false;
        const double x1 = low.x + lowTop.x * (p.y - low.y) / lowTop.y;
        const double x2 = p.y < middle.y ? low.x + lowMiddle.x * (p.y - low.y) / lowMiddle.y
                                         : middle.x + middleTop.x * (p.y - middle.y) / middleTop.y;
        return x2 < x1 ? x2 <= p.x && p.x <= x1 : x1 <= p.x && p.x <= x2;
    }
    // IsNearSegment2D(e.a, e.b, p, 1e-10).
    static bool NearEdge(const Edge& e, const Point2D& p) {
        const Point2D q = Sub2D(p, e.a);
        if (e.length2 <= 1e-30) return SquaredDistance2D(e.a, p) <= 1e-10;
        const double t = (e.d.x * q.x + e.d.y * q.y) / e.length2;
        if (t < 0.0) return SquaredDistance2D(e.a, p) <= 1e-10;
        if (t > 1.0) return SquaredDistance2D(e.b, p) <= 1e-10;
        const Point2D on{(1.0 - t) * e.a.x + t * e.b.x, (1.0 - t) * e.a.y + t * e.b.y};
        return SquaredDistance2D(on, p) <= 1e-10;
    }
    bool Test(int k, const Point2D& p) const {
        return k == 3 ? InTriangle(p) : NearEdge(edges[size_t(k)], p);
    }
    bool operator()(const Point2D& p) const {
        for (int i = 0, k = first; i < 4; ++i, k = k == 3 ? 0 : k + 1) {
            if (Test(k, p)) {
                first = k;
                return true;
            }
        }
        return false;
    }

    Point2D low, middle, top, lowTop, lowMiddle, middleTop;
    Edge edges[3];
    mutable int first = 3;
};

class IndexedCutter {
public:
    // Sets up the cutting of ring[0..n), reusing the memory of an earlier run.
    bool Prepare(MeshVertex* const* ring, int32_t n);
    void Run(MeshFace* faces);

private:
    struct Triangle {
        int32_t first, second, third;
    };

    double X(int32_t c) const { return cornerLinks_[size_t(c)].xy.x; }
    Point2D XY(int32_t c) const { return cornerLinks_[size_t(c)].xy; }
    bool Marked(int32_t c) const { return mark_[size_t(cornerLinks_[size_t(c)].vertex)] == epoch_; }
    void Mark(int32_t c) { mark_[size_t(cornerLinks_[size_t(c)].vertex)] = epoch_; }
    // The ring walk's order from `from`: 0 for `from` itself, then 1, 2, ... along the ring.
    int32_t Along(int32_t from, int32_t c) const {
        const int32_t d = cornerLinks_[size_t(c)].vertex - cornerLinks_[size_t(from)].vertex;
        return d < 0 ? d + n_ : d;
    }
    bool Rises(int32_t c) const { return X(c) < nextX_[size_t(c)]; }
    void Link(int32_t a, int32_t b) {
        cornerLinks_[size_t(a)].next = b, cornerLinks_[size_t(b)].prev = a;
        nextX_[size_t(a)] = X(b);
    }
    void Push(int32_t c);
    // The corner's entry leaves the ring's heap.
    void LeaveHeap(int32_t c, int32_t ring) {
        if (heapRing_[size_t(c)] == ring) heapRing_[size_t(c)] = -1;
    }
    void Kill(int32_t c);
    void BuildGrid(double x0, double y0, double x1, double y1);
    int32_t Column(double x) const;
    int32_t Row(double y) const;
    TriangleFilter Filter(const std::array<Point2D, 3>& t) const;
    TriangleFilter BoxFilter(const std::array<Point2D, 3>& t) const;
    void AddEdges(const std::array<Point2D, 3>& t, TriangleFilter& f) const;
    // One search of LeftmostInside: its triangle and the best corner so far. The edge lanes are
    // left unset by the constructor (a whole record cleared on every search costs more than its
    // search over a few cells) and written in full by LeftmostInside.
    struct Search {
        Search(const IndexedCutter& cutter, int32_t ring_, int32_t v_,
               const std::array<Point2D, 3>& t_)
            : ring(ring_), v(v_), t(t_), filter(cutter.Filter(t_)) {}
        int32_t ring, v;
        const std::array<Point2D, 3>& t;
        // Set up when a corner first needs it: most searches keep none.
        const InsideTest& Inside() {
            if (!inside) inside.emplace(t);
            return *inside;
        }
        std::optional<InsideTest> inside;
        TriangleFilter filter;
        // The edges as lanes, for clipping them to a column: each edge's x range, its first
        // corner's x, its slope (0 when upright) and the y it takes at the clipped range's ends
        // from there (when upright, its two corners' y). The fourth lane's range is empty and
        // its other values zero.
        double4 edgeX0, edgeX1, edgeAX, slope, edgeAY, edgeBY;
        int32_t best = -1, bestOrder = -1;
        double bestX = INFINITY;
        // Gathering for the later passes, the screen reads on to the margin past the best, and
        // at least to gatherTo; right of that, nothing.
        bool gather = false;
        double gatherPast = 0.0, gatherTo = -INFINITY;
        double Reach() const { return std::max(bestX + gatherPast, gatherTo); }
    };
    [[gnu::always_inline]] inline bool ColumnRun(int32_t column, const Search& s, int32_t* begin,
                                                 int32_t* end) const;
    template <typename Lane, typename Mask, bool Boxed>
    [[gnu::always_inline]] inline void ScanColumns(int32_t c0, int32_t c1, Search& s);
    [[gnu::always_inline]] inline int32_t NextTreeColumn(const Search& s, size_t& node);
    void ScanColumnsOn128(int32_t c0, int32_t c1, Search& s);
    [[gnu::target("avx2")]] void ScanColumnsOn256(int32_t c0, int32_t c1, Search& s);
    // `sorted`: the entries come in order of x, so the first right of the best ends the tests.
    void TakeNear(const int32_t* near, int32_t count, Search& s, bool sorted = false);
    int32_t LeftmostInside(int32_t ring, int32_t v, const std::array<Point2D, 3>& t,
                           const std::array<int32_t, 6>& own, bool gather, double gatherTo);
    int32_t LeftmostInsideGathered(int32_t ring, int32_t v, const std::array<Point2D, 3>& t,
                                   int32_t p, int32_t n);
    int32_t LeftmostOnWalk(int32_t v, const std::array<Point2D, 3>& t);

    int32_t Leftmost(int32_t c0);
    // Written through `out`: returned by value, the three corners were put together in memory
    // and read back as two words, which stalls.
    void FindTriangle(int32_t c0, Triangle& out);
    int32_t CutTriangle(int32_t ring, MeshFace* f);
    void SplitRings(int32_t a, int32_t b);

    // A new ring number for a ring of this many corners, with an empty queue unless it is short
    // enough to walk.
    int32_t NewRing(int32_t corners);
    RingQueue& Queue(int32_t ring) { return rings_[size_t(ringQueue_[size_t(ring)])]; }
    void SortByX(Table<HeapEntry>& v);

    MeshVertex* const* verts_ = nullptr;
    int32_t n_ = 0;
    Table<Point2D> xy_;
    Table<uint32_t> mark_, checked_, checkedEpoch_;
    uint32_t epoch_ = 0;
    bool wide_ = false; // screen four vertices at a time
    // Corners: the first n are the vertices' own, the rest the copies made by splits.
    // A corner's vertex, its neighbours in its ring and the ring's number (-1 once cut off),
    // next to the vertex's x and y, so a step along a ring reads one record.
    struct CornerLinks {
        Point2D xy;
        int32_t vertex, next, prev, ring;
    };
    Table<CornerLinks> cornerLinks_;
    Table<int32_t> nextCopy_;
    Table<double> nextX_;     // the x of each corner's successor
    Table<int32_t> heapRing_; // the ring whose pushed heap holds the corner, or -1
    Table<int32_t> firstCopy_, liveCorners_;
    // Each ring's corner count and queue (an index of rings_, -1 for a ring walked from the start);
    // a polygon makes at most n - 2 rings, most of them short.
    Table<int32_t> ringCorners_, ringQueue_;
    int32_t ringCount_ = 0;
    std::vector<RingQueue> rings_; // the first queueCount_ in use
    int32_t queueCount_ = 0;
    Table<int32_t> bucketEnd_;
    Table<HeapEntry> sortSpare_;
    // A grid of the vertices, cells column by column: cell k holds gridVertex_[cellStart_[k],
    // cellStart_[k + 1]) (their x and y in gridX_ and gridY_, in the same order). From
    // sortedBase_ on, the grid arrays hold each column's vertices again in order of x (sortedX_
    // their x from 0, at the same places as the cells' entries), for columns whose vertices
    // crowd along a curve: a tall thin triangle then reads only the vertices of its x range.
    double gridX0_ = 0.0, gridY0_ = 0.0, cellW_ = 1.0, cellH_ = 1.0;
    double toColumn_ = 0.0, toRow_ = 0.0;
    int32_t columns_ = 1, rows_ = 1;
    double lastColumn_ = 0.0, lastRow_ = 0.0; // columns_ - 1 and rows_ - 1
    Table<int32_t> cellStart_;                // one more than the cells, to end the last
    // cellOf_: each vertex's cell, then its column leaf; near_: kLanesMax more than the vertices.
    Table<int32_t> cellOf_, gridVertex_, near_;
    Table<int32_t> gridEntry_, sortedEntry_; // each vertex's places in the grid arrays
    Table<double> gridX_, gridY_, sortedX_;
    int32_t sortedBase_ = 0;
    // A complete binary tree over the columns (leaf columnLeaves_ + c for column c; node k has
    // children 2k and 2k + 1), for triangles that span many columns.
    int32_t columnLeaves_ = 1;
    std::vector<ColumnBox> columnTree_;
    double margin_ = 0.0, shortEdge_ = 0.0;
    int32_t corners_ = 0;
    std::vector<int32_t> ties_, queue_;
    // The grid entries the second pass of a triangle screened, kept for its later passes.
    std::vector<int32_t> gathered_;
    size_t gatheredFrom_ = 0; // the first entry a later pass may take
    double lastBestX_ = 0.0;
    std::vector<InsideTest> passes_;
    // The edge of the passes' triangles that keeps its corners: 1 (v, n) when p moves, else 0.
    int keptEdge_ = 1;
};

bool IndexedCutter::Prepare(MeshVertex* const* ring, int32_t count) {
    verts_ = ring, n_ = count;
    wide_ = Wide();
    ringCount_ = queueCount_ = 0;
    queue_.clear();
    const size_t n = size_t(n_);
    xy_.resize(n);
    double maxAbs = 0.0;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (size_t i = 0; i < n; ++i) {
        const Point2D p = WorkingXY(verts_[i]);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        xy_[i] = p;
        maxAbs = std::max({maxAbs, std::fabs(p.x), std::fabs(p.y)});
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // Beyond this the products of two coordinates in the search could overflow.
    if (maxAbs > 1e150) return false;
    // Wider than the nearness tolerance (a squared distance of 1e-10) plus the rounding of the
    // scan-line crossings and of the grid's clipping and edge tests, so no corner that the
    // tests take in lies in a cell the search passes over. An edge shorter than shortEdge_ could
    // turn its line by more than the margin through rounding, so it does not prune.
    margin_ = 4e-5 + 1e-9 * maxAbs;
    shortEdge_ = 1e-6 * maxAbs;

    const size_t corners = 2 * n;
    cornerLinks_.resize(corners);
    nextX_.resize(corners);
    // A copy's ring and next copy are written as it is made; a vertex's pass count is read only
    // under its pass epoch.
    nextCopy_.resize(corners);
    heapRing_.assign(corners, -1);
    checked_.resize(n);
    firstCopy_.assign(n, -1);
    liveCorners_.assign(n, 1);
    // Epochs run on from the last polygon, so the marks it left (all older) need no clearing,
    // unless this one's steps could wrap the count.
    if (epoch_ > UINT32_MAX - uint32_t(n_)) {
        mark_.assign(n, 0);
        checkedEpoch_.assign(n, 0);
        epoch_ = 0;
    } else {
        // New entries start at 0 (the tables leave them unset).
        const size_t had = std::min(mark_.size(), n);
        mark_.resize(n);
        checkedEpoch_.resize(n);
        std::fill(mark_.begin() + ptrdiff_t(had), mark_.end(), 0u);
        std::fill(checkedEpoch_.begin() + ptrdiff_t(had), checkedEpoch_.end(), 0u);
    }
    for (int32_t i = 0; i < n_; ++i) {
        cornerLinks_[size_t(i)].xy = xy_[size_t(i)];
        cornerLinks_[size_t(i)].vertex = i;
        cornerLinks_[size_t(i)].next = i + 1 == n_ ? 0 : i + 1;
        nextX_[size_t(i)] = xy_[size_t(cornerLinks_[size_t(i)].next)].x;
        cornerLinks_[size_t(i)].prev = i == 0 ? n_ - 1 : i - 1;
        cornerLinks_[size_t(i)].ring = 0;
    }
    corners_ = n_;
    ringCorners_.resize(n);
    ringQueue_.resize(n);
    const int32_t first = NewRing(n_);
    BuildGrid(x0, y0, x1, y1);
    if (ringQueue_[size_t(first)] >= 0) {
        // The grid's entries in order of x, left there by BuildGrid: every corner written, those
        // that rise kept (no branch on rising).
        Table<HeapEntry>& h = Queue(first).sorted;
        h.resize(n);
        size_t rising = 0;
        for (size_t k = 0; k < n; ++k) {
            const int32_t c = gridVertex_[size_t(sortSpare_[k].corner)];
            h[rising] = {sortSpare_[k].x, c};
            rising += size_t(Rises(c));
        }
        h.resize(rising);
    }
    return true;
}

// Cells over the points' box, wider columns and finer rows than squares of kCellVertices
// vertices on average; the vertices sorted into them by counting.
void IndexedCutter::BuildGrid(double x0, double y0, double x1, double y1) {
    double w = x1 - x0, h = y1 - y0;
    const double cells = std::max(1.0, double(n_) / kCellVertices);
    // A side too short for its cells to have a finite reciprocal counts as none.
    if (!std::isfinite(kCellsPerSquare * cells / w)) w = 0.0;
    if (!std::isfinite(kCellsPerSquare * cells / h)) h = 0.0;
    double columns = 1.0, rows = 1.0;
    if (w > 0.0 && h > 0.0) {
        columns = std::clamp(std::round(kColumnShare * std::sqrt(cells * w / h)), 1.0, cells);
        rows =
            std::clamp(std::round(kCellsPerSquare * cells / columns), 1.0, kCellsPerSquare * cells);
    } else if (w > 0.0) {
        columns = cells;
    } else if (h > 0.0) {
        rows = cells;
    }
    columns_ = int32_t(columns), rows_ = int32_t(rows);
    lastColumn_ = double(columns_ - 1), lastRow_ = double(rows_ - 1);
    gridX0_ = x0, gridY0_ = y0;
    cellW_ = w > 0.0 ? w / columns : 1.0;
    cellH_ = h > 0.0 ? h / rows : 1.0;
    toColumn_ = 1.0 / cellW_, toRow_ = 1.0 / cellH_;

    const size_t count = size_t(columns_) * size_t(rows_);
    // Counted, summed into each cell's end, then filled from the last vertex down, each cell's
    // end stepping back to its start.
    cellStart_.assign(count + 1, 0);
    cellOf_.resize(size_t(n_));
    for (int32_t i = 0; i < n_; ++i) {
        const Point2D& p = xy_[size_t(i)];
        const int32_t cell = Column(p.x) * rows_ + Row(p.y);
        cellOf_[size_t(i)] = cell;
        ++cellStart_[size_t(cell)];
    }
    int32_t end = 0;
    for (int32_t& c : cellStart_) {
        end += c;
        c = end;
    }
    // Each half followed by spares, so vertices are read a lane group at a time; right of every
    // triangle, so the screen never keeps them.
    sortedBase_ = n_ + kLanesMax - 1;
    const size_t total = size_t(sortedBase_) + size_t(n_) + kLanesMax - 1;
    gridVertex_.resize(total);
    gridEntry_.resize(size_t(n_));
    sortedEntry_.resize(size_t(n_));
    near_.resize(size_t(n_) + kLanesMax);
    gridX_.resize(total);
    gridY_.resize(total);
    std::fill(gridX_.begin() + n_, gridX_.begin() + sortedBase_, INFINITY);
    std::fill(gridY_.begin() + n_, gridY_.begin() + sortedBase_, 0.0);
    std::fill(gridX_.begin() + sortedBase_ + n_, gridX_.end(), INFINITY);
    std::fill(gridY_.begin() + sortedBase_ + n_, gridY_.end(), 0.0);
    for (int32_t i = n_ - 1; i >= 0; --i) {
        const int32_t at = --cellStart_[size_t(cellOf_[size_t(i)])];
        gridVertex_[size_t(at)] = i;
        gridEntry_[size_t(i)] = at;
        gridX_[size_t(at)] = xy_[size_t(i)].x;
        gridY_[size_t(at)] = xy_[size_t(i)].y;
    }
    // Each column's vertices again, sorted by x (of equal x, in the cells' order): every entry
    // counted into as many buckets as entries over the x range (the bucket only grows with x),
    // each bucket put in order of x and entry, then the entries dealt out to their columns in
    // that order. Linear in the vertices, where sorting each column was not.
    const size_t n = size_t(n_);
    sortedX_.resize(n);
    sortSpare_.resize(n);
    bucketEnd_.assign(n, 0);
    const double scale = double(n) / (x1 - x0);
    const bool spread = scale > 0.0 && std::isfinite(scale);
    const double lastBucket = double(n - 1);
    const auto bucket = [&](double x) {
        return spread ? size_t(std::min((x - x0) * scale, lastBucket)) : size_t(0);
    };
    for (size_t e = 0; e < n; ++e)
        ++bucketEnd_[bucket(gridX_[e])];
    int32_t sum = 0;
    for (int32_t& b : bucketEnd_)
        b = sum += b;
    // From the last entry down, so each bucket holds its entries in order.
    for (size_t e = n; e-- > 0;)
        sortSpare_[size_t(--bucketEnd_[bucket(gridX_[e])])] = {gridX_[e], int32_t(e)};
    for (size_t b = 0; b < n; ++b) {
        HeapEntry* from = sortSpare_.data() + bucketEnd_[b];
        HeapEntry* to = sortSpare_.data() + (b + 1 < n ? size_t(bucketEnd_[b + 1]) : n);
        if (to - from > 16) {
            std::sort(from, to, [](const HeapEntry& a, const HeapEntry& c) {
                return a.x < c.x || (a.x == c.x && a.corner < c.corner);
            });
        } else if (to - from > 1) {
            InsertionSortByX(from, to); // keeps equal x in entry order
        }
    }
    // Each entry's column, then each column's next place.
    int32_t* columnOf = near_.data();
    for (int32_t c = 0; c < columns_; ++c) {
        const int32_t to = cellStart_[size_t(c + 1) * size_t(rows_)];
        for (int32_t e = cellStart_[size_t(c) * size_t(rows_)]; e < to; ++e)
            columnOf[e] = c;
        bucketEnd_[size_t(c)] = cellStart_[size_t(c) * size_t(rows_)];
    }
    for (size_t k = 0; k < n; ++k) {
        const int32_t e = sortSpare_[k].corner;
        const int32_t place = bucketEnd_[size_t(columnOf[e])]++, at = sortedBase_ + place;
        const int32_t u = gridVertex_[size_t(e)];
        gridVertex_[size_t(at)] = u;
        sortedEntry_[size_t(u)] = at;
        gridX_[size_t(at)] = sortSpare_[k].x;
        gridY_[size_t(at)] = gridY_[size_t(e)];
        sortedX_[size_t(place)] = sortSpare_[k].x;
    }

    columnLeaves_ = 1;
    while (columnLeaves_ < columns_)
        columnLeaves_ *= 2;
    columnTree_.assign(2 * size_t(columnLeaves_), ColumnBox{});
    // From here on cellOf_ holds each vertex's column leaf.
    for (int32_t i = 0; i < n_; ++i) {
        const Point2D& p = xy_[size_t(i)];
        const int32_t leaf = columnLeaves_ + cellOf_[size_t(i)] / rows_;
        cellOf_[size_t(i)] = leaf;
        ColumnBox& b = columnTree_[size_t(leaf)];
        b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
        b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
        ++b.live;
    }
    for (size_t k = size_t(columnLeaves_) - 1; k >= 1; --k) {
        const ColumnBox& l = columnTree_[2 * k];
        const ColumnBox& r = columnTree_[2 * k + 1];
        columnTree_[k] = {std::min(l.x0, r.x0), std::min(l.y0, r.y0), std::max(l.x1, r.x1),
                          std::max(l.y1, r.y1), l.live + r.live};
    }
}

// The cell column and row of a coordinate, clamped to the grid; both only grow with it.
int32_t IndexedCutter::Column(double x) const {
    return int32_t(std::clamp((x - gridX0_) * toColumn_, 0.0, lastColumn_));
}
int32_t IndexedCutter::Row(double y) const {
    return int32_t(std::clamp((y - gridY0_) * toRow_, 0.0, lastRow_));
}

// The filter's widened box alone, its edges not yet set.
TriangleFilter IndexedCutter::BoxFilter(const std::array<Point2D, 3>& t) const {
    const double m = margin_;
    TriangleFilter f;
    f.x0 = std::min({t[0].x, t[1].x, t[2].x}) - m;
    f.x1 = std::max({t[0].x, t[1].x, t[2].x}) + m;
    f.y0 = std::min({t[0].y, t[1].y, t[2].y}) - m;
    f.y1 = std::max({t[0].y, t[1].y, t[2].y}) + m;
    return f;
}

TriangleFilter IndexedCutter::Filter(const std::array<Point2D, 3>& t) const {
    TriangleFilter f = BoxFilter(t);
    AddEdges(t, f);
    return f;
}

void IndexedCutter::AddEdges(const std::array<Point2D, 3>& t, TriangleFilter& f) const {
    const double m = margin_;
    for (int i = 0; i < 3; ++i)
        f.nx[i] = 0.0, f.ny[i] = 0.0, f.limit[i] = INFINITY; // an edge that never rules out
    const double area = Cross2D(Sub2D(t[1], t[0]), Sub2D(t[2], t[0]));
    if (area == 0.0) return;
    double lengths[3];
    for (int i = 0; i < 3; ++i) {
        const Point2D& a = t[size_t(i)];
        const Point2D e = Sub2D(t[size_t(i + 1) % 3], a);
        // Without a root: the longer side of the edge's box bounds its length from below (so
        // no edge shorter than shortEdge_ prunes) and |e.x| + |e.y| from above (so the margin
        // is no narrower).
        const double ax = std::fabs(e.x), ay = std::fabs(e.y);
        if (std::max(ax, ay) < shortEdge_) continue;
        const double len = ax + ay;
        const double nx = area > 0.0 ? e.y : -e.y, ny = area > 0.0 ? -e.x : e.x;
        f.nx[f.edges] = nx;
        f.ny[f.edges] = ny;
        f.limit[f.edges] = nx * a.x + ny * a.y + m * len;
        lengths[f.edges] = len;
        ++f.edges;
    }
    // The shortest of three last: the lane screen leaves it to the one-by-one tests.
    if (f.edges == 3) {
        const int shortest = lengths[0] < lengths[1] ? (lengths[0] < lengths[2] ? 0 : 2)
                                                     : (lengths[1] < lengths[2] ? 1 : 2);
        std::swap(f.nx[shortest], f.nx[2]);
        std::swap(f.ny[shortest], f.ny[2]);
        std::swap(f.limit[shortest], f.limit[2]);
    }
}

// A corner's entry goes stale for good once it leaves the ring, and while it does not rise; a
// corner whose successor changes is pushed again. So a new entry may take the place of a stale
// top, sinking from there, instead of growing the heap.
void IndexedCutter::Push(int32_t c) {
    if (!Rises(c)) return;
    const int32_t ring = cornerLinks_[size_t(c)].ring;
    if (ringCorners_[size_t(ring)] <= kWalkedRingCorners) return;
    // An entry of c still in the heap serves again (its x is c's for good): a corner whose
    // successor changes at every cut would otherwise fill the heap with copies of one x.
    if (heapRing_[size_t(c)] == ring) return;
    heapRing_[size_t(c)] = ring;
    Table<HeapEntry>& h = Queue(ring).pushed;
    const HeapEntry e{X(c), c};
    if (h.empty() || (cornerLinks_[size_t(h[0].corner)].ring == ring && Rises(h[0].corner))) {
        h.push_back(e);
        std::push_heap(h.begin(), h.end(), HeapAfter());
        return;
    }
    LeaveHeap(h[0].corner, ring);
    SinkFromTop(h, e);
}

void IndexedCutter::Kill(int32_t c) {
    cornerLinks_[size_t(c)].ring = -1;
    const int32_t u = cornerLinks_[size_t(c)].vertex;
    if (--liveCorners_[size_t(u)] == 0) {
        for (size_t k = size_t(cellOf_[size_t(u)]); k >= 1; k /= 2)
            --columnTree_[k].live;
    }
}

// The walk's V: the last corner met, walking from c0's successor round to c0, of smallest x
// among those whose successor lies strictly further right, when that x is at most c0's own;
// otherwise c0's successor.
int32_t IndexedCutter::Leftmost(int32_t c0) {
    const int32_t ring = cornerLinks_[size_t(c0)].ring;
    if (ringCorners_[size_t(ring)] <= kWalkedRingCorners) {
        // A short ring is walked; its queue is no longer kept.
        int32_t before = c0;
        double m = X(c0);
        for (int32_t k = c0;;) {
            const int32_t c = cornerLinks_[size_t(k)].next;
            if (X(c) <= m && Rises(c)) before = k, m = X(c);
            if ((k = c) == c0) break;
        }
        return cornerLinks_[size_t(before)].next;
    }
    RingQueue& r = Queue(ring);
    const auto valid = [&](const HeapEntry& e) {
        return cornerLinks_[size_t(e.corner)].ring == ring && e.x < nextX_[size_t(e.corner)];
    };
    const Table<HeapEntry>& sorted = r.sorted;
    size_t at = r.next;
    while (at < sorted.size() && !valid(sorted[at]))
        ++at;
    r.next = at;
    Table<HeapEntry>& h = r.pushed;
    while (!h.empty() && !valid(h.front())) {
        LeaveHeap(h.front().corner, ring);
        const HeapEntry last = h.back();
        h.pop_back();
        if (!h.empty()) SinkFromTop(h, last);
    }
    const bool fromSorted = at < sorted.size();
    if (!fromSorted && h.empty()) return cornerLinks_[size_t(c0)].next;
    double m = fromSorted ? sorted[at].x : h.front().x;
    if (!h.empty() && h.front().x < m) m = h.front().x;
    if (m > X(c0)) return cornerLinks_[size_t(c0)].next;
    // c0 itself is met last of all.
    int32_t best = -1, bestOrder = -1;
    for (; at < sorted.size() && sorted[at].x == m; ++at) {
        const int32_t c = sorted[at].corner;
        if (valid(sorted[at])) {
            const int32_t order = c == c0 ? n_ : Along(c0, c);
            if (order > bestOrder) best = c, bestOrder = order;
        }
    }
    if (h.empty() || h.front().x != m) return best;
    // The heap's entries of that x form a subtree at its top: walked in place, not popped.
    ties_.clear();
    ties_.push_back(0);
    while (!ties_.empty()) {
        const size_t i = size_t(ties_.back());
        ties_.pop_back();
        const int32_t c = h[i].corner;
        if (valid(h[i])) {
            const int32_t order = c == c0 ? n_ : Along(c0, c);
            if (order > bestOrder) best = c, bestOrder = order;
        }
        for (size_t k = 2 * i + 1; k <= 2 * i + 2 && k < h.size(); ++k)
            if (h[k].x == m) ties_.push_back(int32_t(k));
    }
    return best;
}

// The one-by-one tests for LeftmostInside of `count` grid entries, those the lane screen kept.
// The order does not matter: the best is the smallest x, ties settled by walk order, and a
// vertex marked or left unmarked is taken or not the same.
void IndexedCutter::TakeNear(const int32_t* near, int32_t count, Search& s, bool sorted) {
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = near[k];
        const Point2D q{gridX_[size_t(i)], gridY_[size_t(i)]};
        if (q.x > s.bestX) {
            if (sorted) break;
            continue;
        }
        const int32_t u = gridVertex_[size_t(i)];
        if (liveCorners_[size_t(u)] == 0 || mark_[size_t(u)] == epoch_) continue;
        int32_t c = u;
        while (c >= 0 && cornerLinks_[size_t(c)].ring != s.ring)
            c = c == u ? firstCopy_[size_t(u)] : nextCopy_[size_t(c)];
        if (c < 0) continue;
        const int32_t order = Along(s.v, c);
        if (q.x == s.bestX && order < s.bestOrder) continue;
        // Further than the margin from an earlier pass's triangle: outside it. Such a vertex
        // may stay unmarked, since each vertex is checked against each pass's triangle once
        // before it is taken.
        size_t checked = checkedEpoch_[size_t(u)] == epoch_ ? checked_[size_t(u)] : 0;
        bool inside = true;
        if (checked < passes_.size() && InsideTest::NearEdge(s.Inside().edges[keptEdge_], q)) {
            // Near the side every pass's triangle shares (the same two corners in the same
            // order): inside all of them.
            checked = passes_.size();
        } else {
            for (; checked < passes_.size(); ++checked)
                if (!passes_[checked](q)) break;
            inside = checked == passes_.size() && s.Inside()(q);
        }
        checkedEpoch_[size_t(u)] = epoch_;
        checked_[size_t(u)] = uint32_t(checked);
        if (!inside) {
            Mark(c);
            continue;
        }
        s.best = c, s.bestX = q.x, s.bestOrder = order;
    }
}

// The run of grid entries of a column's cells that the triangle, widened by the margin,
// reaches; false when it reaches none.
bool IndexedCutter::ColumnRun(int32_t column, const Search& s, int32_t* begin, int32_t* end) const {
    // The column's vertices lie within rounding of [a, a + cellW_]; one within the margin of the
    // triangle is within the margin of its part over [a - m, a + cellW_ + m].
    const double m = margin_;
    const double a = gridX0_ + column * cellW_;
    const double4 zero = {};
    const double4 lo = zero + (a - 2.0 * m), hi = zero + (a + cellW_ + 2.0 * m);
    const double4 from = lo < s.edgeX0 ? s.edgeX0 : lo;
    const double4 to = s.edgeX1 < hi ? s.edgeX1 : hi;
    const int64x4 reaches = from <= to;
    const double4 ya = s.edgeAY + s.slope * (from - s.edgeAX);
    const double4 yb = s.edgeBY + s.slope * (to - s.edgeAX);
    // Lowest and highest y of the edges that reach the column; a NaN is never taken.
    const double4 none = zero + INFINITY;
    double4 low = ya < none ? ya : none;
    low = yb < low ? yb : low;
    low = reaches ? low : none;
    double4 high = -none < ya ? ya : -none;
    high = high < yb ? yb : high;
    high = reaches ? high : -none;
    double y0 = low[0], y1 = high[0];
    y0 = low[1] < y0 ? low[1] : y0, y0 = low[2] < y0 ? low[2] : y0;
    y1 = y1 < high[1] ? high[1] : y1, y1 = y1 < high[2] ? high[2] : y1;
    if (y0 > y1) return false;
    const int32_t r0 = Row(std::max(y0, s.filter.y0) - 2.0 * m);
    const int32_t r1 = Row(std::min(y1, s.filter.y1) + 2.0 * m);
    const int32_t base = column * rows_;
    *begin = cellStart_[size_t(base + r0)];
    *end = cellStart_[size_t(base + r1 + 1)];
    // Many vertices in the rows reached: the run of the column's x order within the widened box
    // (whatever lies left of it or right of the search's reach is further than the margin or
    // needed by no pass) when that is shorter.
    if (*end - *begin > kSortedRunMin) {
        const double* from = sortedX_.data() + cellStart_[size_t(base)];
        const double* to = sortedX_.data() + cellStart_[size_t(base + rows_)];
        const double* first = std::lower_bound(from, to, s.filter.x0);
        const double* last = std::upper_bound(first, to, std::min(s.filter.x1, s.Reach()));
        if (last - first < *end - *begin) {
            *begin = sortedBase_ + int32_t(first - sortedX_.data());
            *end = sortedBase_ + int32_t(last - sortedX_.data());
        }
    }
    return true;
}

// Searches columns c0 to c1 with the triangle's lanes set up once: each column's cells that the
// triangle reaches are screened, lanes at a time and without branches, for the vertices within
// the margin of the triangle and not right of the search's reach, and those are gathered and
// tested one by one. Columns are taken from the left until one starts right of the reach (the
// best corner found, or as far as later passes need): directly when the triangle spans few of
// them, else depth first down the column tree, passing over runs of columns whose box misses it.
template <typename Lane, typename Mask, bool Boxed>
void IndexedCutter::ScanColumns(int32_t c0, int32_t c1, Search& s) {
    constexpr int Lanes = sizeof(Lane) / sizeof(double);
    const TriangleFilter& f = s.filter;
    const Lane zero = {};
    const Lane x0 = zero + f.x0, y0 = zero + f.y0, y1 = zero + f.y1;
    Lane x1 = zero + std::min(f.x1, s.Reach());
    Lane nx[3], ny[3], limit[3];
    for (int e = 0; e < 3; ++e)
        nx[e] = zero + f.nx[e], ny[e] = zero + f.ny[e], limit[e] = zero + f.limit[e];
    const double* xs = gridX_.data();
    const double* ys = gridY_.data();
    int32_t* near = near_.data();
    const bool direct = c1 - c0 < kDirectColumns;
    // Directly: every column's run found first, its vertices asked for from memory at once.
    std::array<std::array<int32_t, 2>, kDirectColumns> runs;
    if (direct) {
        for (int32_t column = c0; column <= c1; ++column) {
            std::array<int32_t, 2>& r = runs[size_t(column - c0)];
            if (!ColumnRun(column, s, &r[0], &r[1])) r[1] = r[0];
            __builtin_prefetch(xs + r[0]);
            __builtin_prefetch(ys + r[0]);
        }
    }
    size_t node = size_t(columnLeaves_ + c0); // columns left of c0 lie left of the triangle
    // The last column to take directly: those after it start right of the reach.
    int32_t last = c1;
    for (int32_t column = c0 - 1;;) {
        int32_t begin = 0, end = 0;
        if (direct) {
            if (++column > last) break;
            begin = runs[size_t(column - c0)][0], end = runs[size_t(column - c0)][1];
        } else if ((column = NextTreeColumn(s, node)) < 0) {
            break;
        } else if (!ColumnRun(column, s, &begin, &end)) {
            continue;
        }
        if (begin == end) continue;
        int32_t count = 0;
        for (int32_t i = begin; i < end; i += Lanes) {
            Lane x, y;
            std::memcpy(&x, xs + i, sizeof x);
            std::memcpy(&y, ys + i, sizeof y);
            // Outside the widened box, right of the reach or beyond an edge's line: further than
            // the margin from the triangle, or wanted by no pass. With all three edges in
            // use only the box's right side and the two longer edges are tested: what the
            // shortest cuts off within the rows and columns read is small, and the one-by-one
            // tests find it outside.
            Mask out = x > x1;
            if (Boxed) out |= (x < x0) | (y < y0) | (y > y1);
            for (int e = 0; e < (Boxed ? 3 : 2); ++e)
                out |= nx[e] * x + ny[e] * y > limit[e];
            // One bit per lane kept (rarely any: the triangle's own corners are hidden); a group
            // with one writes a full lane group of indices at the count so far, so near_ has
            // room for kLanesMax past the last vertex.
            const unsigned keep = Kept(out);
            if (keep == 0) continue;
            const int32x4 kept = kKeptLanes[keep] + i;
            std::memcpy(near + count, &kept, sizeof kept);
            count += kKeptCount[keep];
        }
        // Lanes past the end read the next cells' vertices, which are tested like the rest (one
        // listed twice is taken or marked the same both times), or the spares.
        if (count == 0) continue;
        if (s.gather) gathered_.insert(gathered_.end(), near, near + count);
        TakeNear(near, count, s);
        const double reach = s.Reach();
        x1 = zero + std::min(f.x1, reach);
        while (direct && last > column && gridX0_ + last * cellW_ - 2.0 * margin_ > reach)
            --last;
    }
}

// The next column of the walk through the column tree in order of x, from `node` on (a node
// whose subtree is yet to be walked; 0 once the walk is over), or -1 when none is left. A
// subtree is passed over when its box misses the triangle: no point of it lies within the margin
// of it, as the boxes are apart or the box lies wholly beyond one edge's line, tested at the box
// corner furthest inside it (of the two products along each axis the smaller, since rounding
// keeps their order). The edges are lanes; an unused edge and the fourth lane never rule out. A
// column holds only vertices left of those of the columns after it, so once a box starts right
// of the reach or of the triangle, the walk is over.
int32_t IndexedCutter::NextTreeColumn(const Search& s, size_t& node) {
    const TriangleFilter& f = s.filter;
    const double4 above = {INFINITY, f.y1, INFINITY, INFINITY};
    const double4 below = {-INFINITY, -INFINITY, f.x0, f.y0};
    const double4 edgeNX = {f.nx[0], f.nx[1], f.nx[2], 0.0};
    const double4 edgeNY = {f.ny[0], f.ny[1], f.ny[2], 0.0};
    const double4 edgeLimit = {f.limit[0], f.limit[1], f.limit[2], INFINITY};
    const double right = std::min(f.x1, s.Reach());
    for (size_t k = node; k > 0;) {
        const ColumnBox& b = columnTree_[k];
        if (b.live > 0) {
            if (b.x0 > right) break;
            double4 box;
            std::memcpy(&box, &b.x0, sizeof box);
            int64x4 out = (box > above) | (box < below);
            const double4 ax = edgeNX * b.x0, bx = edgeNX * b.x1;
            const double4 ay = edgeNY * b.y0, by = edgeNY * b.y1;
            out |= (bx < ax ? bx : ax) + (by < ay ? by : ay) > edgeLimit;
            if (!AnyLane(out)) {
                if (k < size_t(columnLeaves_)) {
                    k *= 2; // its left half first
                    continue;
                }
                node = NextSubtree(k);
                return int32_t(k) - columnLeaves_;
            }
        }
        k = NextSubtree(k);
    }
    node = 0;
    return -1;
}

void IndexedCutter::ScanColumnsOn128(int32_t c0, int32_t c1, Search& s) {
    if (s.filter.edges == 3) return ScanColumns<double2, int64x2, false>(c0, c1, s);
    ScanColumns<double2, int64x2, true>(c0, c1, s);
}

void IndexedCutter::ScanColumnsOn256(int32_t c0, int32_t c1, Search& s) {
    if (s.filter.edges == 3) return ScanColumns<double4, int64x4, false>(c0, c1, s);
    ScanColumns<double4, int64x4, true>(c0, c1, s);
}

// The unmarked corner of the ring inside t (and every earlier pass's triangle) of smallest x; of
// equal x the one the ring walk from v meets last. When gathering, what the screen keeps is also
// gathered, as far right as the margin past the best and at least to gatherTo.
int32_t IndexedCutter::LeftmostInside(int32_t ring, int32_t v, const std::array<Point2D, 3>& t,
                                      const std::array<int32_t, 6>& own, bool gather,
                                      double gatherTo) {
    Search s{*this, ring, v, t};
    if (gather) s.gather = true, s.gatherPast = margin_, s.gatherTo = gatherTo;
    for (int i = 0; i < 3; ++i) {
        const Point2D& p = t[size_t(i)];
        const Point2D& q = t[size_t(i + 1) % 3];
        const bool upright = p.x == q.x;
        s.edgeX0[i] = std::min(p.x, q.x), s.edgeX1[i] = std::max(p.x, q.x);
        s.edgeAX[i] = p.x, s.edgeAY[i] = p.y, s.edgeBY[i] = upright ? q.y : p.y;
        s.slope[i] = upright ? 0.0 : (q.y - p.y) / (q.x - p.x);
    }
    s.edgeX0[3] = INFINITY, s.edgeX1[3] = -INFINITY;
    s.edgeAX[3] = s.edgeAY[3] = s.edgeBY[3] = s.slope[3] = 0.0;
    const int32_t c0 = Column(s.filter.x0), c1 = Column(s.filter.x1);
    // The triangle's own corners, marked and always near, are put right of every triangle
    // while the screen runs (in both orders), so it drops them (restored in reverse, should two
    // be one entry).
    double ownX[6];
    for (size_t k = 0; k < 6; ++k)
        ownX[k] = gridX_[size_t(own[k])], gridX_[size_t(own[k])] = INFINITY;
    if (wide_) {
        ScanColumnsOn256(c0, c1, s);
    } else {
        ScanColumnsOn128(c0, c1, s);
    }
    for (size_t k = 6; k-- > 0;)
        gridX_[size_t(own[k])] = ownX[k];
    return s.best;
}

// LeftmostInside for the passes of one triangle. Most triangles take one pass, which reads the
// grid only up to its best. A later pass's triangle keeps v and the corner that does not move,
// its third corner lies inside the triangles before it, and its winner within the nearness of it:
// so whatever the second pass's screen kept as far right as those corners (and the margin past
// them) holds every corner a pass after it could take. The second pass screens the grid and
// gathers that, the later ones take only those entries, fewer each time as the corners found
// outside a pass's triangle are marked. Kept in order of x, each of them stops at the first entry
// right of its best. A degenerate ring whose corners lie within the nearness of a long side takes
// many passes per triangle, each of which would otherwise read the grid and test every corner
// near the side; while a triangle that reaches far to the right of its corners that stay (a
// comb's tooth with the far end of its spine) gathers no more than a search that stops at its
// best reads.
int32_t IndexedCutter::LeftmostInsideGathered(int32_t ring, int32_t v,
                                              const std::array<Point2D, 3>& t, int32_t p,
                                              int32_t n) {
    if (passes_.size() <= 1) {
        const int32_t up = cornerLinks_[size_t(p)].vertex, uv = cornerLinks_[size_t(v)].vertex,
                      un = cornerLinks_[size_t(n)].vertex;
        const std::array<int32_t, 6> own{gridEntry_[size_t(up)],   gridEntry_[size_t(uv)],
                                         gridEntry_[size_t(un)],   sortedEntry_[size_t(up)],
                                         sortedEntry_[size_t(uv)], sortedEntry_[size_t(un)]};
        if (passes_.empty()) return LeftmostInside(ring, v, t, own, false, 0.0);
        const int32_t kept = keptEdge_ == 1 ? n : p;
        gathered_.clear();
        const int32_t best =
            LeftmostInside(ring, v, t, own, true, std::max(X(v), X(kept)) + margin_);
        if (best < 0) return best; // no later pass
        std::sort(gathered_.begin(), gathered_.end(),
                  [this](int32_t a, int32_t b) { return gridX_[size_t(a)] < gridX_[size_t(b)]; });
        gatheredFrom_ = 0;
        lastBestX_ = X(best);
        return best;
    }
    // The last pass met every entry left of its best, and marked each: those are passed over for
    // good.
    while (gatheredFrom_ < gathered_.size() &&
           gridX_[size_t(gathered_[gatheredFrom_])] < lastBestX_)
        ++gatheredFrom_;
    Search s{*this, ring, v, t};
    TakeNear(gathered_.data() + gatheredFrom_, int32_t(gathered_.size() - gatheredFrom_), s, true);
    lastBestX_ = s.bestX;
    return s.best;
}

// LeftmostInside on a short ring: the walk from v round the ring tests every unmarked corner
// and marks those outside t, so a corner left unmarked lies inside every earlier pass's triangle.
// The same corner as the grid's: of equal x the last met.
int32_t IndexedCutter::LeftmostOnWalk(int32_t v, const std::array<Point2D, 3>& t) {
    // The edges' lines are set up once a corner lies in the box.
    TriangleFilter f = BoxFilter(t);
    const InsideTest inside(t);
    bool edges = false;
    int32_t best = -1;
    double bestX = INFINITY;
    for (int32_t c = cornerLinks_[size_t(v)].next; c != v; c = cornerLinks_[size_t(c)].next) {
        if (Marked(c)) continue;
        const Point2D q = XY(c);
        // Beyond the widened box or an edge's line: further than the margin from t.
        bool out = q.x < f.x0 || q.x > f.x1 || q.y < f.y0 || q.y > f.y1;
        if (!out) {
            if (!edges) AddEdges(t, f), edges = true;
            for (int e = 0; e < f.edges; ++e)
                out |= f.nx[e] * q.x + f.ny[e] * q.y > f.limit[e];
        }
        if (out || !inside(q)) {
            Mark(c);
        } else if (q.x <= bestX) {
            best = c, bestX = q.x;
        }
    }
    return best;
}

void IndexedCutter::FindTriangle(int32_t c0, Triangle& out) {
    ++epoch_;
    const int32_t ring = cornerLinks_[size_t(c0)].ring;
    const int32_t v = Leftmost(c0);
    int32_t p = cornerLinks_[size_t(v)].prev;
    int32_t n = cornerLinks_[size_t(v)].next;

    const double a = std::fabs((XY(v).y - XY(p).y) * (X(n) - X(v)));
    const double b = std::fabs((XY(n).y - XY(v).y) * (X(v) - X(p)));
    const bool movePrevious = b >= a;
    keptEdge_ = movePrevious ? 1 : 0;
    Mark(p);
    Mark(v);
    Mark(n);

    // A pass of the ring walk marks every corner outside its triangle, so a corner is still
    // unmarked when it lies inside every earlier pass's triangle and is not one of the corners
    // marked on moving. Each pass asks for the leftmost such corner inside its own: a short
    // ring is walked, a longer one searched through the grid. A ring of three corners has none
    // besides the triangle's.
    passes_.clear();
    const int32_t corners = ringCorners_[size_t(ring)];
    const bool walk = corners <= kWalkedRingCorners;
    while (corners > 3) {
        const std::array<Point2D, 3> t{XY(p), XY(v), XY(n)};
        int32_t best = -1;
        if (walk) {
            best = LeftmostOnWalk(v, t);
        } else {
            best = LeftmostInsideGathered(ring, v, t, p, n);
            if (best >= 0) passes_.emplace_back(t);
        }
        if (best < 0) break;
        int32_t& moving = movePrevious ? p : n;
        Mark(moving);
        moving = best;
        // The next pass would find `best` itself: it lies inside every pass's triangle so far
        // (as a corner of the new one) and ranks first among the corners that do. That pass is
        // taken at once, marking it; its triangle is the next one's, so it need not be kept.
        Mark(best);
    }
    out = movePrevious ? Triangle{v, n, p} : Triangle{p, v, n};
}

// Gives the corners of the shorter of the two rings starting at a and at b a new ring number
// and queue; both rings are walked in step, so the cost is that of the shorter.
void IndexedCutter::SplitRings(int32_t a, int32_t b) {
    int32_t ca = a, cb = b;
    int32_t shorter = -1;
    size_t length = 0; // of the shorter ring, once found
    for (;;) {
        ++length;
        ca = cornerLinks_[size_t(ca)].next;
        if (ca == a) {
            shorter = a;
            break;
        }
        cb = cornerLinks_[size_t(cb)].next;
        if (cb == b) {
            shorter = b;
            break;
        }
    }
    const int32_t kept = cornerLinks_[size_t(a)].ring;
    const int32_t ring = NewRing(int32_t(length));
    // The two rings share the corners of the one cut (a holds a copy of one of them).
    ringCorners_[size_t(kept)] += 1 - int32_t(length);
    int32_t c = shorter;
    if (length <= size_t(kWalkedRingCorners)) {
        // Walked, so given no queue.
        do {
            cornerLinks_[size_t(c)].ring = ring;
            c = cornerLinks_[size_t(c)].next;
        } while (c != shorter);
        return;
    }
    Table<HeapEntry>& h = Queue(ring).sorted;
    h.resize(length);
    size_t rising = 0;
    do {
        cornerLinks_[size_t(c)].ring = ring;
        h[rising] = {X(c), c};
        rising += size_t(Rises(c));
        c = cornerLinks_[size_t(c)].next;
    } while (c != shorter);
    h.resize(rising);
    SortByX(h);
}

int32_t IndexedCutter::CutTriangle(int32_t ringStart, MeshFace* f) {
    Triangle t;
    FindTriangle(ringStart, t);
    f->corner[0].vertex = verts_[cornerLinks_[size_t(t.first)].vertex];
    f->corner[1].vertex = verts_[cornerLinks_[size_t(t.third)].vertex];
    f->corner[2].vertex = verts_[cornerLinks_[size_t(t.second)].vertex];

    if (cornerLinks_[size_t(t.second)].next == t.third) {
        if (cornerLinks_[size_t(t.third)].next == t.first) {
            Kill(t.first);
            Kill(t.second);
            Kill(t.third);
            return -1;
        }
        Link(t.first, t.third);
        --ringCorners_[size_t(cornerLinks_[size_t(t.second)].ring)];
        Kill(t.second);
        Push(t.first);
        return t.third;
    }
    if (cornerLinks_[size_t(t.third)].next == t.first) {
        Link(t.third, t.second);
        --ringCorners_[size_t(cornerLinks_[size_t(t.first)].ring)];
        Kill(t.first);
        Push(t.third);
        return t.third;
    }
    // Two diagonals: a copy of third starts the queued ring (first, copy, third's old next, ...)
    // and third, now followed by second, the ring that goes on.
    const int32_t copy = corners_++;
    const int32_t u = cornerLinks_[size_t(t.third)].vertex;
    cornerLinks_[size_t(copy)].vertex = u;
    cornerLinks_[size_t(copy)].xy = cornerLinks_[size_t(t.third)].xy;
    nextCopy_[size_t(copy)] = firstCopy_[size_t(u)];
    firstCopy_[size_t(u)] = copy;
    ++liveCorners_[size_t(u)];
    cornerLinks_[size_t(copy)].ring = cornerLinks_[size_t(t.third)].ring;
    Link(copy, cornerLinks_[size_t(t.third)].next);
    Link(t.first, copy);
    Link(t.third, t.second);
    SplitRings(copy, t.third);
    Push(copy);
    Push(t.first);
    Push(t.third);
    queue_.push_back(copy);
    return t.third;
}

// The queue is the next one kept from earlier runs, or a new one.
int32_t IndexedCutter::NewRing(int32_t corners) {
    const int32_t ring = ringCount_++;
    ringCorners_[size_t(ring)] = corners;
    ringQueue_[size_t(ring)] = -1;
    if (corners <= kWalkedRingCorners) return ring;
    if (size_t(queueCount_) == rings_.size()) rings_.emplace_back();
    RingQueue& r = rings_[size_t(queueCount_)];
    r.sorted.clear();
    r.pushed.clear();
    r.next = 0;
    ringQueue_[size_t(ring)] = queueCount_++;
    return ring;
}

// Sorts by x: short lists by insertion, longer ones counted into as many buckets as entries
// over their x range (the bucket only grows with x), each bucket then sorted on its own (a
// short one by insertion too).
void IndexedCutter::SortByX(Table<HeapEntry>& v) {
    const size_t k = v.size();
    if (k <= 16) return InsertionSortByX(v.data(), v.data() + k);
    double lo = v[0].x, hi = v[0].x;
    for (const HeapEntry& e : v)
        lo = std::min(lo, e.x), hi = std::max(hi, e.x);
    const double scale = double(k) / (hi - lo);
    if (!(scale > 0.0) || !std::isfinite(scale)) {
        std::sort(v.begin(), v.end(), XBefore());
        return;
    }
    const double last = double(k - 1);
    const auto bucket = [&](double x) { return size_t(std::min((x - lo) * scale, last)); };
    bucketEnd_.assign(k, 0);
    for (const HeapEntry& e : v)
        ++bucketEnd_[bucket(e.x)];
    int32_t end = 0;
    for (int32_t& b : bucketEnd_)
        b = end += b;
    sortSpare_.resize(k);
    for (size_t i = k; i-- > 0;)
        sortSpare_[size_t(--bucketEnd_[bucket(v[i].x)])] = v[i];
    // bucketEnd_ now holds each bucket's start.
    for (size_t b = 0; b < k; ++b) {
        const size_t from = size_t(bucketEnd_[b]);
        const size_t to = b + 1 < k ? size_t(bucketEnd_[b + 1]) : k;
        if (to - from > 16) {
            std::sort(sortSpare_.begin() + ptrdiff_t(from), sortSpare_.begin() + ptrdiff_t(to),
                      XBefore());
        } else if (to - from > 1) {
            InsertionSortByX(sortSpare_.data() + from, sortSpare_.data() + to);
        }
    }
    // Copied back rather than swapped, so every list keeps its own memory for the next polygon.
    std::copy(sortSpare_.begin(), sortSpare_.begin() + ptrdiff_t(k), v.begin());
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

void CutPolygonIndexedOnWideVectorsForTesting(bool wide) {
    Wide() = wide && OSIHasAVX2();
}

bool CutPolygonIndexed(MeshVertex* const* ring, int32_t n, MeshFace* faces) {
    try {
        // Fresh memory costs more to touch than the cutting of a polygon of a few thousand
        // corners, so each thread keeps its cutter's arrays for the next polygon; a large
        // polygon's are freed at once.
        if (n > kKeptCutterCorners) {
            IndexedCutter cutter;
            if (!cutter.Prepare(ring, n)) return false;
            cutter.Run(faces);
            return true;
        }
        thread_local IndexedCutter kept;
        if (!kept.Prepare(ring, n)) return false;
        kept.Run(faces);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

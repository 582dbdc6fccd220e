// Polygon triangulator: chain, loop cutting, dominant-plane projection and the cutting queue.
#include "geometry/triangulate/PolygonTriangulator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "geometry/triangulate/PlanePredicates.h"
#include "geometry/triangulate/PolygonEarIndex.h"
#include "platform/types/OSICreate.h"

namespace {
// A polygon corner is a handle: a vertex address for the vertex's own corner (its next corner in
// the vertex's scratch word), or a face address with bit 0 set for an extra corner kept in the
// face's ring links 1 (vertex) and 2 (next corner). Bit 1 of a scratch word is the vertex's
// excluded mark; records are 8-byte aligned, so neither bit collides with an address.
using Corner = uintptr_t;
constexpr uintptr_t kExtraCorner = 1;
constexpr uintptr_t kExcluded = 2;

MeshFace* ExtraFace(Corner c) {
    return reinterpret_cast<MeshFace*>(c & ~kExtraCorner);
}
MeshVertex* CornerVertex(Corner c) {
    if (c & kExtraCorner) return reinterpret_cast<MeshVertex*>(ExtraFace(c)->ring[1]);
    return reinterpret_cast<MeshVertex*>(c);
}
Corner NextCorner(Corner c) {
    if (c & kExtraCorner) return ExtraFace(c)->ring[2];
    return reinterpret_cast<MeshVertex*>(c)->scratch & ~kExcluded;
}
void SetNextCorner(Corner c, Corner next) {
    if (c & kExtraCorner) {
        ExtraFace(c)->ring[2] = next;
    } else {
        MeshVertex* v = reinterpret_cast<MeshVertex*>(c);
        v->scratch = next | (v->scratch & kExcluded);
    }
}
Corner OwnCorner(MeshVertex* v) {
    return reinterpret_cast<Corner>(v);
}

bool IsExcluded(Corner c) {
    return (CornerVertex(c)->scratch & kExcluded) != 0;
}
void SetExcluded(Corner c, bool on) {
    MeshVertex* v = CornerVertex(c);
    v->scratch = on ? v->scratch | kExcluded : v->scratch & ~kExcluded;
}
double X(Corner c) {
    return CornerVertex(c)->work[0];
}
double Y(Corner c) {
    return CornerVertex(c)->work[1];
}
Point2D XY(Corner c) {
    return WorkingXY(CornerVertex(c));
}
} // namespace

PolygonTriangulator* PolygonTriangulator::Create() {
    return OSICreate<PolygonTriangulator>();
}

namespace {
constexpr int32_t kChainSetMinLength = 16;
constexpr double kInf = std::numeric_limits<double>::infinity();
// The largest vertex set whose table a thread keeps for the next long chain.
constexpr size_t kKeptChainSetSlots = size_t(1) << 16;
thread_local PolygonTriangulator::VertexTable tKeptChainSet;
// The largest chain store a thread keeps for the next triangulator, and the smallest it makes.
constexpr size_t kKeptChainSlots = size_t(1) << 16;
constexpr size_t kFirstChainSlots = 64;
thread_local PolygonTriangulator::VertexTable tKeptChain;

size_t ChainSlot(const MeshVertex* v, size_t mask) {
    // The product's top bits, as many as the mask has: they spread addresses a record apart.
    const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(v)) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> std::countl_zero(uint64_t(mask)));
}
} // namespace

PolygonTriangulator::~PolygonTriangulator() {
    VertexTable& kept = tKeptChainSet;
    if (chainSet_.capacity() > kept.capacity() && chainSet_.capacity() <= kKeptChainSetSlots)
        kept.swap(chainSet_);
    VertexTable& keptChain = tKeptChain;
    if (chainStore_.size() > keptChain.size() && chainStore_.size() <= kKeptChainSlots)
        keptChain.swap(chainStore_);
}

// Moves the chain to the top of a store twice the size (the thread's kept one when it is large
// enough), so the next vertices go in below it.
bool PolygonTriangulator::GrowChain() {
    const size_t length = size_t(chainLength_);
    const size_t size = std::max(kFirstChainSlots, chainStore_.size() * 2);
    VertexTable grown;
    VertexTable& kept = tKeptChain;
    if (kept.size() >= size) {
        grown.swap(kept);
    } else {
        try {
            grown.resize(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    const size_t start = grown.size() - length;
    if (length) std::copy(Chain(), Chain() + length, grown.data() + start);
    chainStore_.swap(grown);
    chainStart_ = start;
    return true;
}

void PolygonTriangulator::AddVertex(MeshVertex* v) {
    if (status_) return;
    if (chainLength_ && Chain()[0] == v) return;
    // With the set, one probe both looks v up and finds the slot it takes.
    size_t slot = 0;
    if (chainSet_.empty()) {
        const MeshVertex* const* chain = Chain();
        for (int32_t i = 0; i < chainLength_; ++i) {
            if (chain[i] == v) return CutLoop(v);
        }
    } else {
        const size_t mask = chainSet_.size() - 1;
        for (slot = ChainSlot(v, mask); chainSet_[slot]; slot = (slot + 1) & mask) {
            if (chainSet_[slot] == v) return CutLoop(v);
        }
    }
    if (chainStart_ == 0 && !GrowChain()) {
        FaceListFree(&faces_);
        status_ = kOSIErrMemory;
        return;
    }
    chainStore_[--chainStart_] = v;
    ++chainLength_;
    if (chainSet_.empty()) {
        if (!chainSetUnavailable_ && chainLength_ >= kChainSetMinLength) BuildChainSet();
        return;
    }
    chainSet_[slot] = v;
    if (size_t(chainLength_) * 2 > chainSet_.size()) BuildChainSet();
}

// Sizes the set to at least four slots a vertex and fills it from the chain; without memory the
// chain walk serves from then on. The table a thread kept is taken when it is large enough.
void PolygonTriangulator::BuildChainSet() {
    size_t size = 64;
    while (size < size_t(chainLength_) * 4)
        size *= 2;
    VertexTable& kept = tKeptChainSet;
    if (chainSet_.capacity() < size && kept.capacity() >= size) chainSet_.swap(kept);
    try {
        chainSet_.assign(size, nullptr);
    } catch (const std::bad_alloc&) {
        chainSet_.clear();
        chainSetUnavailable_ = true;
        return;
    }
    MeshVertex* const* chain = Chain();
    for (int32_t k = 0; k < chainLength_; ++k) {
        MeshVertex* const v = chain[k];
        size_t i = ChainSlot(v, size - 1);
        while (chainSet_[i])
            i = (i + 1) & (size - 1);
        chainSet_[i] = v;
    }
}

// Removes v, moving later entries of its probe run back so every lookup still finds them.
void PolygonTriangulator::ChainSetErase(MeshVertex* v) {
    if (chainSet_.empty()) return;
    const size_t mask = chainSet_.size() - 1;
    size_t i = ChainSlot(v, mask);
    while (chainSet_[i] != v) {
        if (!chainSet_[i]) return;
        i = (i + 1) & mask;
    }
    for (size_t j = (i + 1) & mask; chainSet_[j]; j = (j + 1) & mask) {
        const size_t home = ChainSlot(chainSet_[j], mask);
        // Move j's entry into the hole at i unless its home lies cyclically in (i, j].
        if (((j - home) & mask) >= ((j - i) & mask)) {
            chainSet_[i] = chainSet_[j];
            i = j;
        }
    }
    chainSet_[i] = nullptr;
}

// Joins made at the end of the result. facesTail_ is a face from which the end is reached (when
// there are faces): the head of the last list joined, walked to its end only when another comes. So a chain that
// closes a loop at every few corners walks each face once, not the whole result at every loop,
// and the last list, the largest, is not walked at all.
void PolygonTriangulator::AppendFaces(MeshFace* made) {
    if (!made) return;
    if (faces_) {
        MeshFace* last = facesTail_;
        while (last->next)
            last = last->next;
        last->next = made;
    } else {
        faces_ = made;
    }
    facesTail_ = made;
}

// The chain from its head down to v is a closed loop: it is triangulated on its own (no
// projection), turned to wind like the main polygon and added to the result; v stays.
void PolygonTriangulator::CutLoop(MeshVertex* v) {
    PolygonTriangulator loop;
    for (MeshVertex* head = Chain()[0]; head != v; head = Chain()[0]) {
        loop.AddVertex(head);
        ChainSetErase(head);
        --chainLength_;
        ++chainStart_;
    }
    loop.AddVertex(v);
    MeshFace* made = nullptr;
    const OSIErr err = loop.TriangulatePlanar(&made);
    FaceListFlip(made);
    AppendFaces(made);
    if (err) {
        FaceListFree(&faces_);
        status_ = err;
    }
}

int32_t DominantPlaneMode(double nx, double ny, double nz) {
    int32_t mode = 0;
    double sign = nz;
    if (std::fabs(nx) <= std::fabs(nz)) {
        if (!(std::fabs(ny) < std::fabs(nz))) mode = 2, sign = ny;
    } else {
        mode = std::fabs(ny) < std::fabs(nx) ? 1 : 2;
        sign = mode == 1 ? nx : ny;
    }
    return sign < 0.0 ? mode | kProjectionMirrored : mode;
}

void ProjectVertexToPlane(MeshVertex* v, int32_t mode) {
    double* w = v->work;
    const double x = w[0], y = w[1], z = w[2];
    if ((mode & 3) == 1) {
        w[0] = -z, w[1] = y, w[2] = x;
    } else if ((mode & 3) == 2) {
        w[0] = x, w[1] = -z, w[2] = y;
    }
    if (mode & kProjectionMirrored) w[1] = -w[1];
}

void RestoreVertexFromPlane(MeshVertex* v, int32_t mode) {
    double* w = v->work;
    if (mode & kProjectionMirrored) w[1] = -w[1];
    const double x = w[0], y = w[1], z = w[2];
    if ((mode & 3) == 1) {
        w[0] = z, w[1] = y, w[2] = -x;
    } else if ((mode & 3) == 2) {
        w[0] = x, w[1] = z, w[2] = -y;
    }
}

int32_t PolygonTriangulator::ProjectToDominantPlane() {
    double nx = 0.0, ny = 0.0, nz = 0.0;
    MeshVertex* const* chain = Chain();
    for (int32_t k = 0; k < chainLength_; ++k) {
        const double* i = chain[k]->work;
        const double* j = chain[k + 1 < chainLength_ ? k + 1 : 0]->work;
        nz += (i[0] - j[0]) * (i[1] + j[1]);
        ny += (i[0] + j[0]) * (i[2] - j[2]);
        nx += (i[1] + j[1]) * (j[2] - i[2]);
    }
    const int32_t mode = DominantPlaneMode(nx, ny, nz);
    for (int32_t k = 0; k < chainLength_; ++k)
        ProjectVertexToPlane(chain[k], mode);
    return mode;
}

void PolygonTriangulator::RestoreFromDominantPlane(int32_t mode) {
    MeshVertex* const* chain = Chain();
    for (int32_t k = 0; k < chainLength_; ++k)
        RestoreVertexFromPlane(chain[k], mode);
}

OSIErr PolygonTriangulator::Triangulate(MeshFace** out) {
    const int32_t mode = ProjectToDominantPlane();
    const OSIErr err = TriangulatePlanar(out);
    RestoreFromDominantPlane(mode);
    return err;
}

OSIErr PolygonTriangulator::TriangulatePlanar(MeshFace** out) {
    if (status_) {
        *out = nullptr;
        return status_;
    }
    const int32_t n = chainLength_;
    if (n == 0) {
        *out = faces_;
        return kOSINoErr;
    }
    MeshVertex* const* chain = Chain();
    MeshVertex* newest = chain[0];
    MeshFace* made = FaceListAllocate(n < 3 ? 1 : n - 2);
    if (!made) {
        *out = faces_;
        return kOSIErrMemory;
    }
    // New faces come with clear flags and ring links; the indexed cutting writes every corner, so
    // only the other paths need the walk that sets them.
    if (n >= kIndexedCuttingMinCorners && CutIndexed(n, made)) {
        AppendFaces(made);
        *out = faces_;
        return kOSINoErr;
    }
    for (MeshFace* f = made; f; f = f->next) {
        f->corner[0].vertex = f->corner[1].vertex = f->corner[2].vertex = newest;
        f->flags = 0;
        f->ring[0] = f->ring[1] = f->ring[2] = 0;
    }
    if (n < 3) {
        if (n == 2) made->corner[2].vertex = chain[1];
        AppendFaces(made);
        *out = faces_;
        return kOSINoErr;
    }
    for (int32_t k = 0; k < n; ++k)
        chain[k]->scratch = OwnCorner(chain[k + 1 < n ? k + 1 : 0]);
    fillCursor_ = queueCursor_ = spareCursor_ = made;
    made->ring[0] = OwnCorner(newest);
    queueCursor_ = queueCursor_->next;
    for (MeshFace* f = made; f && f->ring[0]; f = f->next) {
        while (f->ring[0])
            f->ring[0] = CutTriangle(f->ring[0]);
    }
    AppendFaces(made);
    *out = faces_;
    return kOSINoErr;
}

// Large polygons: the same cuts through the indexed search; false when it cannot run.
bool PolygonTriangulator::CutIndexed(int32_t n, MeshFace* made) {
    try {
        return CutPolygonIndexed(Chain(), n, made);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The corner of smallest x with its neighbours P and N, then, while vertices lie inside the
// triangle, the moving side jumps to the leftmost of them. Vertices found outside are marked,
// since every later triangle lies within the current one.
PolygonTriangulator::Triangle PolygonTriangulator::FindTriangle(Corner c0) {
    Corner k = c0;
    do {
        SetExcluded(k, false);
        k = NextCorner(k);
    } while (k != c0);

    Corner p = c0;
    double m = X(c0);
    k = c0;
    do {
        const Corner v = NextCorner(k);
        if (X(v) <= m && X(v) < X(NextCorner(v))) {
            p = k;
            m = X(v);
        }
        k = NextCorner(k);
    } while (k != c0);
    const Corner v = NextCorner(p);
    Corner n = NextCorner(v);

    const double a = std::fabs((Y(v) - Y(p)) * (X(n) - X(v)));
    const double b = std::fabs((Y(n) - Y(v)) * (X(v) - X(p)));
    const bool movePrevious = b >= a;
    SetExcluded(p, true);
    SetExcluded(v, true);
    SetExcluded(n, true);

    for (;;) {
        Corner best = 0;
        double bestX = std::numeric_limits<double>::infinity();
        const Point2D pp = XY(p), pv = XY(v), pn = XY(n);
        // A vertex this far outside the triangle's box is neither near a side (the squared
        // margin is above the tolerance) nor inside, whatever the rounding in either test. The
        // box serves only for corners within 1e150, where no product in the tests overflows.
        const double big = std::max({std::fabs(pp.x), std::fabs(pp.y), std::fabs(pv.x),
                                     std::fabs(pv.y), std::fabs(pn.x), std::fabs(pn.y)});
        const double margin = 2e-5 + 1e-12 * big;
        const bool boxed = big <= 1e150 && std::isfinite(pp.x + pp.y + pv.x + pv.y + pn.x + pn.y);
        const double loX = boxed ? std::min({pp.x, pv.x, pn.x}) - margin : -kInf;
        const double hiX = boxed ? std::max({pp.x, pv.x, pn.x}) + margin : kInf;
        const double loY = boxed ? std::min({pp.y, pv.y, pn.y}) - margin : -kInf;
        const double hiY = boxed ? std::max({pp.y, pv.y, pn.y}) + margin : kInf;
        Corner c = v;
        do {
            if (!IsExcluded(c)) {
                const Point2D q = XY(c);
                const bool outsideBox = q.x < loX || q.x > hiX || q.y < loY || q.y > hiY;
                const bool inside =
                    !outsideBox &&
                    (IsNearSegment2D(pp, pv, q, 1e-10) || IsNearSegment2D(pv, pn, q, 1e-10) ||
                     IsNearSegment2D(pn, pp, q, 1e-10) || PointInTriangleClosed(pp, pv, pn, q));
                if (!inside) {
                    SetExcluded(c, true);
                } else if (q.x <= bestX) {
                    best = c;
                    bestX = q.x;
                }
            }
            c = NextCorner(c);
        } while (c != v);
        if (!best) break;
        if (movePrevious) {
            SetExcluded(p, true);
            p = best;
        } else {
            SetExcluded(n, true);
            n = best;
        }
    }
    return movePrevious ? Triangle{v, n, p} : Triangle{p, v, n};
}

// Writes the triangle into the next face and returns the ring that remains (null when the ring
// was the triangle). A split queues one of the two rings and returns the other.
PolygonTriangulator::Corner PolygonTriangulator::CutTriangle(Corner ring) {
    const Triangle t = FindTriangle(ring);
    MeshFace* f = fillCursor_;
    fillCursor_ = f->next;
    f->corner[0].vertex = CornerVertex(t.first);
    f->corner[1].vertex = CornerVertex(t.third);
    f->corner[2].vertex = CornerVertex(t.second);

    if (NextCorner(t.second) == t.third) {
        if (NextCorner(t.third) == t.first) return 0;
        SetNextCorner(t.first, t.third);
        return t.third;
    }
    if (NextCorner(t.third) == t.first) {
        SetNextCorner(t.third, t.second);
        return t.third;
    }
    MeshFace* spare = spareCursor_;
    spareCursor_ = spare->next;
    spare->ring[1] = reinterpret_cast<uintptr_t>(CornerVertex(t.third));
    spare->ring[2] = NextCorner(t.third);
    const Corner extra = reinterpret_cast<uintptr_t>(spare) | kExtraCorner;
    SetNextCorner(t.first, extra);
    queueCursor_->ring[0] = extra;
    queueCursor_ = queueCursor_->next;
    SetNextCorner(t.third, t.second);
    return t.third;
}

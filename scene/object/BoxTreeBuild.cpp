// The face tree's build from an object's face list, over a table of the faces' boxes: each face
// box is worked out once instead of at every level, the faces of a node sit side by side in the
// table (two tables, read at one depth and written at the next), and a large tree is split on
// several threads (its top levels a level at a time in slices, then its subtrees). The nodes, their
// boxes and their chains are those Split and CollapseSingleChildNodes give: a child's chain is its
// faces in the reverse of the parent's chain order (Distribute prepends), its box grows over them
// in that order, and a node whose faces all go to one side takes that side's box and splits again
// one level down.
#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "platform/types/OSIBulk.h"
#include "platform/types/OSIParallel.h"
#include "scene/object/BoxTree.h"

namespace {
// A face in the table: its box as six lower bounds, the minimum corner and the maximum corner
// negated, so that every bound of a union is the least of its faces' and a box lies within
// another when none of its bounds is below the other's; then the face.
template <class Scalar> struct BoxedFace {
    Scalar bound[6];
    MeshFace* face;
};

template <class Box> using ScalarOf = decltype(Box{}.min.x);

template <class Box> Box& NodeBox(BoxTree* n);
template <> OSIBox3& NodeBox<OSIBox3>(BoxTree* n) {
    return n->box;
}
template <> OSIDoubleBox3& NodeBox<OSIDoubleBox3>(BoxTree* n) {
    return n->doubleBox;
}

template <class Box> Box FaceBox(const MeshFace* f);
template <> OSIBox3 FaceBox<OSIBox3>(const MeshFace* f) {
    return f->GetBounds();
}
template <> OSIDoubleBox3 FaceBox<OSIDoubleBox3>(const MeshFace* f) {
    return f->GetDoubleBounds();
}

// Negation is exact, so x > y is -x < -y and growing a maximum is shrinking its negation, to the
// bit (NaN and signed zeros included).
template <class Box> void ToBounds(const Box& b, ScalarOf<Box> out[6]) {
    out[0] = b.min.x, out[1] = b.min.y, out[2] = b.min.z;
    out[3] = -b.max.x, out[4] = -b.max.y, out[5] = -b.max.z;
}

template <class Box> Box FromBounds(const ScalarOf<Box> in[6]) {
    Box b;
    b.min = {in[0], in[1], in[2]};
    b.max = {-in[3], -in[4], -in[5]};
    return b;
}

// BoxTreeGrow over bounds.
template <class Scalar> void Grow(Scalar bound[6], const Scalar other[6]) {
    for (int k = 0; k < 6; ++k)
        bound[k] = other[k] < bound[k] ? other[k] : bound[k];
}

// The walk of a partition: n faces from `at` on, `step` apart, each to out[*low] (growing
// *low and the bounds a) when inside the bounds `lower` (IsInside), else to out[*high - 1]
// (lowering *high, growing b); with no `out`, the counts and bounds alone. No branches on the
// side: it is hard to foresee.
template <class Scalar>
void Sort(const BoxedFace<Scalar>* at, int64_t step, int64_t n, const Scalar lower[6],
          BoxedFace<Scalar>* out, int64_t* low, int64_t* high, Scalar a[6], Scalar b[6]) {
    int64_t l = *low, h = *high;
    for (int64_t k = 0; k < n; ++k, at += step) {
        const BoxedFace<Scalar>& f = *at;
        bool outside = false;
        for (int j = 0; j < 6; ++j)
            outside |= f.bound[j] < lower[j];
        if (out) out[outside ? h - 1 : l] = f;
        l += !outside;
        h -= outside;
        Grow(outside ? b : a, f.bound);
    }
    *low = l;
    *high = h;
}

// The same for float boxes, four lanes at a time: a face's 32 bytes are two rows of lanes,
// bounds 0-3 and bounds 4-5 with the pointer. A bound that is not grown meets a NaN (all bits
// set), which the lane's `x < m ? x : m` leaves out.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
static_assert(sizeof(BoxedFace<float>) == 32);

template <>
void Sort<float>(const BoxedFace<float>* at, int64_t step, int64_t n, const float lower[6],
                 BoxedFace<float>* out, int64_t* low, int64_t* high, float a[6], float b[6]) {
    const float inf = HUGE_VALF;
    const Float4 lower0 = {lower[0], lower[1], lower[2], lower[3]};
    const Float4 lower1 = {lower[4], lower[5], -inf, -inf}; // no pointer bits are below -inf
    Float4 a0 = {a[0], a[1], a[2], a[3]}, a1 = {a[4], a[5], 0.0f, 0.0f};
    Float4 b0 = {b[0], b[1], b[2], b[3]}, b1 = {b[4], b[5], 0.0f, 0.0f};
    int64_t l = *low, h = *high;
    const char* from = reinterpret_cast<const char*>(at);
    const int64_t stride = step * int64_t(sizeof(BoxedFace<float>));
    char* to = reinterpret_cast<char*>(out);
    for (int64_t k = 0; k < n; ++k, from += stride) {
        Float4 v0, v1;
        __builtin_memcpy(&v0, from, 16);
        __builtin_memcpy(&v1, from + 16, 16);
        const Int4 below = (v0 < lower0) | (v1 < lower1);
        const int32_t inside = __builtin_ia32_movmskps(Float4(below)) == 0;
        if (to) {
            char* place = to + 32 * (inside ? l : h - 1);
            __builtin_memcpy(place, &v0, 16);
            __builtin_memcpy(place + 16, &v1, 16);
        }
        l += inside;
        h -= 1 - inside;
        const Int4 sideB = Int4{} + (inside - 1); // all bits set for the second side
        const Float4 forA0 = Float4(Int4(v0) | sideB), forA1 = Float4(Int4(v1) | sideB);
        const Float4 forB0 = Float4(Int4(v0) | ~sideB), forB1 = Float4(Int4(v1) | ~sideB);
        a0 = forA0 < a0 ? forA0 : a0;
        a1 = forA1 < a1 ? forA1 : a1;
        b0 = forB0 < b0 ? forB0 : b0;
        b1 = forB1 < b1 ? forB1 : b1;
    }
    for (int k = 0; k < 4; ++k)
        a[k] = a0[k], b[k] = b0[k];
    for (int k = 0; k < 2; ++k)
        a[4 + k] = a1[k], b[4 + k] = b1[k];
    *low = l;
    *high = h;
}

// A node still to split: its faces at [begin, end) of the table of its depth's parity, in chain
// order, or in the reverse of it when `reversed`, and its box (kept here: the node itself may
// have left the cache by the time it is split).
template <class Box> struct Pending {
    BoxTree* node;
    int64_t begin, end;
    int32_t depth;
    bool reversed;
    Box box;
};

template <class Box> class Splitter {
    using Scalar = ScalarOf<Box>;

public:
    Splitter(int32_t mode, BoxedFace<Scalar>* even, BoxedFace<Scalar>* odd, int64_t cutoff)
        : mode_(mode), table_{even, odd}, cutoff_(cutoff) {}

    // Splits below the node; a node of no more than the cutoff's faces goes to *later instead
    // when a list is given.
    OSIErr Split(Pending<Box> p, std::vector<Pending<Box>>* later) {
        while (!Settled(p, later)) {
            Scalar a[6], b[6], lower[6];
            Lower(p, lower);
            Empty(a);
            Empty(b);
            int64_t low = p.begin, high = p.end;
            Sort(table_[p.depth & 1] + Walk(p).from, Walk(p).step, p.end - p.begin, lower,
                 table_[(p.depth + 1) & 1], &low, &high, a, b);
            Pending<Box> next[2];
            int count = 0;
            if (OSIErr err = Place(p, low, a, b, next, &count)) return err;
            if (count == 2) {
                if (OSIErr err = Split(next[0], later)) return err;
            }
            p = next[count - 1];
        }
        return kOSINoErr;
    }

    // True when the node needs no partition here: a leaf (its chain linked), or a node of no
    // more than the cutoff's faces (gone to *later) when a list is given.
    bool Settled(const Pending<Box>& p, std::vector<Pending<Box>>* later) const {
        const int64_t n = p.end - p.begin;
        if (n < kBoxTreeLeafFaces || p.depth >= kBoxTreeMaxDepth) {
            Leaf(p);
            return true;
        }
        if (later && n <= cutoff_) {
            later->push_back(p);
            return true;
        }
        return false;
    }

    // The bounds of the node's lower half on its depth's axis.
    static void Lower(const Pending<Box>& p, Scalar lower[6]) {
        const int axis = p.depth % 3;
        Box half = p.box;
        Scalar* lo = &half.min.x;
        Scalar* hi = &half.max.x;
        hi[axis] = (lo[axis] + hi[axis]) * Scalar(0.5);
        ToBounds(half, lower);
    }

    static void Empty(Scalar bound[6]) { std::fill(bound, bound + 6, Scalar(HUGE_VAL)); }

    // A partition walks the node's chain backwards: from the table place `from`, `step` apart.
    struct Steps {
        int64_t from, step;
    };
    static Steps Walk(const Pending<Box>& p) {
        return p.reversed ? Steps{p.begin, 1} : Steps{p.end - 1, -1};
    }

    const BoxedFace<Scalar>* In(const Pending<Box>& p) const { return table_[p.depth & 1]; }
    BoxedFace<Scalar>* Out(const Pending<Box>& p) const { return table_[(p.depth + 1) & 1]; }

    // After a partition that put the faces inside the lower half at [begin, cut) of the next
    // table (in the first child's chain order) and the others from cut on (in the reverse of
    // the second's), with a and b their bounds grown from nothing: the node's children, or the
    // node itself one level down when all faces went one way (the collapse puts the only child
    // in its place), go to next[0, *count); 0 or 257.
    OSIErr Place(const Pending<Box>& p, int64_t cut, const Scalar a[6], const Scalar b[6],
                 Pending<Box> next[2], int* count) const {
        // Over by the first face of each side: the same bounds as growing from the first face
        // on, NaN and signed zeros included.
        const BoxedFace<Scalar>* out = Out(p);
        Scalar bound[6];
        std::copy(out[p.begin].bound, out[p.begin].bound + 6, bound);
        Grow(bound, a);
        const Box first = FromBounds<Box>(bound);
        std::copy(out[p.end - 1].bound, out[p.end - 1].bound + 6, bound);
        Grow(bound, b);
        const Box second = FromBounds<Box>(bound);
        BoxTree* node = p.node;
        node->faces = nullptr;
        node->faceCount = 0;
        if (cut == p.begin || cut == p.end) {
            const Box& box = cut == p.end ? first : second;
            NodeBox<Box>(node) = box;
            node->faceCount = int32_t(p.end - p.begin);
            next[0] = {node, p.begin, p.end, p.depth + 1, cut == p.begin, box};
            *count = 1;
            return kOSINoErr;
        }
        BoxTree* low = Child(first, cut - p.begin);
        BoxTree* high = low ? Child(second, p.end - cut) : nullptr;
        node->first = low;
        node->second = high;
        if (!high) return kOSIErrMemory;
        next[0] = {low, p.begin, cut, p.depth + 1, false, first};
        next[1] = {high, cut, p.end, p.depth + 1, true, second};
        *count = 2;
        return kOSINoErr;
    }

private:
    // Links a leaf's chain through its faces.
    void Leaf(const Pending<Box>& p) const {
        BoxedFace<Scalar>* in = table_[p.depth & 1];
        if (p.begin == p.end) {
            p.node->faces = nullptr;
            return;
        }
        if (!p.reversed) {
            for (int64_t i = p.begin; i < p.end; ++i)
                in[i].face->chain = i + 1 < p.end ? in[i + 1].face : nullptr;
            p.node->faces = in[p.begin].face;
        } else {
            for (int64_t i = p.end; i-- > p.begin;)
                in[i].face->chain = i > p.begin ? in[i - 1].face : nullptr;
            p.node->faces = in[p.end - 1].face;
        }
    }

    // A new node over count faces with the box, or null when memory runs out.
    BoxTree* Child(const Box& box, int64_t count) const {
        BoxTree* c = BoxTree::Create(nullptr, mode_);
        if (!c) return nullptr;
        c->faceCount = int32_t(count);
        NodeBox<Box>(c) = box;
        return c;
    }

    int32_t mode_;
    BoxedFace<Scalar>* table_[2];
    int64_t cutoff_;
};

// A run of one node's faces in a partition shared out over threads: `count` faces of its walk
// from table place `from`; how many lie inside the lower half and the bounds of each side; where
// its faces go.
template <class Scalar> struct Slice {
    size_t job;
    int64_t from, count;
    int64_t inside, low, high;
    Scalar a[6], b[6];
};

constexpr int64_t kSliceFaces = 4096;
constexpr int64_t kSharedLevelFaces = 4 * kSliceFaces; // fewer are split on one thread

// Splits the nodes above the cutoff level by level. While a level holds enough faces, its
// partitions are shared out in slices over several threads: the slices are measured, given
// their places in walk order, then written, and their bounds are joined in walk order (the
// union of bounds grown from nothing is the same whatever the grouping). Nodes at or below the
// cutoff go to *later.
template <class Box>
OSIErr SplitTop(Splitter<Box>& splitter, const Pending<Box>& root,
                std::vector<Pending<Box>>* later) {
    using Scalar = ScalarOf<Box>;
    using Bounds = std::array<Scalar, 6>;
    std::vector<Pending<Box>> level = {root}, jobs, next;
    std::vector<Slice<Scalar>> slices;
    std::vector<Bounds> lowers;
    while (!level.empty()) {
        jobs.clear();
        int64_t faces = 0;
        for (const Pending<Box>& p : level) {
            if (splitter.Settled(p, later)) continue;
            jobs.push_back(p);
            faces += p.end - p.begin;
        }
        if (faces < kSharedLevelFaces) {
            for (const Pending<Box>& p : jobs) {
                if (OSIErr err = splitter.Split(p, later)) return err;
            }
            return kOSINoErr;
        }
        slices.clear();
        lowers.resize(jobs.size());
        for (size_t j = 0; j < jobs.size(); ++j) {
            const Pending<Box>& p = jobs[j];
            Splitter<Box>::Lower(p, lowers[j].data());
            const auto walk = Splitter<Box>::Walk(p);
            for (int64_t k = 0; k < p.end - p.begin; k += kSliceFaces) {
                Slice<Scalar> slice{};
                slice.job = j;
                slice.from = walk.from + walk.step * k;
                slice.count = std::min(kSliceFaces, p.end - p.begin - k);
                slices.push_back(slice);
            }
        }
        Slice<Scalar>* at = slices.data();
        const Pending<Box>* job = jobs.data();
        const Bounds* lower = lowers.data();
        const Splitter<Box>* split = &splitter;
        OSIParallelFor(int64_t(slices.size()), 1, [=](int64_t b, int64_t e) {
            for (int64_t i = b; i < e; ++i) {
                Slice<Scalar>& s = at[i];
                const Pending<Box>& p = job[s.job];
                Splitter<Box>::Empty(s.a);
                Splitter<Box>::Empty(s.b);
                int64_t low = 0, high = s.count;
                Sort<Scalar>(split->In(p) + s.from, Splitter<Box>::Walk(p).step, s.count,
                             lower[s.job].data(), nullptr, &low, &high, s.a, s.b);
                s.inside = low;
            }
        });
        for (size_t i = 0; i < slices.size(); ++i) {
            Slice<Scalar>& s = slices[i];
            const Pending<Box>& p = jobs[s.job];
            const bool first = i == 0 || slices[i - 1].job != s.job;
            s.low = first ? p.begin : slices[i - 1].low + slices[i - 1].inside;
            s.high =
                first ? p.end : slices[i - 1].high - (slices[i - 1].count - slices[i - 1].inside);
        }
        OSIParallelFor(int64_t(slices.size()), 1, [=](int64_t b, int64_t e) {
            for (int64_t i = b; i < e; ++i) {
                const Slice<Scalar>& s = at[i];
                const Pending<Box>& p = job[s.job];
                Scalar a[6], c[6];
                Splitter<Box>::Empty(a);
                Splitter<Box>::Empty(c);
                int64_t low = s.low, high = s.high;
                Sort<Scalar>(split->In(p) + s.from, Splitter<Box>::Walk(p).step, s.count,
                             lower[s.job].data(), split->Out(p), &low, &high, a, c);
            }
        });
        next.clear();
        for (size_t i = 0; i < slices.size();) {
            const Pending<Box>& p = jobs[slices[i].job];
            Scalar a[6], b[6];
            Splitter<Box>::Empty(a);
            Splitter<Box>::Empty(b);
            int64_t cut = p.begin;
            for (; i < slices.size() && &jobs[slices[i].job] == &p; ++i) {
                Grow(a, slices[i].a);
                Grow(b, slices[i].b);
                cut += slices[i].inside;
            }
            Pending<Box> two[2];
            int count = 0;
            if (OSIErr err = splitter.Place(p, cut, a, b, two, &count)) return err;
            next.insert(next.end(), two, two + count);
        }
        level.swap(next);
    }
    return kOSINoErr;
}

template <class Box>
OSIErr SplitOver(BoxTree* root, BoxedFace<ScalarOf<Box>>* even, BoxedFace<ScalarOf<Box>>* odd,
                 int64_t n) {
    using Scalar = ScalarOf<Box>;
    BoxedFace<Scalar>* at = even;
    OSIParallelFor(n, kParallelRecords, [at](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i)
            ToBounds(FaceBox<Box>(at[i].face), at[i].bound);
    });
    if (n > 0) {
        Scalar bound[6];
        std::copy(at[0].bound, at[0].bound + 6, bound);
        for (int64_t i = 1; i < n; ++i)
            Grow(bound, at[i].bound);
        NodeBox<Box>(root) = FromBounds<Box>(bound);
    }
    // Subtrees small enough to share out are split after the top, each on its own.
    const int threads = OSIParallelThreads();
    const int64_t cutoff = threads > 1 ? std::max<int64_t>(4096, n / (8 * int64_t(threads))) : n;
    Splitter<Box> splitter(root->mode, even, odd, cutoff);
    std::vector<Pending<Box>> later;
    const Pending<Box> top = {root, 0, n, 0, false, NodeBox<Box>(root)};
    OSIErr err = threads > 1 ? SplitTop(splitter, top, &later) : splitter.Split(top, nullptr);
    if (err || later.empty()) return err;
    std::vector<OSIErr> errs(later.size(), kOSINoErr);
    const Pending<Box>* jobs = later.data();
    OSIErr* results = errs.data();
    OSIParallelFor(int64_t(later.size()), 1, [&splitter, jobs, results](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i)
            results[i] = splitter.Split(jobs[i], nullptr);
    });
    for (OSIErr e : errs) {
        if (e) return e;
    }
    return kOSINoErr;
}

// The faces of the list in list order into the table; false when memory runs out.
template <class Box> OSIErr SplitWithTable(BoxTree* root, int32_t* count, bool* done) {
    size_t n = 0;
    for (const MeshFace* f = root->faces; f; f = f->next) {
        PrefetchAhead(f);
        ++n;
    }
    OSIBulkArray<BoxedFace<ScalarOf<Box>>> even(n), odd(n);
    if (even.Failed() || odd.Failed()) return kOSINoErr;
    size_t i = 0;
    for (MeshFace* f = root->faces; f; f = f->next) {
        PrefetchAhead(f);
        even[i++].face = f;
    }
    *done = true;
    root->faceCount = *count = int32_t(n);
    try {
        return SplitOver<Box>(root, even.Data(), odd.Data(), int64_t(n));
    } catch (const std::bad_alloc&) { // the lists of nodes still to split
        return kOSIErrMemory;
    }
}
} // namespace

OSIErr BoxTree::SplitFromList(int32_t* count) {
    int32_t n = 0;
    if (!count) count = &n;
    bool done = false;
    const OSIErr err = IsDouble() ? SplitWithTable<OSIDoubleBox3>(this, count, &done)
                                  : SplitWithTable<OSIBox3>(this, count, &done);
    if (done) return err;
    n = 0;
    for (MeshFace* f = faces; f; f = f->next) {
        PrefetchAhead(f);
        f->chain = f->next;
        ++n;
    }
    faceCount = *count = n;
    ComputeBounds();
    if (OSIErr e = Split(0)) return e;
    CollapseSingleChildNodes(this);
    return kOSINoErr;
}

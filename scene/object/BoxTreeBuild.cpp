// The face tree's build from an object's face list, over a table of the faces' boxes: each face
// box is worked out once instead of at every level, the faces of a node sit side by side in the
// table (two tables, read at one depth and written at the next), and the subtrees of a large
// tree are split on several threads. The nodes, their boxes and their chains are those Split and
// CollapseSingleChildNodes give: a child's chain is its faces in the reverse of the parent's chain
// order (Distribute prepends), its box grows over them in that order, and a node whose faces all
// go to one side takes that side's box and splits again one level down.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/types/OSIBulk.h"
#include "platform/types/OSIParallel.h"
#include "scene/object/BoxTree.h"
#include "scene/object/BoxTreeGrow.h"

namespace {
template <class Box> struct BoxedFace {
    Box box;
    MeshFace* face;
};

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

// Box::IsInside without branches: the split's sides are hard to foresee.
template <class Box> bool Inside(const Box& b, const Box& outer) {
    return !((b.min.x < outer.min.x) | (b.min.y < outer.min.y) | (b.min.z < outer.min.z) |
             (b.max.x > outer.max.x) | (b.max.y > outer.max.y) | (b.max.z > outer.max.z));
}

// The walk of a partition: n faces from `at` on, `step` apart, each to out[*low] (growing
// *low and *first) when inside `lower`, else to out[*high - 1] (lowering *high, growing
// *second).
template <class Box>
void Sort(const BoxedFace<Box>* at, int64_t step, int64_t n, const Box& lower, BoxedFace<Box>* out,
          int64_t* low, int64_t* high, Box* first, Box* second) {
    Box a = *first, b = *second;
    int64_t l = *low, h = *high;
    for (int64_t k = 0; k < n; ++k, at += step) {
        const BoxedFace<Box>& f = *at;
        const bool inside = Inside(f.box, lower);
        out[l] = f;
        out[h - 1] = f;
        l += inside;
        h -= !inside;
        Box& grown = inside ? a : b;
        BoxTreeGrow(grown, f.box);
    }
    *first = a;
    *second = b;
    *low = l;
    *high = h;
}

// The same for float boxes, four lanes at a time: a face's 32 bytes are two rows, (min x, min y,
// min z, max x) and (max y, max z, pointer). Each lane's test and bound is the scalar one's.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
static_assert(sizeof(BoxedFace<OSIBox3>) == 32);

template <>
void Sort<OSIBox3>(const BoxedFace<OSIBox3>* at, int64_t step, int64_t n, const OSIBox3& lower,
                   BoxedFace<OSIBox3>* out, int64_t* low, int64_t* high, OSIBox3* first,
                   OSIBox3* second) {
    const float inf = HUGE_VALF;
    const Float4 below = {lower.min.x, lower.min.y, lower.min.z, -inf};
    const Float4 above0 = {inf, inf, inf, lower.max.x};
    const Float4 above1 = {lower.max.y, lower.max.z, inf, inf};
    const Int4 lowers = {-1, -1, -1, 0}; // row 0: lanes holding a minimum
    Float4 a0 = {first->min.x, first->min.y, first->min.z, first->max.x};
    Float4 a1 = {first->max.y, first->max.z, 0.0f, 0.0f};
    Float4 b0 = {second->min.x, second->min.y, second->min.z, second->max.x};
    Float4 b1 = {second->max.y, second->max.z, 0.0f, 0.0f};
    int64_t l = *low, h = *high;
    const char* from = reinterpret_cast<const char*>(at);
    const int64_t stride = step * int64_t(sizeof(BoxedFace<OSIBox3>));
    char* to = reinterpret_cast<char*>(out);
    for (int64_t k = 0; k < n; ++k, from += stride) {
        Float4 v0, v1;
        __builtin_memcpy(&v0, from, 16);
        __builtin_memcpy(&v1, from + 16, 16);
        const Int4 outside = (v0 < below) | (v0 > above0) | (v1 > above1);
        const bool inside = __builtin_ia32_movmskps(Float4(outside)) == 0;
        __builtin_memcpy(to + 32 * l, from, 32);
        __builtin_memcpy(to + 32 * (h - 1), from, 32);
        l += inside;
        h -= !inside;
        const Int4 sideA = Int4{} - int32_t(inside);
        const Int4 takeA0 = ((v0 < a0) & lowers) | ((v0 > a0) & ~lowers);
        const Int4 takeB0 = ((v0 < b0) & lowers) | ((v0 > b0) & ~lowers);
        a0 = (takeA0 & sideA) ? v0 : a0;
        b0 = (takeB0 & ~sideA) ? v0 : b0;
        a1 = ((v1 > a1) & sideA) ? v1 : a1;
        b1 = ((v1 > b1) & ~sideA) ? v1 : b1;
    }
    first->min = {a0[0], a0[1], a0[2]};
    first->max = {a0[3], a1[0], a1[1]};
    second->min = {b0[0], b0[1], b0[2]};
    second->max = {b0[3], b1[0], b1[1]};
    *low = l;
    *high = h;
}

// A node still to split: its faces at [begin, end) of the table of its depth's parity, in chain
// order, or in the reverse of it when `reversed`.
struct Pending {
    BoxTree* node;
    int64_t begin, end;
    int32_t depth;
    bool reversed;
};

template <class Box> class Splitter {
public:
    Splitter(int32_t mode, BoxedFace<Box>* even, BoxedFace<Box>* odd, int64_t cutoff)
        : mode_(mode), table_{even, odd}, cutoff_(cutoff) {}

    // Splits below the node; a node of no more than the cutoff's faces goes to *later instead
    // when a list is given.
    OSIErr Split(Pending p, std::vector<Pending>* later) {
        for (;;) {
            BoxTree* node = p.node;
            const int64_t n = p.end - p.begin;
            if (n < kBoxTreeLeafFaces || p.depth >= kBoxTreeMaxDepth) {
                Leaf(p);
                return kOSINoErr;
            }
            if (later && n <= cutoff_) {
                later->push_back(p);
                return kOSINoErr;
            }
            int64_t cut = 0;
            Box first{}, second{};
            Partition(p, &cut, &first, &second);
            node->faces = nullptr;
            node->faceCount = 0;
            if (cut == p.begin || cut == p.end) {
                // One child, which the collapse puts in the node's place.
                NodeBox<Box>(node) = cut == p.end ? first : second;
                node->faceCount = int32_t(n);
                p = {node, p.begin, p.end, p.depth + 1, cut == p.begin};
                continue;
            }
            if (OSIErr err = Child(&node->first, first, cut - p.begin)) return err;
            if (OSIErr err = Child(&node->second, second, p.end - cut)) return err;
            if (OSIErr err = Split({node->first, p.begin, cut, p.depth + 1, false}, later))
                return err;
            return Split({node->second, cut, p.end, p.depth + 1, true}, later);
        }
    }

private:
    // Sorts the node's faces into the next table: those inside the lower half at [begin, *cut)
    // in the first child's chain order, the others from *cut on in the reverse of the second's,
    // and grows each child's box over its faces in chain order. Both orders come from one walk
    // over the parent's chain backwards.
    void Partition(const Pending& p, int64_t* cut, Box* first, Box* second) const {
        const int axis = p.depth % 3;
        Box lower = NodeBox<Box>(p.node);
        using Scalar = decltype(lower.min.x);
        Scalar* lo = &lower.min.x;
        Scalar* hi = &lower.max.x;
        hi[axis] = (lo[axis] + hi[axis]) * Scalar(0.5);
        const BoxedFace<Box>* in = table_[p.depth & 1];
        BoxedFace<Box>* out = table_[(p.depth + 1) & 1];
        // Walk order: backwards through the chain.
        const int64_t step = p.reversed ? 1 : -1;
        const int64_t from = p.reversed ? p.begin : p.end - 1;
        const int64_t n = p.end - p.begin;
        // Each box starts as its first face's; growing over that face again changes nothing.
        bool seen[2] = {false, false};
        for (int64_t k = 0, i = from; k < n && !(seen[0] && seen[1]); ++k, i += step) {
            const int side = Inside(in[i].box, lower) ? 0 : 1;
            if (!seen[side]) (side == 0 ? *first : *second) = in[i].box;
            seen[side] = true;
        }
        int64_t low = p.begin, high = p.end;
        Sort(in + from, step, n, lower, out, &low, &high, first, second);
        *cut = low;
    }

    // Links a leaf's chain through its faces.
    void Leaf(const Pending& p) const {
        BoxedFace<Box>* in = table_[p.depth & 1];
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

    OSIErr Child(BoxTree** slot, const Box& box, int64_t count) const {
        BoxTree* c = BoxTree::Create(nullptr, mode_);
        if (!c) return kOSIErrMemory;
        *slot = c;
        c->faceCount = int32_t(count);
        NodeBox<Box>(c) = box;
        return kOSINoErr;
    }

    int32_t mode_;
    BoxedFace<Box>* table_[2];
    int64_t cutoff_;
};

template <class Box>
OSIErr SplitOver(BoxTree* root, BoxedFace<Box>* even, BoxedFace<Box>* odd, int64_t n) {
    BoxedFace<Box>* at = even;
    OSIParallelFor(n, kParallelRecords, [at](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i)
            at[i].box = FaceBox<Box>(at[i].face);
    });
    if (n > 0) {
        Box box = at[0].box;
        for (int64_t i = 1; i < n; ++i)
            BoxTreeGrow(box, at[i].box);
        NodeBox<Box>(root) = box;
    }
    // Subtrees small enough to share out are split after the top, each on its own.
    const int threads = OSIParallelThreads();
    const int64_t cutoff = threads > 1 ? std::max<int64_t>(4096, n / (8 * int64_t(threads))) : n;
    Splitter<Box> splitter(root->mode, even, odd, cutoff);
    std::vector<Pending> later;
    OSIErr err = splitter.Split({root, 0, n, 0, false}, threads > 1 ? &later : nullptr);
    if (err || later.empty()) return err;
    std::vector<OSIErr> errs(later.size(), kOSINoErr);
    const Pending* jobs = later.data();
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
template <class Box> OSIErr SplitWithTable(BoxTree* root, bool* done) {
    size_t n = 0;
    for (const MeshFace* f = root->faces; f; f = f->next) {
        PrefetchAhead(f);
        ++n;
    }
    OSIBulkArray<BoxedFace<Box>> even(n), odd(n);
    if (even.Failed() || odd.Failed()) return kOSINoErr;
    size_t i = 0;
    for (MeshFace* f = root->faces; f; f = f->next) {
        PrefetchAhead(f);
        even[i++].face = f;
    }
    *done = true;
    root->faceCount = int32_t(n);
    return SplitOver<Box>(root, even.Data(), odd.Data(), int64_t(n));
}
} // namespace

OSIErr BoxTree::SplitFromList() {
    bool done = false;
    const OSIErr err = IsDouble() ? SplitWithTable<OSIDoubleBox3>(this, &done)
                                  : SplitWithTable<OSIBox3>(this, &done);
    if (done) return err;
    int32_t count = 0;
    for (MeshFace* f = faces; f; f = f->next) {
        PrefetchAhead(f);
        f->chain = f->next;
        ++count;
    }
    faceCount = count;
    ComputeBounds();
    if (OSIErr e = Split(0)) return e;
    CollapseSingleChildNodes(this);
    return kOSINoErr;
}

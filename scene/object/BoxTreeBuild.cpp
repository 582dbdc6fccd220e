// The face tree's split from the root, over a table of the faces' boxes: each face box is worked
// out once instead of at every level, the faces of a node sit side by side in the table (two
// tables, read at one depth and written at the next), and the subtrees of a large tree are split
// on several threads. The nodes, their boxes and their chains are those Split gives: a child's
// chain is its faces in the reverse of the parent's chain order (Distribute prepends), and its
// box grows over them in that order.
#include <algorithm>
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

// A node still to split: its faces at [begin, end) of the table of its depth's parity.
struct Pending {
    BoxTree* node;
    int64_t begin, end;
    int32_t depth;
};

template <class Box> class Splitter {
public:
    Splitter(int32_t mode, BoxedFace<Box>* even, BoxedFace<Box>* odd, int64_t cutoff)
        : mode_(mode), table_{even, odd}, cutoff_(cutoff) {}

    // Splits below the node; a node of no more than the cutoff's faces goes to *later instead
    // when a list is given.
    OSIErr Split(const Pending& p, std::vector<Pending>* later) {
        BoxTree* node = p.node;
        const int64_t n = p.end - p.begin;
        BoxedFace<Box>* in = table_[p.depth & 1];
        if (n < kBoxTreeLeafFaces || p.depth >= kBoxTreeMaxDepth) {
            for (int64_t i = p.begin; i < p.end; ++i)
                in[i].face->chain = i + 1 < p.end ? in[i + 1].face : nullptr;
            node->faces = n > 0 ? in[p.begin].face : nullptr;
            return kOSINoErr;
        }
        if (later && n <= cutoff_) {
            later->push_back(p);
            return kOSINoErr;
        }
        const int axis = p.depth % 3;
        Box lower = NodeBox<Box>(node);
        using Scalar = decltype(lower.min.x);
        Scalar* lo = &lower.min.x;
        Scalar* hi = &lower.max.x;
        hi[axis] = (lo[axis] + hi[axis]) * Scalar(0.5);
        int64_t inside = 0;
        for (int64_t i = p.begin; i < p.end; ++i)
            inside += in[i].box.IsInside(lower);
        // Walking the parent's chain backwards and appending gives each child its chain order.
        BoxedFace<Box>* out = table_[(p.depth + 1) & 1];
        int64_t a = p.begin, b = p.begin + inside;
        for (int64_t i = p.end; i-- > p.begin;) {
            if (in[i].box.IsInside(lower))
                out[a++] = in[i];
            else
                out[b++] = in[i];
        }
        node->faces = nullptr;
        node->faceCount = 0;
        const int64_t cut = p.begin + inside;
        if (cut > p.begin) {
            if (OSIErr err = Child(&node->first, out, p.begin, cut)) return err;
        }
        if (cut < p.end) {
            if (OSIErr err = Child(&node->second, out, cut, p.end)) return err;
        }
        if (node->first) {
            if (OSIErr err = Split({node->first, p.begin, cut, p.depth + 1}, later)) return err;
        }
        if (node->second) {
            if (OSIErr err = Split({node->second, cut, p.end, p.depth + 1}, later)) return err;
        }
        return kOSINoErr;
    }

private:
    OSIErr Child(BoxTree** slot, const BoxedFace<Box>* faces, int64_t begin, int64_t end) {
        BoxTree* c = BoxTree::Create(faces[begin].face, mode_);
        if (!c) return kOSIErrMemory;
        *slot = c;
        c->faceCount = int32_t(end - begin);
        Box box = faces[begin].box;
        for (int64_t i = begin + 1; i < end; ++i)
            BoxTreeGrow(box, faces[i].box);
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
    OSIErr err = splitter.Split({root, 0, n, 0}, threads > 1 ? &later : nullptr);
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

template <class Box> OSIErr SplitWithTable(BoxTree* root, bool* done) {
    const size_t n = size_t(root->faceCount);
    OSIBulkArray<BoxedFace<Box>> even(n), odd(n);
    if (even.Failed() || odd.Failed()) return kOSINoErr;
    size_t i = 0;
    for (MeshFace* f = root->faces; f && i < n; f = f->chain)
        even[i++].face = f;
    if (i != n) return kOSINoErr; // a count that is not the chain's: the plain way
    *done = true;
    return SplitOver<Box>(root, even.Data(), odd.Data(), int64_t(n));
}
} // namespace

OSIErr BoxTree::SplitFromRoot() {
    bool done = false;
    const OSIErr err = IsDouble() ? SplitWithTable<OSIDoubleBox3>(this, &done)
                                  : SplitWithTable<OSIBox3>(this, &done);
    if (done) return err;
    ComputeBounds();
    return Split(0);
}

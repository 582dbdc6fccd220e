// Laying a finished face tree out as a flat array of four-way nodes with its leaves' faces in
// runs and their corners in rows.
#include "scene/object/BoxTreeFlat.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/types/OSIParallel.h"

#include "scene/object/BoxTree.h"

namespace {
// The walks widen boxes by this much so that rounding never drops a face lying on a box's surface.
double Margin(double lo, double hi) {
    return 1e-6 * (std::fabs(lo) + std::fabs(hi)) + 1e-9;
}

float Down(double x) {
    const float f = float(x);
    return double(f) > x ? std::nextafter(f, -HUGE_VALF) : f;
}

float Up(double x) {
    const float f = float(x);
    return double(f) < x ? std::nextafter(f, HUGE_VALF) : f;
}

void Widen(const double lo[3], const double hi[3], float out[6]) {
    for (int a = 0; a < 3; ++a) {
        const double m = Margin(lo[a], hi[a]);
        out[a] = Down(lo[a] - m);
        out[3 + a] = Up(hi[a] + m);
    }
}

void BoundsOf(const BoxTree* n, double lo[3], double hi[3]) {
    if (n->IsDouble()) {
        const OSIDoubleBox3& b = n->doubleBox;
        lo[0] = b.min.x, lo[1] = b.min.y, lo[2] = b.min.z;
        hi[0] = b.max.x, hi[1] = b.max.y, hi[2] = b.max.z;
    } else {
        const OSIBox3& b = n->box;
        lo[0] = b.min.x, lo[1] = b.min.y, lo[2] = b.min.z;
        hi[0] = b.max.x, hi[1] = b.max.y, hi[2] = b.max.z;
    }
}

// The surface measure the four-way nodes use to choose which slot to open: half the area.
double HalfArea(const BoxTree* n) {
    double lo[3], hi[3];
    BoundsOf(n, lo, hi);
    const double x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
    return x * y + y * z + z * x;
}

// A lone child (none remain after the collapse) stands in for its parent; its box lies within.
const BoxTree* Skip(const BoxTree* n) {
    while (!n->first != !n->second)
        n = n->first ? n->first : n->second;
    return n;
}

// The binary nodes an inner node's slots hold: its two children, then, while a slot is free,
// the largest inner one replaced by its own two children in its place, so the slots keep the
// binary tree's depth-first order. Returns the slots used.
int Slots(const BoxTree* n, const BoxTree* slot[kFlatBoxSlots]) {
    slot[0] = n->first;
    slot[1] = n->second;
    int used = 2;
    while (used < kFlatBoxSlots) {
        int open = -1;
        double largest = -1.0;
        for (int i = 0; i < used; ++i) {
            if (!slot[i]->first || !slot[i]->second) continue;
            const double a = HalfArea(slot[i]);
            if (a > largest) largest = a, open = i;
        }
        if (open < 0) break;
        const BoxTree* opened = slot[open];
        for (int i = used; i > open + 1; --i)
            slot[i] = slot[i - 1];
        slot[open] = opened->first;
        slot[open + 1] = opened->second;
        ++used;
    }
    return used;
}

void EmptySlots(FlatBoxNode* node) {
    const float empty[6] = {HUGE_VALF, HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (int i = 0; i < kFlatBoxSlots; ++i)
        node->SetBox(i, empty);
}

// Where the next inner node and the next face of a layout go.
struct Cursor {
    size_t node = 0, face = 0;
};

// What laying out the tree below a node adds: inner nodes and faces, the leaves' faces as their
// faceCount says when `counted`, else walked.
void Count(const BoxTree* n, bool counted, Cursor* size) {
    n = Skip(n);
    if (!n->first) {
        if (counted) {
            size->face += size_t(n->faceCount);
            return;
        }
        for (const MeshFace* f = n->faces; f; f = f->chain)
            ++size->face;
        return;
    }
    const BoxTree* slot[kFlatBoxSlots];
    const int used = Slots(n, slot);
    ++size->node;
    for (int i = 0; i < used; ++i)
        Count(slot[i], counted, size);
}

// Lays out the tree below a node from the cursor on, into arrays already sized. Children are
// laid out after their parent and in slot order, so the face runs follow the depth-first order.
class Layer {
public:
    explicit Layer(FlatBoxTree* tree) : tree_(tree) {}

    FlatBoxRef Lay(const BoxTree* n, float box[6], Cursor* at) const {
        n = Skip(n);
        double lo[3], hi[3];
        BoundsOf(n, lo, hi);
        Widen(lo, hi, box);
        FlatBoxRef ref;
        if (!n->first) {
            LayLeaf(n, &ref, at);
            return ref;
        }
        const BoxTree* slot[kFlatBoxSlots];
        const int used = Slots(n, slot);
        ref.index = uint32_t(at->node++);
        ref.count = FlatBoxRef::kInner;
        FlatBoxNode made{};
        EmptySlots(&made);
        for (int i = 0; i < used; ++i) {
            float childBox[6];
            made.child[i] = Lay(slot[i], childBox, at);
            made.SetBox(i, childBox);
        }
        tree_->nodes[ref.index] = made;
        return ref;
    }

private:
    void LayLeaf(const BoxTree* n, FlatBoxRef* ref, Cursor* at) const {
        ref->index = uint32_t(at->face);
        MeshFace** faces = tree_->faces.data();
        for (MeshFace* f = n->faces; f; f = f->chain)
            faces[at->face++] = f;
        ref->count = uint32_t(at->face - ref->index);
        if (tree_->isDouble) return;
        const size_t count = ref->count;
        float* rows = tree_->corners.data() + 9 * size_t(ref->index);
        for (size_t i = 0; i < count; ++i) {
            const MeshFace* f = faces[ref->index + i];
            for (int k = 0; k < 3; ++k) {
                const OSIVector3& p = f->corner[k].vertex->position;
                rows[(3 * k) * count + i] = p.x;
                rows[(3 * k + 1) * count + i] = p.y;
                rows[(3 * k + 2) * count + i] = p.z;
            }
        }
    }

    FlatBoxTree* tree_;
};

// Large trees are laid out in pieces on several threads: the inner nodes of the first levels
// on the calling thread, then every subtree below them on its own, each at the place of the
// arrays the depth-first order gives it once all the pieces are counted.
constexpr int kTopLevels = 3;
constexpr size_t kSerialFaces = 32768; // fewer faces than this are laid out on one thread

struct Piece {
    const BoxTree* node;
    Cursor size, at;
    FlatBoxRef ref;
};

struct TopNode {
    FlatBoxNode made;
    int used = 0;
    int32_t child[kFlatBoxSlots] = {}; // a top node's number, or ~piece number
    uint32_t index = 0;
};

class Top {
public:
    // The number of the top node laid out for n, or ~number of the piece it becomes.
    int32_t Lay(const BoxTree* n, int level, float box[6]) {
        n = Skip(n);
        double lo[3], hi[3];
        BoundsOf(n, lo, hi);
        Widen(lo, hi, box);
        if (!n->first || level == 0) {
            const int32_t piece = ~int32_t(pieces.size());
            pieces.push_back({n, {}, {}, {}});
            order.push_back(piece);
            return piece;
        }
        const BoxTree* slot[kFlatBoxSlots];
        TopNode made;
        made.used = Slots(n, slot);
        EmptySlots(&made.made);
        const int32_t number = int32_t(nodes.size());
        nodes.emplace_back();
        order.push_back(number);
        for (int i = 0; i < made.used; ++i) {
            float childBox[6];
            made.child[i] = Lay(slot[i], level - 1, childBox);
            made.made.SetBox(i, childBox);
        }
        nodes[size_t(number)] = made;
        return number;
    }

    std::vector<TopNode> nodes;
    std::vector<Piece> pieces;
    std::vector<int32_t> order; // top nodes and pieces in depth-first order
};
} // namespace

FlatBoxTree::FlatBoxTree(const BoxTree* top, int64_t faceCount) : isDouble(top->IsDouble()) {
    const bool threads = OSIParallelThreads() > 1;
    Top tops;
    const int32_t rootItem = tops.Lay(top, threads ? kTopLevels : 0, rootBox);
    Piece* pieces = tops.pieces.data();
    const int64_t pieceCount = int64_t(tops.pieces.size());

    // Counted on this thread while the tree looks small (or is, when its count is known), the
    // rest on several.
    const bool known = faceCount >= 0;
    const size_t serial = !known || size_t(faceCount) < kSerialFaces ? kSerialFaces : 0;
    int64_t counted = 0;
    size_t faceSum = 0;
    for (; counted < pieceCount && faceSum < serial; ++counted) {
        Count(pieces[counted].node, known, &pieces[counted].size);
        faceSum += pieces[counted].size.face;
    }
    OSIParallelFor(pieceCount - counted, 1, [pieces, counted, known](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i)
            Count(pieces[counted + i].node, known, &pieces[counted + i].size);
    });

    Cursor end;
    for (const int32_t item : tops.order) {
        if (item >= 0) {
            tops.nodes[size_t(item)].index = uint32_t(end.node++);
            continue;
        }
        Piece& p = pieces[~item];
        p.at = end;
        end.node += p.size.node;
        end.face += p.size.face;
    }
    nodes.resize(end.node);
    faces.resize(end.face);
    if (!isDouble) {
        corners.resize(9 * end.face + 3); // room for a four-float read
        std::fill(corners.end() - 3, corners.end(), 0.0f);
    }

    const Layer layer(this);
    auto layPieces = [pieces, &layer](int64_t b, int64_t e) {
        for (int64_t i = b; i < e; ++i) {
            Cursor at = pieces[i].at;
            float box[6];
            pieces[i].ref = layer.Lay(pieces[i].node, box, &at);
        }
    };
    if (end.face < kSerialFaces)
        layPieces(0, pieceCount);
    else
        OSIParallelFor(pieceCount, 1, [&layPieces](int64_t b, int64_t e) { layPieces(b, e); });

    auto refOf = [&tops](int32_t item) {
        if (item < 0) return tops.pieces[size_t(~item)].ref;
        FlatBoxRef ref;
        ref.index = tops.nodes[size_t(item)].index;
        ref.count = FlatBoxRef::kInner;
        return ref;
    };
    for (TopNode& t : tops.nodes) {
        for (int i = 0; i < t.used; ++i)
            t.made.child[i] = refOf(t.child[i]);
        nodes[t.index] = t.made;
    }
    root = refOf(rootItem);
}

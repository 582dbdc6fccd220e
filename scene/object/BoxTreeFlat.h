// FlatBoxTree: a finished face tree laid out for fast walks. Inner nodes are four-way: each holds
// the boxes of up to four nodes of the binary tree (its children, or grandchildren in place of
// the larger children), widened and rounded outward to floats, so float slab and overlap tests
// never drop a face the tree holds. Nodes sit in one array in depth-first order and the slots of
// a node keep the binary tree's order (first child's side before second's). Each leaf's faces sit
// in one run of the face array, in chain order, with their corner coordinates copied beside them
// (float mode only) in the leaf's own coordinate rows. Walking the runs in array order visits the
// faces in the order a depth-first walk of the binary tree does.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSIBulk.h"
#include "platform/types/OSIVector.h"
#include "scene/object/MeshRecords.h"

class BoxTree;

// A child of an inner node, or the root: an inner node's index, or a leaf's run of faces. An
// unused slot is an empty run.
struct FlatBoxRef {
    static constexpr uint32_t kInner = 0xFFFFFFFFu;
    uint32_t index = 0; // inner: node index; leaf: first face of the run
    uint32_t count = 0; // leaf: faces in the run (0 for an unused slot); else kInner
    bool IsInner() const { return count == kInner; }
};

constexpr int kFlatBoxSlots = 4;

// Up to four children in two cache lines. The bounds sit by side (min, max), axis and slot, so
// one plane of all slots is one row: bound[(side x 3 + axis) x 4 + slot]. An unused slot's box
// is empty (min +infinity, max -infinity): no ray or box meets it.
struct alignas(64) FlatBoxNode {
    float bound[6 * kFlatBoxSlots];
    FlatBoxRef child[kFlatBoxSlots];

    // Box as min x, y, z then max x, y, z.
    void SetBox(int c, const float box[6]) {
        for (int k = 0; k < 6; ++k)
            bound[kFlatBoxSlots * k + c] = box[k];
    }
    void GetBox(int c, float box[6]) const {
        for (int k = 0; k < 6; ++k)
            box[k] = bound[kFlatBoxSlots * k + c];
    }
};
static_assert(sizeof(FlatBoxNode) == 128);

class FlatBoxTree {
public:
    // Lays out the tree below root (a leaf or a node with two children everywhere, as
    // CollapseSingleChildNodes leaves it). Throws std::bad_alloc when memory runs out. `faces`
    // as for BoxTree::Flatten.
    explicit FlatBoxTree(const BoxTree* root, int64_t faces = -1);

    // The coordinate rows of a leaf's corners: row 3 x corner + axis holds that coordinate of
    // every face of the run, so row r of face index + i sits at Rows(leaf)[r x count + i]. The
    // array runs on three floats past the last row, so four floats may be read from any face.
    const float* Rows(FlatBoxRef leaf) const { return corners.data() + 9 * size_t(leaf.index); }
    OSIVector3 Corner(FlatBoxRef leaf, uint32_t i, int k) const {
        const float* r = Rows(leaf) + 3 * k * leaf.count + i;
        return {r[0], r[leaf.count], r[2 * leaf.count]};
    }

    bool isDouble;
    float rootBox[6];
    FlatBoxRef root;
    std::vector<FlatBoxNode, OSIBulkAllocator<FlatBoxNode>> nodes;
    std::vector<MeshFace*, OSIBulkAllocator<MeshFace*>> faces;
    std::vector<float, OSIBulkAllocator<float>>
        corners; // 9 per face, by leaf rows; float mode only

private:
    FlatBoxRef Lay(const BoxTree* n, float box[6]);
    void LayLeaf(const BoxTree* n, FlatBoxRef* ref);
};

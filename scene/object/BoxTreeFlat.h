// FlatBoxTree: a finished face tree laid out for fast walks. Inner nodes sit in one array in
// depth-first order (first child before second), each holding both children's boxes widened and
// rounded outward to floats, so float slab and overlap tests never drop a face the tree holds.
// Each leaf's faces sit in one run of the face array, in chain order, with their corner positions
// copied beside them (float mode only). Walking the runs in array order visits the faces in the
// order a depth-first walk of the node tree does.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSIVector.h"
#include "scene/object/MeshRecords.h"

class BoxTree;

// A child of an inner node, or the root: an inner node's index, or a leaf's run of faces.
struct FlatBoxRef {
    static constexpr uint32_t kInner = 0xFFFFFFFFu;
    uint32_t index = 0; // inner: node index; leaf: first face of the run
    uint32_t count = 0; // leaf: faces in the run (0 only for a tree without faces); else kInner
    bool IsInner() const { return count == kInner; }
};

// Both children of an inner node in one cache line. The bounds sit by side (min, max), axis and
// child, so one plane of both children is one pair: bound[(side x 3 + axis) x 2 + child].
struct alignas(64) FlatBoxNode {
    float bound[12];
    FlatBoxRef child[2];

    // Box as min x, y, z then max x, y, z.
    void SetBox(int c, const float box[6]) {
        for (int k = 0; k < 6; ++k)
            bound[2 * k + c] = box[k];
    }
    void GetBox(int c, float box[6]) const {
        for (int k = 0; k < 6; ++k)
            box[k] = bound[2 * k + c];
    }
};
static_assert(sizeof(FlatBoxNode) == 64);

struct FlatBoxCorners {
    OSIVector3 p[3];
};

class FlatBoxTree {
public:
    // Lays out the tree below root (a leaf or a node with two children everywhere, as
    // CollapseSingleChildNodes leaves it). Throws std::bad_alloc when memory runs out.
    explicit FlatBoxTree(const BoxTree* root);

    bool isDouble;
    float rootBox[6];
    FlatBoxRef root;
    std::vector<FlatBoxNode> nodes;
    std::vector<MeshFace*> faces;
    std::vector<FlatBoxCorners> corners; // beside faces, float mode only

private:
    FlatBoxRef Lay(const BoxTree* n, float box[6]);
};

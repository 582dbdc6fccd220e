// BoxTree: the bounding-volume tree over an object's triangles, built by halving node boxes on a
// cycling axis (depth mod 3) without sorting. Leaves hold at most 7 faces unless the depth limit
// of 25 is reached. Boxes are floats over the vertex positions (mode 0) or doubles over the
// vertices' double working positions (any other mode).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types/OSIBox.h"
#include "platform/types/OSITypes.h"
#include "scene/object/BoxTreeFlat.h"
#include "scene/object/MeshRecords.h"

constexpr int32_t kBoxTreeLeafFaces = 8; // a node with fewer faces stays a leaf
constexpr int32_t kBoxTreeMaxDepth = 25;
constexpr int32_t kBoxTreeStackSize = 100; // walks push at most one node per level

class BoxTree {
public:
    // A new node over the chain (linked through MeshFace::chain), or null when memory runs out.
    // The face count is the caller's to set.
    static BoxTree* Create(MeshFace* chain, int32_t mode);
    BoxTree(MeshFace* chain, int32_t mode);
    // Deletes both child subtrees; the node itself is the caller's.
    ~BoxTree();
    BoxTree(const BoxTree&) = delete;
    BoxTree& operator=(const BoxTree&) = delete;

    // The union of the chain's face boxes; nothing for an empty chain.
    void ComputeBounds();
    // Splits below this node; 0 or 257.
    [[nodiscard]] OSIErr Split(int32_t depth);
    // For a root whose `faces` heads a list linked through MeshFace::next (chain links are not
    // read): the tree that linking each chain to next, setting faceCount to the count,
    // ComputeBounds, Split(0) and CollapseSingleChildNodes give (same nodes, boxes and chains),
    // built over a table of the face boxes (several threads for large trees); 0 or 257. The
    // count of faces goes to *count when asked for.
    [[nodiscard]] OSIErr SplitFromList(int32_t* count = nullptr);
    // Faces inside the lower half box go to the first child, the rest to the second; 0 or 257.
    [[nodiscard]] OSIErr Distribute(const OSIBox3& lower, const OSIDoubleBox3& lowerDouble);
    // Deletes the tree: a large laid-out one's subtrees on several threads.
    static void Delete(BoxTree* root);
    // Replaces every node that has exactly one child by that child.
    static void CollapseSingleChildNodes(BoxTree* root);

    // Lays the finished tree out for the walks (the root's `flat`); 0 or 257. `faces`, when not
    // -1, is the count of faces the tree holds, each leaf's faceCount being its chain's length
    // (as the builds leave them): the layout then reads no chain twice.
    [[nodiscard]] OSIErr Flatten(int64_t faces = -1);

    bool IsDouble() const { return mode != 0; }

    int32_t mode;
    int32_t faceCount = 0;
    OSIBox3 box{};             // mode 0
    OSIDoubleBox3 doubleBox{}; // other modes
    MeshFace* faces;           // chain of a leaf; null for an inner node
    BoxTree* first = nullptr;
    BoxTree* second = nullptr;
    std::unique_ptr<const FlatBoxTree> flat; // the root's, once the tree is finished
};

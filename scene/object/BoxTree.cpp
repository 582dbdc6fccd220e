// Building the triangle box tree: bounds, the recursive split at the box middle and the collapse
// of single-child nodes.
#include "scene/object/BoxTree.h"

#include <vector>

#include "platform/types/OSICreate.h"
#include "platform/types/OSIParallel.h"
#include "scene/object/BoxTreeGrow.h"

// Builds a binary tree of bounding boxes over a linked chain of faces and takes it down again. A
// node needs its face count and box set before Split, which halves the box, has Distribute relink
// the faces into two child chains, then recurses; Distribute sets each child's count and box for
// that next step. Collapsing comes after splitting, because it removes the one-child nodes that
// splitting can leave. A failed allocation ends the build with an error and leaves the partial
// tree hanging from its root.
BoxTree* BoxTree::Create(MeshFace* chain, int32_t mode) {
    return OSICreate<BoxTree>(chain, mode);
}

BoxTree::BoxTree(MeshFace* chain, int32_t mode) : mode(mode), faces(chain) {}

BoxTree::~BoxTree() {
    delete first;
    first = nullptr;
    delete second;
    second = nullptr;
}

namespace {
constexpr size_t kSharedDeleteFaces = 32768; // smaller trees are deleted on one thread
constexpr int kSharedDeleteLevels = 6;

// Takes the subtrees `levels` below n out of the tree into *parts.
void Detach(BoxTree* n, int levels, std::vector<BoxTree*>* parts) {
    // Leaves above the cut stay attached. Six levels yield at most 2^6 = 64 parts, the capacity
    // Delete reserves, so push_back never has to allocate halfway through detaching.
    for (BoxTree** c : {&n->first, &n->second}) {
        if (!*c) continue;
        if (levels > 1) {
            Detach(*c, levels - 1, parts);
        } else {
            parts->push_back(*c);
            *c = nullptr;
        }
    }
}
} // namespace

void BoxTree::Delete(BoxTree* root) {
    if (root && root->flat && root->flat->faces.size() >= kSharedDeleteFaces &&
        OSIParallelThreads() > 1) {
        std::vector<BoxTree*> parts;
        try {
            parts.reserve(size_t(1) << kSharedDeleteLevels);
        } catch (...) {
            // Nothing has been detached yet, so the whole tree is still reachable from the root.
            delete root;
            return;
        }
        Detach(root, kSharedDeleteLevels, &parts);
        BoxTree** at = parts.data();
        OSIParallelFor(int64_t(parts.size()), 1, [at](int64_t b, int64_t e) {
            for (int64_t i = b; i < e; ++i)
                delete at[i];
        });
    }
    delete root;
}

void BoxTree::ComputeBounds() {
    if (!faces) return;
    if (IsDouble()) {
        doubleBox = faces->GetDoubleBounds();
        for (MeshFace* f = faces->chain; f; f = f->chain)
            BoxTreeGrow(doubleBox, f->GetDoubleBounds());
    } else {
        box = faces->GetBounds();
        for (MeshFace* f = faces->chain; f; f = f->chain)
            BoxTreeGrow(box, f->GetBounds());
    }
}

OSIErr BoxTree::Split(int32_t depth) {
    if (faceCount < kBoxTreeLeafFaces || depth >= kBoxTreeMaxDepth) return kOSINoErr;
    const int axis = depth % 3;
    OSIBox3 lower = box;
    OSIDoubleBox3 lowerDouble = doubleBox;
    if (IsDouble()) {
        // Indexing from min.x relies on x, y and z lying side by side. At depth 4 the axis is 1,
        // so a y range of 2 to 10 becomes 2 to 6.
        double* lo = &lowerDouble.min.x;
        double* hi = &lowerDouble.max.x;
        hi[axis] = (lo[axis] + hi[axis]) * 0.5;
    } else {
        float* lo = &lower.min.x;
        float* hi = &lower.max.x;
        hi[axis] = (lo[axis] + hi[axis]) * 0.5f;
    }
    if (OSIErr err = Distribute(lower, lowerDouble)) return err;
    if (first) {
        if (OSIErr err = first->Split(depth + 1)) return err;
    }
    if (second) {
        if (OSIErr err = second->Split(depth + 1)) return err;
    }
    return kOSINoErr;
}

OSIErr BoxTree::Distribute(const OSIBox3& lower, const OSIDoubleBox3& lowerDouble) {
    if (!faces) return kOSINoErr;
    MeshFace* a = nullptr;
    MeshFace* b = nullptr;
    int32_t countA = 0, countB = 0;
    for (MeshFace* f = faces; f;) {
        // The link is read first because prepending overwrites it; prepending also reverses the
        // order, so A, B, C comes out as C, B, A.
        MeshFace* next = f->chain;
        // A face straddling the middle counts as outside: with a lower half of 2 to 6, one
        // spanning 5 to 7 goes to the second child.
        const bool inside = IsDouble() ? f->GetDoubleBounds().IsInside(lowerDouble)
                                       : f->GetBounds().IsInside(lower);
        if (inside) {
            f->chain = a;
            a = f;
            ++countA;
        } else {
            f->chain = b;
            b = f;
            ++countB;
        }
        f = next;
    }
    // The tree never owns faces, so a child that cannot be made loses nothing but the tree.
    faces = nullptr;
    faceCount = 0;
    if (a) {
        first = Create(a, mode);
        if (!first) return kOSIErrMemory;
        first->faceCount = countA;
        first->ComputeBounds();
    }
    if (b) {
        second = Create(b, mode);
        if (!second) return kOSIErrMemory;
        second->faceCount = countB;
        second->ComputeBounds();
    }
    return kOSINoErr;
}

OSIErr BoxTree::Flatten(int64_t faces) {
    // The parameter hides the member of the same name here, so this passes the count, not the
    // chain.
    flat.reset(OSICreate<const FlatBoxTree>(this, faces));
    return flat ? kOSINoErr : kOSIErrMemory;
}

void BoxTree::CollapseSingleChildNodes(BoxTree* root) {
    // Per call: trees are built on the user-interface thread and on render threads.
    BoxTree* stack[kBoxTreeStackSize];
    int top = 0;
    BoxTree* node = root;
    while (node) {
        if (node->first && node->second) {
            if (top < kBoxTreeStackSize) stack[top++] = node->second;
            node = node->first;
        } else if (!node->first && !node->second) {
            node = top > 0 ? stack[--top] : nullptr;
        } else {
            // The child's contents move up into the node, so pointers to the node, the root
            // included, stay valid. The node is then examined again, which collapses a run of
            // single children.
            BoxTree* c = node->first ? node->first : node->second;
            node->mode = c->mode;
            node->faceCount = c->faceCount;
            node->box = c->box;
            node->doubleBox = c->doubleBox;
            node->faces = c->faces;
            node->first = c->first;
            node->second = c->second;
            // The node now owns these subtrees; left linked, the child's destructor would delete
            // them.
            c->first = nullptr;
            c->second = nullptr;
            delete c;
        }
    }
}

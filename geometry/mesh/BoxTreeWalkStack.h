// What the face tree's walks share: the per-call stack of pending work and the flat layout a
// walk reads (the tree's own, or one laid out for the call for a tree built by hand).
#pragma once
#include <new>
#include <optional>

#include "scene/object/BoxTree.h"

namespace boxtreewalk {

// A walk's pending work: a node or a leaf run, and for ray walks the t where the ray enters it.
struct Pending {
    uint32_t index, count; // a FlatBoxRef, kept trivial so the stack needs no initialisation
    float t;
};

// Each walk pushes at most three entries per node on its path, and a path passes at most one node
// per level of the binary tree: the depth limit keeps that below the stack size, and a full
// stack is refused rather than overrun.
class PendingStack {
public:
    bool Push(FlatBoxRef ref, float t) {
        if (top_ == kBoxTreeStackSize) return false;
        items_[top_++] = {ref.index, ref.count, t};
        return true;
    }
    bool Pop(Pending* out) {
        if (top_ == 0) return false;
        *out = items_[--top_];
        return true;
    }

private:
    Pending items_[kBoxTreeStackSize]; // written before read: no initialisation per walk
    int top_ = 0;
};

class FlatOf {
public:
    explicit FlatOf(const BoxTree* root) {
        if (root->flat) {
            flat_ = root->flat.get();
            return;
        }
        try {
            flat_ = &local_.emplace(root);
        } catch (const std::bad_alloc&) {
        }
    }
    const FlatBoxTree* get() const { return flat_; }

private:
    std::optional<FlatBoxTree> local_;
    const FlatBoxTree* flat_ = nullptr;
};

} // namespace boxtreewalk

// The pick of the camera views over the flat scene list through trees: one over the world boxes of
// the objects that pick by their faces, leading to a tree of each one's faces in world space. Its
// answers are those of asking every object for its PickDistance in list order; objects that pick
// another way (cameras, lights, volumes) are still asked. The trees live from pick to pick. At
// every pick an object's own is made anew when its world matrix or the head of its vertex or face
// list changed; at the first pick after RecheckScene, which a view calls at each press (between
// presses anything may have been edited), every vertex and face is compared with the tree's.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/types/OSIRay.h"
#include "scene/object/BoxHierarchy.h"

class Object;

class ScenePickTree {
public:
    static ScenePickTree& Shared();
    ScenePickTree();
    ~ScenePickTree();
    ScenePickTree(const ScenePickTree&) = delete;
    ScenePickTree& operator=(const ScenePickTree&) = delete;

    // Over the flat list as it stands (the caller builds it): of the objects that `eligible`
    // accepts and whose PickDistance answers hit bits, the one whose distance is above 0 and
    // below `farthest` and the least, the first in the list of equally near ones; its hit bits
    // go to *hitBits (0 and null when there is none).
    Object* Nearest(const OSIRay& ray, float farthest,
                    const std::function<bool(const Object*)>& eligible, int32_t* hitBits);
    // The vertices and faces of every object are compared with the trees at the next pick.
    void RecheckScene() { recheck_ = true; }
    // Lets every tree go (the scene is being deleted).
    void Clear();

    // Tests: the objects whose face trees were made so far.
    uint64_t treesMade = 0;

private:
    struct Entry;
    struct Member {
        Entry* entry;
        uint32_t place; // in the flat list
    };
    // Brings the entries in line with the flat list; false when the tree over the objects must
    // be made again.
    bool Sync();
    void BuildObjectTree();
    // The face test of one object, its distance ranked with `place` against *best.
    bool NearestFace(Entry& e, uint32_t place, const OSIRay& ray, float* best, uint32_t* bestPlace);

    std::unordered_map<const Object*, std::unique_ptr<Entry>> entries_;
    std::vector<Entry*> listed_;  // the entries in the order of the flat list at the last pick
    std::vector<Member> members_; // the objects picked by their faces, in the tree's numbering
    std::vector<Member> asked_;   // the others, in list order
    BoxHierarchy objectTree_;
    bool recheck_ = false;
    uint64_t generation_ = 0; // of the last Sync: entries it did not see are let go
};

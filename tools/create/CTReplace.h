// What the Composer's commands that replace or delete scene objects share: one undo step of
// listed records, the deletion of a subtree that lets the modelling workspaces' edited object
// go at once when it was in it, and the test of an object that may be replaced by a mesh.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "platform/types/OSITypes.h"

class Object;
class ObjectKF;

struct CTUndoEntry {
    OSIType direction;
    Object* object;
    OSIType event;
    ObjectKF* key = nullptr;
    uint32_t mask = 0xFFFFFFFFu;
};

// The records, in order, as one undo step, taken before the command deletes anything. A step
// the journal cannot keep (it says why) gives its status: the command then takes away what it
// made and changes nothing more.
[[nodiscard]] OSIErr CTRecordStep(std::initializer_list<CTUndoEntry> records);

// True when the object is the root of, or inside, the subtree of `root`.
bool CTInSubtree(const Object* object, const Object* root);
// True when the object or an object below it is locked (the World, the Project, the fixed view
// cameras).
bool CTSubtreeLocked(const Object* root);
// An object that may be combined, flattened or rebuilt as another object: it has triangles and
// no locked object in its subtree.
bool CTReplaceable(const Object* object);

// Deletes the object with its subtree. When the modelling workspaces' edited object was in it,
// they let it go now and their model views show nothing.
void CTDeleteObject(Object* object);

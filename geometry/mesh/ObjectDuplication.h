// Duplicating and deleting objects: copies and merges of mesh geometry, the duplicate of a whole
// object (keyframes, material, children) made by writing its record into an in-memory stream
// and reading it back into a new object, and the selection's Duplicate and Delete commands, each
// one undo step.
#pragma once
#include <cstdint>

#include "platform/types/OSIStringList.h"
#include "platform/types/OSITypes.h"
#include "scene/object/Object.h"

class Mesh;

// The object of that type at 0-based position `index` among the objects of the type in the flat
// scene list, or null. The menu list, when given, is freed (it was built by
// ListObjectNamesOfType in the same order).
Object* FindObjectOfType(OSIType type, OSIStringList* list, int32_t index);

// Position, u, v, w and colour word of one vertex into another.
void CopyVertexAttributes(MeshVertex* to, const MeshVertex* from);

// A new mesh on the root list with the source's vertices (position, u, v, w, colour) and faces
// in the same order, its name, matrix and material; no keyframes or snap points. With `empty`
// the copy has no geometry. Each source vertex's scratch word is left pointing at its copy.
// Null for no source, when memory runs out or when the settings cannot be copied.
Mesh* MeshDuplicate(Object* source, bool empty);

// Moves the second's vertices and faces behind the first's (no transform), deletes the second
// and updates the first; the survivor (first, or second when first is null).
Object* JoinMeshes(Object* first, Object* second);

// A duplicate with new ids and everything its record carries, placed at the end of the source's
// parent's children (or of the root list) and evaluated at the document's time. Only meshes,
// blob objects, wax volumes, lights and smoke volumes are duplicated; other types give null
// silently. A failure is reported (ReportError) and gives null with nothing left behind.
Object* DuplicateObject(Object* source);

// Duplicates every selected object; the duplicates made are one undo step (none: no step).
[[nodiscard]] OSIErr DuplicateSelectedObjects();
// Deletes every selected object that is not protected (kObjectLocked), each with its subtree,
// as one undo step; a selected object below a selected one goes with its ancestor.
[[nodiscard]] OSIErr DeleteSelectedObjects();

// Helpers on any object with a vertex list: bounds, centring, keyframe matrices across a change
// of parent, vertex backup before a deformation, normals after a local edit, one smoothing pass,
// vertex colours, and menus of objects by type.
#pragma once
#include <cstdint>

#include "platform/types/OSIBox.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIStringList.h"
#include "scene/object/Object.h"

// The box of the vertex positions through the matrix (when given); all zero for no object or
// no vertices.
OSIBox3 MeshGetBounds(const Object* object, const OSIMatrix* matrix);
// Moves the vertices so the box centre is the origin and sets the local matrix to a translation
// by the old centre (a rotation or scale the object had is dropped).
void MeshCenterOnBounds(Object* object);
// Rewrites every keyframe's placement by the ancestors' world matrix (or its inverse) at the
// key's time, then evaluates the object and its ancestors at currentTime (the document's time).
// Bit 31 of flags treats the descendants too (each with the inverse form).
void ObjectTransformKeysByParentMatrix(Object* object, uint32_t flags, float currentTime);
void ObjectTransformKeysByInverseParentMatrix(Object* object, uint32_t flags, float currentTime);
// Every vertex backs up its position, colour (savedColour) and u, v, w.
void MeshBackupVertices(Object* object);
// After a tool moved the vertices whose scratch word it set: normals of the faces around them
// and of the marked vertices. The marks stay.
void MeshUpdateNormals(Object* object);
// One umbrella step per vertex, in list order and in place; a vertex without faces stays.
void SmoothMeshVertices(Object* object);
// Paint colour = object colour, mask weight 255 (free).
void SetVertexColorsToObjectColor(Object* object);
// Appends "0<name>#" for each object of the type in the flat scene list.
void ListObjectNamesOfType(OSIStringList* list, OSIType type);

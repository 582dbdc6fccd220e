// Texture coordinates fitted to an object's bounding box.
#pragma once
#include "platform/types/OSIMatrix.h"
#include "scene/object/Object.h"

// Planar projection along z: u, v run from 0 to 1 over the box's x and y extents (each at
// least 0.01), positions taken through the matrix when one is given. Records the planar mapping
// kind in the flag word.
void MapPlanar(Object* object, const OSIMatrix* matrix);

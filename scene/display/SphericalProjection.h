// Directions to longitude and latitude, for looking up environment pictures.
#pragma once
#include "platform/types/OSIVector.h"

// lon in -1..1 around the y axis (0 towards +z, positive towards +x), lat in -1..1 (+1 at +y);
// both 0 for a zero direction, lon 0 along the y axis.
void ProjectDirectionSpherical(const OSIVector3& direction, float* lon, float* lat);

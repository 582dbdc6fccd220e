// Axis-aligned bounding boxes: OSIBox3 in floats (objects, vertex lists, selections) and
// OSIDoubleBox3 in doubles (triangle-tree nodes, Boolean intersection). Same rules for both.
#pragma once
#include "platform/types/OSIVector.h"

// Minimum corner then maximum corner. Extend expects min <= max on every axis; nothing enforces
// it, so start a box from its first point (Set(p, p)) or from a valid box, then extend it.
template <typename Corner>
struct OSIBasicBox3 {
    Corner min;
    Corner max;

    void Set(const Corner& lo, const Corner& hi) {
        min = lo;
        max = hi;
    }

    // Per axis only one bound can move, which is all a valid box needs.
    void Extend(const Corner& p) {
        if (p.x < min.x)
            min.x = p.x;
        else if (p.x > max.x)
            max.x = p.x;
        if (p.y < min.y)
            min.y = p.y;
        else if (p.y > max.y)
            max.y = p.y;
        if (p.z < min.z)
            min.z = p.z;
        else if (p.z > max.z)
            max.z = p.z;
    }

    // True when this box lies within other; coinciding faces count as inside.
    bool IsInside(const OSIBasicBox3& other) const {
        if (min.x < other.min.x || min.y < other.min.y || min.z < other.min.z)
            return false;
        if (max.x > other.max.x || max.y > other.max.y || max.z > other.max.z)
            return false;
        return true;
    }

    // True when the boxes share at least one point; touching at a face, edge or corner counts.
    bool Overlaps(const OSIBasicBox3& other) const {
        if (min.x > other.max.x || max.x < other.min.x)
            return false;
        if (min.y > other.max.y || max.y < other.min.y)
            return false;
        if (min.z > other.max.z || max.z < other.min.z)
            return false;
        return true;
    }
};

using OSIBox3 = OSIBasicBox3<OSIVector3>;
using OSIDoubleBox3 = OSIBasicBox3<OSIDoubleVector3>;

static_assert(sizeof(OSIBox3) == 24 && sizeof(OSIDoubleBox3) == 48);

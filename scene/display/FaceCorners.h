// The corner vertices of the two face records the views draw, so one drawing loop serves the
// full face list and the low-detail one.
#pragma once
#include "scene/object/MeshRecords.h"

inline MeshVertex* FaceCorner(const MeshFace& f, int k) {
    return f.corner[k].vertex;
}
inline MeshVertex* FaceCorner(const ProxyFace& f, int k) {
    return f.corner[k];
}
// A face whose corners did not resolve (a damaged record) has a null corner; it is not drawn.
template <class Face> bool FaceResolved(const Face& f) {
    return FaceCorner(f, 0) && FaceCorner(f, 1) && FaceCorner(f, 2);
}

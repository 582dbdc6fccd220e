// Face-list steps of the cut-face triangulation: edges by their vertices, cut marks, deleted
// faces and new faces.
#include <new>

#include "geometry/triangulate/CutFaceTriangulation.h"

namespace {
// The index of f's edge joining u and w in either direction, or -1.
int EdgeIndex(const MeshFace* f, const MeshVertex* u, const MeshVertex* w) {
    for (int k = 0; k < 3; ++k) {
        const MeshVertex* a = f->corner[k].vertex;
        // The modulo closes the loop: edge 2 runs from corner 2 back to corner 0.
        const MeshVertex* b = f->corner[(k + 1) % 3].vertex;
        if ((a == u && b == w) || (a == w && b == u)) return k;
    }
    return -1;
}
} // namespace

MeshFace* FindFaceWithEdge(MeshFace* list, const MeshFace* excluded, const MeshVertex* u,
                           const MeshVertex* w, MeshVertex** third) {
    for (MeshFace* f = list; f; f = f->next) {
        // Deleted faces stay linked until RemoveDeletedFaces runs. ContinueCavity excludes no face
        // and relies on this skip to get the face beyond the crossed edge, not the one it has just
        // left.
        if (f == excluded || (f->flags & kFaceDeleted)) continue;
        const int k = EdgeIndex(f, u, w);
        if (k < 0) continue;
        *third = f->corner[(k + 2) % 3].vertex;
        return f;
    }
    return nullptr;
}

void MarkCutEdge(MeshFace* list, const MeshVertex* u, const MeshVertex* w) {
    for (MeshFace* f = list; f; f = f->next) {
        const int k = EdgeIndex(f, u, w);
        // No early return: an inner edge lies on two faces and both need the mark. For k = 2 the
        // bit is 0x04000000.
        if (k >= 0) f->flags |= kFaceCutEdge0 << k;
    }
}

bool IsCutEdge(const MeshFace* face, const MeshVertex* u, const MeshVertex* w) {
    const int k = EdgeIndex(face, u, w);
    return k >= 0 && (face->flags & (kFaceCutEdge0 << k));
}

void CopyCutMarks(const MeshFace* from, MeshFace* to) {
    // Deleted faces are read too: CloseCavity copies before it removes them, so the marks on the
    // cavity's rim pass to the new faces.
    for (const MeshFace* f = from; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            if (f->flags & (kFaceCutEdge0 << k))
                MarkCutEdge(to, f->corner[k].vertex, f->corner[(k + 1) % 3].vertex);
        }
    }
}

void RemoveDeletedFaces(MeshFace** list) {
    MeshFace* kept = nullptr;
    for (MeshFace* f = *list; f;) {
        // Read first, since the face is freed or its link overwritten below.
        MeshFace* next = f->next;
        if (f->flags & kFaceDeleted) {
            delete f;
        } else {
            f->next = kept;
            kept = f;
        }
        f = next;
    }
    *list = kept;
}

OSIErr CutFaceTriangulation::AddFace(MeshFace** list, MeshVertex* x, MeshVertex* y, MeshVertex* z) {
    MeshFace* f = FaceListAllocate(1);
    if (!f) return kOSIErrMemory;
    f->corner[0].vertex = x, f->corner[1].vertex = y, f->corner[2].vertex = z;
    f->flags = 0;
    f->next = nullptr;
    // f is still a list of one here, so the marks land on it alone.
    CopyCutMarks(*list, f);
    f->next = *list;
    *list = f;
    return kOSINoErr;
}

// Subdivision by edge midpoints: every edge whose ends are free enough gets one midpoint shared
// by the faces on both sides, and each face is rebuilt from its corners' copies and its
// midpoints as 1 to 4 triangles of the same winding.
#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"

using namespace kernels;

namespace {
// The midpoint of a source face's edge k (0-1, 1-2, 2-0), kept in the face's work word k.
MeshVertex* Midpoint(const MeshFace* f, int k) {
    // A word of zero reads back as null, which stands for an edge that isn't split.
    return reinterpret_cast<MeshVertex*>(f->work[k]);
}
void SetMidpoint(MeshFace* f, int k, MeshVertex* m) {
    f->work[k] = reinterpret_cast<uintptr_t>(m);
}

float MaskWeight(const MeshVertex* v) {
    return float(v->colour >> 24) * (1.0f / 255.0f);
}

// (x + y) >> 1 for each of the four bytes.
uint32_t MeanColour(uint32_t x, uint32_t y) {
    uint32_t out = 0;
    // Each byte is masked out before adding, so a sum of up to 510 can't carry into the next
    // channel. The half is rounded down: 0xFF and 0x00 give 0x7F.
    for (int s = 0; s < 32; s += 8)
        out |= ((((x >> s) & 0xFFu) + ((y >> s) & 0xFFu)) >> 1) << s;
    return out;
}

bool Joins(const MeshFace* f, int k, const MeshVertex* a, const MeshVertex* b) {
    // Both directions count, because a neighbour with consistent winding runs along the shared
    // edge the other way.
    const MeshVertex* p = f->corner[k].vertex;
    const MeshVertex* q = f->corner[(k + 1) % 3].vertex;
    return (p == a && q == b) || (p == b && q == a);
}

// The copies (representatives) of the source vertices, a new vertex list in source order.
MeshVertex* CopyVertices(Object* source) {
    MeshVertex* list = VertexListAllocate(source->CountVertices(false));
    if (!list) return nullptr;
    MeshVertex* to = list;
    for (MeshVertex* from = source->vertices; from && to; from = from->next, to = to->next) {
        CopyVertexAttributes(to, from);
        // Overwrites the source vertex's scratch word; SplitFaceByMidpoints later reads the copy
        // from there, so nothing may reuse that word in between.
        SetRep(from, to);
    }
    return list;
}

void FreeLists(MeshVertex** vertices, MeshFace** faces) {
    VertexListFree(vertices);
    FaceListFree(faces);
}
} // namespace

bool FaceListAddTriangle(MeshFace** head, MeshVertex* a, MeshVertex* b, MeshVertex* c) {
    MeshFace* f = FaceListAllocate(1);
    if (!f) {
        // Frees the triangles added so far as well, so a caller that gets false has no faces left
        // to free.
        FaceListFree(head);
        return false;
    }
    f->corner[0].vertex = a;
    f->corner[1].vertex = b;
    f->corner[2].vertex = c;
    f->next = *head;
    *head = f;
    return true;
}

bool FaceListAddFan2(MeshFace** head, MeshVertex* apex, MeshVertex* p, MeshVertex* q,
                     MeshVertex* r) {
    // The && matters: after a failure the list is already gone, and another add would start a new
    // one.
    return FaceListAddTriangle(head, apex, p, q) && FaceListAddTriangle(head, apex, q, r);
}

bool FaceListAddFan3(MeshFace** head, MeshVertex* apex, MeshVertex* p, MeshVertex* q, MeshVertex* r,
                     MeshVertex* s) {
    return FaceListAddFan2(head, apex, p, q, r) && FaceListAddTriangle(head, apex, r, s);
}

bool FaceListAddSplit4(MeshFace** head, MeshVertex* a, MeshVertex* b, MeshVertex* c,
                       MeshVertex* m01, MeshVertex* m12, MeshVertex* m20) {
    return FaceListAddTriangle(head, a, m01, m20) && FaceListAddTriangle(head, m01, m12, m20) &&
           FaceListAddTriangle(head, m01, b, m12) && FaceListAddTriangle(head, m20, m12, c);
}

bool AddEdgeMidpoint(MeshVertex** list, MeshVertex* a, MeshVertex* b) {
    MeshVertex* m = NewMeshVertex();
    if (!m) {
        // The list also holds the vertex copies, so SubdivideMesh can return at once when this
        // fails.
        VertexListFree(list);
        return false;
    }
    m->position = {(a->position.x + b->position.x) * 0.5f, (a->position.y + b->position.y) * 0.5f,
                   (a->position.z + b->position.z) * 0.5f};
    m->u = (a->u + b->u) * 0.5f;
    m->v = (a->v + b->v) * 0.5f;
    m->w = (a->w + b->w) * 0.5f;
    m->colour = MeanColour(a->colour, b->colour);
    m->next = *list;
    *list = m;
    // Every face with the edge a-b has a as a corner, so a's ring reaches all of them, including
    // the face being worked on. This relies on the source's rings being up to date.
    ForEachRingFace(a, [a, b, m](MeshFace* f, int) {
        for (int k = 0; k < 3; ++k) {
            if (Joins(f, k, a, b)) {
                SetMidpoint(f, k, m);
                return;
            }
        }
    });
    return true;
}

bool SplitFaceByMidpoints(MeshFace** faces, const MeshFace* f) {
    MeshVertex* a = Rep(f->corner[0].vertex);
    MeshVertex* b = Rep(f->corner[1].vertex);
    MeshVertex* c = Rep(f->corner[2].vertex);
    MeshVertex* m01 = Midpoint(f, 0);
    MeshVertex* m12 = Midpoint(f, 1);
    MeshVertex* m20 = Midpoint(f, 2);
    // One bit per split edge: 1 for 0-1, 2 for 1-2, 4 for 2-0. Midpoints on 0-1 and 2-0 give 5,
    // and the fan from m20 makes (m20, a, m01), (m20, m01, b), (m20, b, c). Each apex is chosen so
    // that no triangle has all three corners on one source edge; a fan from a in case 1 would
    // start with the flat (a, m01, b).
    switch ((m01 ? 1 : 0) + (m12 ? 2 : 0) + (m20 ? 4 : 0)) {
    case 0:
        return FaceListAddTriangle(faces, a, b, c);
    case 1:
        return FaceListAddFan2(faces, c, a, m01, b);
    case 2:
        return FaceListAddFan2(faces, a, b, m12, c);
    case 3:
        return FaceListAddFan3(faces, m01, b, m12, c, a);
    case 4:
        return FaceListAddFan2(faces, b, c, m20, a);
    case 5:
        return FaceListAddFan3(faces, m20, a, m01, b, c);
    case 6:
        return FaceListAddFan3(faces, m12, c, m20, a, b);
    default:
        return FaceListAddSplit4(faces, a, b, c, m01, m12, m20);
    }
}

Mesh* SubdivideMesh(Object* mesh) {
    if (!mesh || !mesh->vertices || !mesh->faces) return nullptr;
    MeshVertex* vertices = CopyVertices(mesh);
    if (!vertices) return nullptr;
    // A separate pass, since AddEdgeMidpoint also writes into faces further down the list and
    // clearing those later would lose their midpoints. The words may also hold another kernel's
    // leftovers.
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k)
            SetMidpoint(f, k, nullptr);
    }
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            MeshVertex* a = f->corner[k].vertex;
            MeshVertex* b = f->corner[(k + 1) % 3].vertex;
            // A midpoint already present came from a face across the edge. Mask bytes 255 and 0
            // sum to exactly 1 and leave the edge whole; 128 and 128 split it.
            if (Midpoint(f, k) || !(MaskWeight(a) + MaskWeight(b) > 1.0f)) continue;
            if (!AddEdgeMidpoint(&vertices, a, b)) return nullptr;
        }
    }
    MeshFace* faces = nullptr;
    for (const MeshFace* f = mesh->faces; f; f = f->next) {
        if (!SplitFaceByMidpoints(&faces, f)) {
            // Only the vertices remain to be freed here, as the failed add has emptied the face
            // list.
            VertexListFree(&vertices);
            return nullptr;
        }
    }
    Mesh* result = Mesh::Create(0, 0);
    if (!result) {
        FreeLists(&vertices, &faces);
        return nullptr;
    }
    // The new lists are attached only after this last step that can fail, so until then they are
    // freed separately from the result.
    if (result->CopyFrom(mesh) != kOSINoErr) {
        FreeLists(&vertices, &faces);
        delete result;
        return nullptr;
    }
    result->vertices = vertices;
    result->faces = faces;
    result->Update();
    return result;
}

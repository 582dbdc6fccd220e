// Stage 2 of the Boolean engine: every face of one mesh is cut along the intersection points on
// it by a constrained triangulation of its outline (corners and the points on its sides, in
// order), the points inside it and the segments joining points that share a face of the other
// mesh; the whole faces and the sub-faces make a new cut mesh whose vertices are numbered in the
// order they first appear.
#include <memory>
#include <vector>

#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/triangulate/CutFaceTriangulation.h"
#include "scene/object/Object.h"

namespace {
// The sub-face slot of a face being cut, in its first work word: 0 dropped, 1 whole, else the
// list of its sub-faces.
constexpr uintptr_t kSlotDropped = 0, kSlotWhole = 1;

MeshFace* SubFaces(const MeshFace* f) {
    return f->work[0] > kSlotWhole ? reinterpret_cast<MeshFace*>(f->work[0]) : nullptr;
}

bool IsDegenerate(const MeshFace* f) {
    const MeshVertex *a = f->corner[0].vertex, *b = f->corner[1].vertex, *c = f->corner[2].vertex;
    return a == b || b == c || c == a;
}

// A point's used flag while the sides of a face are written, in its ring word.
bool IsTaken(const IntersectionPoint* p) {
    return p->vertex.firstFace != 0;
}

// The next point on the side a-b not taken yet, by increasing parameter from a (ties keep the
// earlier chain point); it is taken.
IntersectionPoint* NextPointOnSide(const MeshVertex* a, const MeshVertex* b,
                                   const std::vector<IntersectionPoint*>& chain) {
    IntersectionPoint* best = nullptr;
    double least = 2.0;
    for (IntersectionPoint* p : chain) {
        double s = 0.0;
        if (IsTaken(p) || !p->GetEdgeParameter(a, b, &s)) continue;
        if (s < least) {
            least = s;
            best = p;
        }
    }
    if (best) best->vertex.firstFace = 1;
    return best;
}

void WriteCutFaceSide(MeshVertex* a, MeshVertex* b, const std::vector<IntersectionPoint*>& chain,
                      CutFaceTriangulation* tri, size_t* at) {
    tri->boundary[(*at)++] = a;
    while (IntersectionPoint* p = NextPointOnSide(a, b, chain)) {
        if (*at < tri->boundary.size()) tri->boundary[(*at)++] = p->Rep();
    }
}

// Cuts one face along the points of its chain (newest chain point first); the sub-face slot
// takes the result. The crossing vertices the triangulation makes join `made`.
OSIErr CutFace(MeshFace* face, const std::vector<IntersectionPoint*>& chain, MeshVertex** made) {
    if (IsDegenerate(face)) {
        face->work[0] = kSlotDropped;
        return kOSINoErr;
    }
    if (chain.empty()) {
        face->work[0] = kSlotWhole;
        return kOSINoErr;
    }
    size_t sides = 0, inside = 0, segments = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
        sides += chain[i]->IsOnFaceSide();
        inside += chain[i]->IsInsideFace();
        for (size_t j = i + 1; j < chain.size(); ++j) {
            MeshVertex *a = nullptr, *b = nullptr;
            segments += IntersectionPoint::GetSegment(chain[i], chain[j], &a, &b);
        }
    }
    std::unique_ptr<CutFaceTriangulation> tri(
        CutFaceTriangulation::Create(int32_t(sides + 3), int32_t(inside), int32_t(segments)));
    if (!tri) return kOSIErrMemory;
    for (IntersectionPoint* p : chain)
        p->vertex.firstFace = 0;
    size_t at = 0;
    MeshVertex* c0 = face->corner[0].vertex;
    MeshVertex* c1 = face->corner[1].vertex;
    MeshVertex* c2 = face->corner[2].vertex;
    WriteCutFaceSide(c0, c1, chain, tri.get(), &at);
    WriteCutFaceSide(c1, c2, chain, tri.get(), &at);
    WriteCutFaceSide(c2, c0, chain, tri.get(), &at);
    tri->boundary.resize(at);
    size_t in = 0, seg = 0;
    for (IntersectionPoint* p : chain) {
        if (p->IsInsideFace()) tri->interior[in++] = p->Rep();
    }
    for (size_t i = 0; i < chain.size(); ++i) {
        for (size_t j = i + 1; j < chain.size(); ++j) {
            MeshVertex *a = nullptr, *b = nullptr;
            if (IntersectionPoint::GetSegment(chain[i], chain[j], &a, &b))
                tri->segments[seg++] = {a, b};
        }
    }
    MeshFace* list = nullptr;
    const OSIErr err = tri->Triangulate(&list);
    // Crossing vertices stay alive until the cut mesh has copied them.
    *made = VertexListAppend(tri->TakeNewVertices(), *made);
    if (err) {
        FaceListFree(&list);
        return err;
    }
    FaceListDropDegenerate(&list);
    face->work[0] = reinterpret_cast<uintptr_t>(list);
    return kOSINoErr;
}

void FreeSubFaceLists(Object* mesh) {
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        MeshFace* list = SubFaces(f);
        FaceListFree(&list);
        f->work[0] = kSlotDropped;
    }
}

// The chains of all faces at once: each point goes to the faces of this mesh it lies on, in
// list order, so each chain reads newest first from its end. The faces are numbered in their
// second work word and stamped with the mesh in their third.
std::vector<std::vector<IntersectionPoint*>> BuildChains(Object* mesh, PointList* points) {
    const uintptr_t stamp = reinterpret_cast<uintptr_t>(mesh);
    size_t n = 0;
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        f->work[1] = n++;
        f->work[2] = stamp;
    }
    std::vector<std::vector<IntersectionPoint*>> chains(n);
    for (IntersectionPoint* p = points->Head(); p; p = p->Next()) {
        for (const SurfaceLocation& side : p->side) {
            side.ForEachIncidentFace([&](MeshFace* f) {
                if (f->work[2] != stamp || IsDegenerate(f)) return;
                std::vector<IntersectionPoint*>& chain = chains[f->work[1]];
                if (chain.empty() || chain.back() != p) chain.push_back(p);
            });
        }
    }
    return chains;
}

// Calls visit(face, flags) for the output faces in order: whole faces (without cut marks) and
// the sub-faces of cut ones.
template <class Visit> void ForEachOutputFace(Object* mesh, Visit&& visit) {
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        if (f->work[0] == kSlotWhole) {
            visit(f, f->flags & 0x00FFFFFFu);
        } else {
            for (MeshFace* s = SubFaces(f); s; s = s->next)
                visit(s, s->flags);
        }
    }
}
} // namespace

OSIErr CutMeshAlongPoints(Object* mesh, PointList* points, Mesh** cut) {
    *cut = nullptr;
    MeshVertex* crossings = nullptr;
    struct Cleanup {
        Object* mesh;
        MeshVertex** crossings;
        ~Cleanup() {
            FreeSubFaceLists(mesh);
            VertexListFree(crossings);
        }
    } cleanup{mesh, &crossings};
    for (MeshFace* f = mesh->faces; f; f = f->next)
        f->work[0] = kSlotDropped;
    {
        std::vector<std::vector<IntersectionPoint*>> chains = BuildChains(mesh, points);
        size_t i = 0;
        for (MeshFace* f = mesh->faces; f; f = f->next, ++i) {
            // Newest first, and each point made to stand on this face with its side 0.
            std::vector<IntersectionPoint*> chain;
            for (auto p = chains[i].rbegin(); p != chains[i].rend(); ++p) {
                if ((*p)->LocateOnFace(f)) chain.push_back(*p);
            }
            if (OSIErr err = CutFace(f, chain, &crossings)) return err;
        }
    }
    // Number the corners by first appearance (index -1 until numbered); the rings stay as they
    // are for the other mesh's cut.
    int32_t nV = 0, nF = 0;
    ForEachOutputFace(mesh, [](MeshFace* f, uint32_t) {
        for (MeshCorner& c : f->corner)
            c.vertex->index = -1;
    });
    ForEachOutputFace(mesh, [&](MeshFace* f, uint32_t) {
        ++nF;
        for (MeshCorner& c : f->corner) {
            if (c.vertex->index < 0) c.vertex->index = nV++;
        }
    });
    std::unique_ptr<Mesh> made(Mesh::Create(nV, nF));
    if (!made) return kOSIErrMemory;
    std::vector<MeshVertex*> table;
    table.reserve(size_t(nV));
    for (MeshVertex* v = made->vertices; v; v = v->next)
        table.push_back(v);
    MeshFace* g = made->faces;
    ForEachOutputFace(mesh, [&](MeshFace* f, uint32_t flags) {
        for (int k = 0; k < 3; ++k) {
            const MeshVertex* from = f->corner[k].vertex;
            MeshVertex* to = table[size_t(from->index)];
            for (int i = 0; i < 3; ++i)
                to->work[i] = from->work[i];
            to->colour = from->colour;
            to->u = from->u;
            to->v = from->v;
            g->corner[k].vertex = to;
        }
        g->flags = flags;
        g = g->next;
    });
    VertexListFromDouble(made->vertices);
    // The pieces walk the rings; nothing reads the cut mesh's normals.
    made->LinkVertexFaceRings();
    *cut = made.release();
    return kOSINoErr;
}

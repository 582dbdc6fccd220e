// Stage 2 of the Boolean engine: every face of one mesh is cut along the intersection points on
// it by a constrained triangulation of its outline (corners and the points on its sides, in
// order), the points inside it and the segments joining points that share a face of the other
// mesh; the whole faces and the sub-faces make a new cut mesh whose vertices are numbered in the
// order they first appear.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/boolean/BooleanFill.h"
#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/triangulate/CutFaceTriangulation.h"
#include "platform/types/OSIParallel.h"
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

// Faces or vertices to a range of the work shared out over threads.
constexpr int64_t kCutRun = 2048;

// The chains of all faces at once: each point goes to the faces of this mesh it lies on, in
// list order, so each chain reads newest first from its end. Only faces with points have a
// chain: entries by face number (in each face's second work word), then by arrival.
struct Chains {
    struct Entry {
        size_t face;
        size_t order;
        IntersectionPoint* point;
        bool operator<(const Entry& b) const {
            return face != b.face ? face < b.face : order < b.order;
        }
    };
    std::vector<Entry> entries;
};

// The faces numbered in their second work word and stamped with the mesh in their third; the
// sub-face slot of each says dropped or whole, as for a face without points.
Chains BuildChains(Object* mesh, const std::vector<MeshFace*>& faces, PointList* points) {
    const uintptr_t stamp = reinterpret_cast<uintptr_t>(mesh);
    MeshFace* const* at = faces.data();
    OSIParallelFor(int64_t(faces.size()), kCutRun, [at, stamp](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            MeshFace* f = at[i];
            f->work[0] = IsDegenerate(f) ? kSlotDropped : kSlotWhole;
            f->work[1] = uintptr_t(i);
            f->work[2] = stamp;
        }
    });
    Chains chains;
    for (IntersectionPoint* p = points->Head(); p; p = p->Next()) {
        for (const SurfaceLocation& side : p->side) {
            side.ForEachIncidentFace([&](MeshFace* f) {
                if (f->work[2] != stamp || IsDegenerate(f)) return;
                chains.entries.push_back({f->work[1], chains.entries.size(), p});
            });
        }
    }
    std::sort(chains.entries.begin(), chains.entries.end());
    return chains;
}

// The output faces in order, with their flags: whole faces (without cut marks) and the
// sub-faces of cut ones; their corners' indices are set to -1.
std::vector<std::pair<MeshFace*, uint32_t>> OutputFaces(const std::vector<MeshFace*>& faces) {
    std::vector<std::pair<MeshFace*, uint32_t>> out;
    out.reserve(faces.size());
    auto add = [&out](MeshFace* f, uint32_t flags) {
        out.push_back({f, flags});
        for (MeshCorner& c : f->corner)
            c.vertex->index = -1;
    };
    for (MeshFace* f : faces) {
        if (f->work[0] == kSlotWhole) {
            add(f, f->flags & 0x00FFFFFFu);
        } else {
            for (MeshFace* s = SubFaces(f); s; s = s->next)
                add(s, s->flags);
        }
    }
    return out;
}
} // namespace

OSIErr CutMeshAlongPoints(Object* mesh, PointList* points, Mesh** cut) {
    *cut = nullptr;
    std::vector<MeshFace*> faces;
    if (!ListTable(mesh->faces, &faces)) return kOSIErrMemory;
    CutTables tables;
    return CutMeshAlongPoints(mesh, faces, points, cut, &tables);
}

OSIErr CutMeshAlongPoints(Object* mesh, const std::vector<MeshFace*>& faces, PointList* points,
                          Mesh** cut, CutTables* tables) {
    *cut = nullptr;
    *tables = {};
    MeshVertex* crossings = nullptr;
    std::vector<MeshFace*> cutFaces;
    // Every sub-face slot emptied at the end.
    struct Cleanup {
        MeshVertex** crossings;
        const std::vector<MeshFace*>& faces;
        const std::vector<MeshFace*>& cutFaces;
        ~Cleanup() {
            for (MeshFace* f : cutFaces) {
                MeshFace* list = SubFaces(f);
                FaceListFree(&list);
            }
            MeshFace* const* at = faces.data();
            OSIParallelFor(int64_t(faces.size()), kCutRun, [at](int64_t begin, int64_t end) {
                for (int64_t i = begin; i < end; ++i)
                    at[i]->work[0] = kSlotDropped;
            });
            VertexListFree(crossings);
        }
    } cleanup{&crossings, faces, cutFaces};
    {
        const Chains chains = BuildChains(mesh, faces, points);
        // Newest first, and each point made to stand on this face with its side 0; a point
        // that lies on the face by both its sides is there once.
        std::vector<IntersectionPoint*> chain;
        const std::vector<Chains::Entry>& entries = chains.entries;
        for (size_t begin = 0; begin < entries.size();) {
            const size_t i = entries[begin].face;
            size_t end = begin;
            while (end < entries.size() && entries[end].face == i)
                ++end;
            MeshFace* f = faces[i];
            chain.clear();
            for (size_t e = end; e > begin; --e) {
                IntersectionPoint* p = entries[e - 1].point;
                const bool repeated = e - 1 > begin && entries[e - 2].point == p;
                if (!repeated && p->LocateOnFace(f)) chain.push_back(p);
            }
            cutFaces.push_back(f);
            if (OSIErr err = CutFace(f, chain, &crossings)) return err;
            begin = end;
        }
    }
    // Number the corners by first appearance (index -1 until numbered); the rings stay as they
    // are for the other mesh's cut.
    const std::vector<std::pair<MeshFace*, uint32_t>> out = OutputFaces(faces);
    std::vector<const MeshVertex*> order;
    order.reserve(faces.size());
    for (const auto& [f, flags] : out) {
        for (MeshCorner& c : f->corner) {
            if (c.vertex->index < 0) {
                c.vertex->index = int32_t(order.size());
                order.push_back(c.vertex);
            }
        }
    }
    const int32_t nV = int32_t(order.size()), nF = int32_t(out.size());
    const std::pair<MeshFace*, uint32_t>* fromF = out.data();
    // The faces are filled once every vertex is.
    const std::vector<MeshVertex*>& toV = tables->vertices;
    std::unique_ptr<Mesh> made(CreateFilledMesh(
        nV, nF, &tables->vertices, &tables->faces,
        [&order](MeshVertex* to, int32_t i) {
            const MeshVertex* from = order[size_t(i)];
            for (int k = 0; k < 3; ++k)
                to->work[k] = from->work[k];
            to->position = {float(from->work[0]), float(from->work[1]), float(from->work[2])};
            to->colour = from->colour;
            to->u = from->u;
            to->v = from->v;
            to->index = i;
        },
        [&toV, fromF](MeshFace* g, int32_t i) {
            for (int k = 0; k < 3; ++k)
                g->corner[k].vertex = toV[size_t(fromF[i].first->corner[k].vertex->index)];
            g->flags = fromF[i].second;
        }));
    if (!made) {
        *tables = {};
        return kOSIErrMemory;
    }
    // The pieces walk the rings; nothing reads the cut mesh's normals.
    made->LinkVertexFaceRings();
    *cut = made.release();
    return kOSINoErr;
}

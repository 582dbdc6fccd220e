// Stage 3 of the Boolean engine: a cut mesh split into pieces, the parts bounded by cut-marked
// edges, each found by a depth-first walk over face neighbours (the parent word is the stack)
// and copied into a Mesh of its own.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/Mesh.h"
#include "platform/types/OSIParallel.h"
#include "scene/object/Object.h"

namespace {
// Faces or vertices to a range of the work shared out over threads.
constexpr int64_t kSplitRun = 2048;

// Walk words of a face of the cut mesh: the parent in work word 0, the pending neighbours
// across edges 0, 1, 2 in work words 1 to 3.
MeshFace* Parent(const MeshFace* f) {
    return reinterpret_cast<MeshFace*>(f->work[0]);
}
MeshFace* Pending(const MeshFace* f, int k) {
    return reinterpret_cast<MeshFace*>(f->work[1 + k]);
}
void SetPending(MeshFace* f, int k, MeshFace* g) {
    f->work[1 + k] = reinterpret_cast<uintptr_t>(g);
}

// The edge of the face joining a and b either way round; the later edge when several do.
int EdgeJoining(const MeshFace* f, const MeshVertex* a, const MeshVertex* b) {
    int found = -1;
    for (int k = 0; k < 3; ++k) {
        const MeshVertex* p = f->corner[k].vertex;
        const MeshVertex* q = f->corner[(k + 1) % 3].vertex;
        if ((p == a && q == b) || (p == b && q == a)) found = k;
    }
    return found;
}

void PropagateCutMark(MeshFace* face, MeshVertex* a, MeshVertex* b) {
    for (TaggedFace h = a->firstFace; h;) {
        MeshFace* g = RingFace(h);
        h = g->ring[RingCorner(h)];
        if (g == face || EdgeJoining(g, a, b) < 0) continue;
        if (FaceEdgeHasCutMark(face, a, b) != FaceEdgeHasCutMark(g, a, b)) {
            SetFaceEdgeCutMark(face, a, b);
            SetFaceEdgeCutMark(g, a, b);
        }
        return;
    }
}

// The neighbours across the face's edges without a cut mark, in its pending words.
void FindNeighbours(MeshFace* f) {
    for (int k = 0; k < 3; ++k) {
        MeshFace* across = nullptr;
        if (!(f->flags & (kBoolCutMark0 << k))) {
            int j = 0;
            across = f->NeighborAcrossEdge(k, &j);
        }
        SetPending(f, k, across);
    }
}

// Every face's neighbours at once, the walk bits cleared: the ring walks only read, so long
// lists share them out.
void FindAllNeighbours(const std::vector<MeshFace*>& faces) {
    MeshFace* const* at = faces.data();
    OSIParallelFor(int64_t(faces.size()), kSplitRun, [at](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            at[i]->flags &= 0x0FFFFFFFu;
            FindNeighbours(at[i]);
        }
    });
}

// The pending neighbours less those already in a piece.
void PieceExpandFace(MeshFace* f) {
    if (f->flags & kBoolVisited) return;
    for (int k = 0; k < 3; ++k) {
        const MeshFace* across = Pending(f, k);
        if (across && (across->flags & kBoolInPiece)) SetPending(f, k, nullptr);
    }
    f->flags |= kBoolVisited;
}

MeshFace* PieceNextFace(MeshFace* f) {
    for (int k = 0; k < 3; ++k) {
        MeshFace* g = Pending(f, k);
        SetPending(f, k, nullptr);
        if (g && !(g->flags & kBoolVisited)) {
            g->work[0] = reinterpret_cast<uintptr_t>(f);
            return g;
        }
    }
    return Parent(f);
}

// The walks of one cut mesh: its faces and vertices in list order (each vertex numbered by its
// place in its index), the faces of the last walk (the only ones with bits 28 to 30 set), and
// the cursor, before which every face already belongs to a piece.
struct PieceWalks {
    std::vector<MeshFace*> faces;
    std::vector<MeshVertex*> vertices;
    size_t cursor = 0;
    std::vector<MeshFace*> last;
    std::vector<uint8_t> inWalk; // per face from the cursor on
    std::vector<uint8_t> used;   // per vertex
    std::vector<int32_t> pieceFaces, pieceVertices;
};

// Places of the bytes set in flags, in order.
void PlacesOfSet(const std::vector<uint8_t>& flags, size_t offset, std::vector<int32_t>* places) {
    places->clear();
    for (size_t i = 0; i < flags.size(); ++i) {
        if (flags[i]) places->push_back(int32_t(offset + i));
    }
}

// Copies the faces of the last walk (and the vertices they use) into a new piece, both in list
// order. The records are gathered into tables first, so the copies are shared out over threads.
OSIErr BuildPieceMesh(PieceWalks* walks, MeshPieceNode** node) {
    *node = nullptr;
    const size_t from = walks->cursor;
    walks->inWalk.assign(walks->faces.size() - from, 0);
    {
        MeshFace* const* at = walks->faces.data() + from;
        uint8_t* in = walks->inWalk.data();
        OSIParallelFor(int64_t(walks->inWalk.size()), kSplitRun, [at, in](int64_t b, int64_t e) {
            for (int64_t i = b; i < e; ++i)
                in[i] = (at[i]->flags & kBoolVisited) != 0;
        });
    }
    PlacesOfSet(walks->inWalk, from, &walks->pieceFaces);
    walks->used.assign(walks->vertices.size(), 0);
    for (const MeshFace* f : walks->last) {
        for (const MeshCorner& c : f->corner)
            walks->used[size_t(c.vertex->index)] = 1;
    }
    PlacesOfSet(walks->used, 0, &walks->pieceVertices);
    const int32_t nV = int32_t(walks->pieceVertices.size());
    const int32_t nF = int32_t(walks->pieceFaces.size());
    std::unique_ptr<Mesh> piece(Mesh::Create(nV, nF));
    if (!piece) return kOSIErrMemory;
    auto* made = new (std::nothrow) MeshPieceNode;
    if (!made) return kOSIErrMemory;
    std::unique_ptr<MeshPieceNode> madeOwner(made);
    std::vector<MeshVertex*> toVertices;
    std::vector<MeshFace*> toFaces;
    if (!ListTable(piece->vertices, &toVertices) || !ListTable(piece->faces, &toFaces))
        return kOSIErrMemory;
    {
        MeshVertex* const* fromV = walks->vertices.data();
        MeshVertex* const* toV = toVertices.data();
        const int32_t* places = walks->pieceVertices.data();
        OSIParallelFor(nV, kSplitRun, [fromV, toV, places](int64_t b, int64_t e) {
            for (int64_t i = b; i < e; ++i) {
                MeshVertex* v = fromV[places[i]];
                MeshVertex* to = toV[i];
                for (int k = 0; k < 3; ++k)
                    to->work[k] = v->work[k];
                to->position = {float(v->work[0]), float(v->work[1]), float(v->work[2])};
                to->colour = v->colour;
                to->u = v->u;
                to->v = v->v;
                v->scratch = reinterpret_cast<uintptr_t>(to);
            }
        });
    }
    {
        MeshFace* const* fromF = walks->faces.data();
        MeshFace* const* toF = toFaces.data();
        const int32_t* places = walks->pieceFaces.data();
        OSIParallelFor(nF, kSplitRun, [fromF, toF, places](int64_t b, int64_t e) {
            for (int64_t i = b; i < e; ++i) {
                MeshFace* f = fromF[places[i]];
                MeshFace* g = toF[i];
                f->flags |= kBoolInPiece;
                for (int k = 0; k < 3; ++k)
                    g->corner[k].vertex =
                        reinterpret_cast<MeshVertex*>(f->corner[k].vertex->scratch);
                g->flags = f->flags;
            }
        });
    }
    // Classification and assembly read only the faces and the vertices' values.
    piece->LinkVertexFaceRings();
    madeOwner.release();
    made->mesh = piece.release();
    *node = made;
    return kOSINoErr;
}

OSIErr ExtractPiece(PieceWalks* walks, MeshPieceNode** node) {
    *node = nullptr;
    for (MeshFace* f : walks->last)
        f->flags &= 0x8FFFFFFFu;
    walks->last.clear();
    size_t& at = walks->cursor;
    while (at < walks->faces.size() && (walks->faces[at]->flags & kBoolInPiece))
        ++at;
    if (at == walks->faces.size()) return kOSINoErr;
    MeshFace* start = walks->faces[at];
    start->work[0] = 0;
    for (MeshFace* f = start; f; f = PieceNextFace(f)) {
        if (!(f->flags & kBoolVisited)) walks->last.push_back(f);
        PieceExpandFace(f);
    }
    return BuildPieceMesh(walks, node);
}
} // namespace

bool FaceEdgeHasCutMark(const MeshFace* face, const MeshVertex* a, const MeshVertex* b) {
    const int k = EdgeJoining(face, a, b);
    return k >= 0 && (face->flags & (kBoolCutMark0 << k));
}

void SetFaceEdgeCutMark(MeshFace* face, const MeshVertex* a, const MeshVertex* b) {
    const int k = EdgeJoining(face, a, b);
    if (k >= 0) face->flags |= kBoolCutMark0 << k;
}

namespace {
using VertexPair = std::pair<const MeshVertex*, const MeshVertex*>;

VertexPair PairOf(const MeshVertex* a, const MeshVertex* b) {
    return std::less<const MeshVertex*>()(a, b) ? VertexPair(a, b) : VertexPair(b, a);
}

// Bit k: edge k of the face joins a pair in `marked` (sorted), whose vertices are flagged.
uint32_t EdgesAlongMarkedPairs(const MeshFace* f, const std::vector<VertexPair>& marked) {
    uint32_t edges = 0;
    for (int k = 0; k < 3; ++k) {
        const MeshVertex* a = f->corner[k].vertex;
        const MeshVertex* b = f->corner[(k + 1) % 3].vertex;
        if (a->scratch && b->scratch &&
            std::binary_search(marked.begin(), marked.end(), PairOf(a, b)))
            edges |= 1u << k;
    }
    return edges;
}

void PropagateAlong(MeshFace* f, uint32_t edges) {
    for (int k = 0; k < 3; ++k) {
        if (edges & (1u << k))
            PropagateCutMark(f, f->corner[k].vertex, f->corner[(k + 1) % 3].vertex);
    }
}

// PropagateCutMarks; with the faces in a table (list order) the look-ups, which read no flags,
// are shared out over threads first, and the marks then passed on in list order.
void PropagateCutMarksOf(Object* mesh, const std::vector<MeshFace*>& table) {
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        v->scratch = 0;
    std::vector<VertexPair> marked;
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            if (!(f->flags & (kBoolCutMark0 << k))) continue;
            MeshVertex* a = f->corner[k].vertex;
            MeshVertex* b = f->corner[(k + 1) % 3].vertex;
            a->scratch = b->scratch = 1;
            marked.push_back(PairOf(a, b));
        }
    }
    std::sort(marked.begin(), marked.end());
    if (table.empty()) {
        for (MeshFace* f = mesh->faces; f; f = f->next)
            PropagateAlong(f, EdgesAlongMarkedPairs(f, marked));
        return;
    }
    std::vector<uint8_t> edges(table.size());
    MeshFace* const* at = table.data();
    uint8_t* out = edges.data();
    OSIParallelFor(int64_t(table.size()), kSplitRun,
                   [&marked, at, out](int64_t begin, int64_t end) {
                       for (int64_t i = begin; i < end; ++i)
                           out[i] = uint8_t(EdgesAlongMarkedPairs(at[i], marked));
                   });
    for (size_t i = 0; i < table.size(); ++i) {
        if (edges[i]) PropagateAlong(table[i], edges[i]);
    }
}
} // namespace

// Marks are only ever copied between faces along the same two vertices, so the pairs of vertices
// that carry a mark somewhere stay the same throughout, and an edge along no such pair has
// nothing to pass on: its ring walk is skipped. The pairs' vertices are flagged in their scratch
// words to spare most look-ups.
void PropagateCutMarks(Object* mesh) {
    PropagateCutMarksOf(mesh, {});
}

OSIErr SplitIntoPieces(Object* cut, PieceList* pieces) {
    PieceWalks walks;
    if (!ListTable(cut->faces, &walks.faces) || !ListTable(cut->vertices, &walks.vertices))
        return kOSIErrMemory;
    for (size_t i = 0; i < walks.vertices.size(); ++i)
        walks.vertices[i]->index = int32_t(i);
    PropagateCutMarksOf(cut, walks.faces);
    FindAllNeighbours(walks.faces);
    for (;;) {
        MeshPieceNode* node = nullptr;
        if (OSIErr err = ExtractPiece(&walks, &node)) {
            pieces->Free();
            return err;
        }
        if (!node) return kOSINoErr;
        pieces->Prepend(node);
    }
}

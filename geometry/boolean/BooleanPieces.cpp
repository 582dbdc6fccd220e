// Stage 3 of the Boolean engine: a cut mesh split into pieces, the parts bounded by cut-marked
// edges, each found by a walk over face neighbours (numbered in a table first) and copied into
// a Mesh of its own.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "geometry/boolean/BooleanFill.h"
#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/Mesh.h"
#include "platform/types/OSIParallel.h"
#include "scene/object/Object.h"

namespace {
// Faces or vertices to a range of the work shared out over threads.
constexpr int64_t kSplitRun = 2048;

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

// The walks of one cut mesh, over its faces and vertices in list order (each face numbered by
// its place in its first work word, each vertex in its index): the faces' neighbours across
// their edges without a cut mark (as places, -1 for none), each face's state (free, in the
// current walk, in an earlier piece), and the cursor, before which every face is in a piece.
struct PieceWalks {
    static constexpr uint8_t kFree = 0, kInWalk = 1, kInPiece = 2;
    explicit PieceWalks(const CutTables& tables) : faces(tables.faces), vertices(tables.vertices) {}
    const std::vector<MeshFace*>& faces;
    const std::vector<MeshVertex*>& vertices;
    std::vector<int32_t> neighbours; // 3 per face
    std::vector<uint8_t> state;
    size_t cursor = 0;
    std::vector<int32_t> stack;
    std::vector<uint8_t> used; // per vertex
    std::vector<int32_t> pieceFaces, pieceVertices;
    std::vector<MeshVertex*> toVertices;
    std::vector<MeshFace*> toFaces;
};

// Every face's neighbours at once: the ring walks only read, so long lists share them out.
void FindAllNeighbours(PieceWalks* walks) {
    MeshFace* const* at = walks->faces.data();
    const int64_t n = int64_t(walks->faces.size());
    OSIParallelFor(n, kSplitRun, [at](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i)
            at[i]->work[0] = uintptr_t(i);
    });
    walks->neighbours.assign(size_t(3 * n), -1);
    int32_t* out = walks->neighbours.data();
    OSIParallelFor(n, kSplitRun, [at, out](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            const MeshFace* f = at[i];
            for (int k = 0; k < 3; ++k) {
                if (f->flags & (kBoolCutMark0 << k)) continue;
                int j = 0;
                if (const MeshFace* g = f->NeighborAcrossEdge(k, &j))
                    out[3 * i + k] = int32_t(g->work[0]);
            }
        }
    });
}

// The faces reachable from the start over neighbours not in an earlier piece.
void WalkFrom(PieceWalks* walks, int32_t start) {
    walks->stack.clear();
    walks->stack.push_back(start);
    walks->state[size_t(start)] = PieceWalks::kInWalk;
    while (!walks->stack.empty()) {
        const int32_t i = walks->stack.back();
        walks->stack.pop_back();
        for (int k = 0; k < 3; ++k) {
            const int32_t j = walks->neighbours[size_t(3 * i + k)];
            if (j >= 0 && walks->state[size_t(j)] == PieceWalks::kFree) {
                walks->state[size_t(j)] = PieceWalks::kInWalk;
                walks->stack.push_back(j);
            }
        }
    }
}

// Copies the faces of the last walk (and the vertices they use) into a new piece, both in list
// order; the faces join the earlier pieces. A face keeps its flags with bits 28 to 31 cleared,
// its copy has the visited and in-piece bits.
OSIErr BuildPieceMesh(PieceWalks* walks, MeshPieceNode** node) {
    *node = nullptr;
    walks->pieceFaces.clear();
    for (size_t i = walks->cursor; i < walks->state.size(); ++i) {
        if (walks->state[i] != PieceWalks::kInWalk) continue;
        walks->state[i] = PieceWalks::kInPiece;
        walks->pieceFaces.push_back(int32_t(i));
    }
    walks->used.assign(walks->vertices.size(), 0);
    for (const int32_t i : walks->pieceFaces) {
        for (const MeshCorner& c : walks->faces[size_t(i)]->corner)
            walks->used[size_t(c.vertex->index)] = 1;
    }
    walks->pieceVertices.clear();
    for (size_t i = 0; i < walks->used.size(); ++i) {
        if (walks->used[i]) walks->pieceVertices.push_back(int32_t(i));
    }
    const int32_t nV = int32_t(walks->pieceVertices.size());
    const int32_t nF = int32_t(walks->pieceFaces.size());
    std::unique_ptr<MeshPieceNode> made(new (std::nothrow) MeshPieceNode);
    if (!made) return kOSIErrMemory;
    MeshVertex* const* fromV = walks->vertices.data();
    MeshFace* const* fromF = walks->faces.data();
    const int32_t* vertexPlaces = walks->pieceVertices.data();
    const int32_t* facePlaces = walks->pieceFaces.data();
    std::unique_ptr<Mesh> piece(CreateFilledMesh(
        nV, nF, &walks->toVertices, &walks->toFaces,
        [fromV, vertexPlaces](MeshVertex* to, int32_t i) {
            MeshVertex* v = fromV[vertexPlaces[i]];
            for (int k = 0; k < 3; ++k)
                to->work[k] = v->work[k];
            to->position = {float(v->work[0]), float(v->work[1]), float(v->work[2])};
            to->colour = v->colour;
            to->u = v->u;
            to->v = v->v;
            v->scratch = reinterpret_cast<uintptr_t>(to);
        },
        // The faces are filled once every vertex is.
        [fromF, facePlaces](MeshFace* g, int32_t i) {
            MeshFace* f = fromF[facePlaces[i]];
            f->flags = (f->flags & 0x0FFFFFFFu) | kBoolInPiece;
            for (int k = 0; k < 3; ++k)
                g->corner[k].vertex = reinterpret_cast<MeshVertex*>(f->corner[k].vertex->scratch);
            g->flags = f->flags | kBoolVisited;
        }));
    if (!piece) return kOSIErrMemory;
    // Classification and assembly read only the faces and the vertices' values: the rings are
    // left unlinked, assembly links the result's.
    made->mesh = piece.release();
    *node = made.release();
    return kOSINoErr;
}

OSIErr ExtractPiece(PieceWalks* walks, MeshPieceNode** node) {
    *node = nullptr;
    size_t& at = walks->cursor;
    while (at < walks->state.size() && walks->state[at] == PieceWalks::kInPiece)
        ++at;
    if (at == walks->state.size()) return kOSINoErr;
    WalkFrom(walks, int32_t(at));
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
void PropagateCutMarksOf(Object* mesh, const CutTables& tables) {
    const std::vector<MeshFace*>& table = tables.faces;
    std::vector<VertexPair> marked;
    if (table.empty()) {
        for (MeshVertex* v = mesh->vertices; v; v = v->next)
            v->scratch = 0;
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
        for (MeshFace* f = mesh->faces; f; f = f->next)
            PropagateAlong(f, EdgesAlongMarkedPairs(f, marked));
        return;
    }
    MeshVertex* const* vertices = tables.vertices.data();
    OSIParallelFor(int64_t(tables.vertices.size()), kSplitRun,
                   [vertices](int64_t begin, int64_t end) {
                       for (int64_t i = begin; i < end; ++i)
                           vertices[i]->scratch = 0;
                   });
    std::vector<uint8_t> edges(table.size());
    MeshFace* const* at = table.data();
    uint8_t* out = edges.data();
    OSIParallelFor(int64_t(table.size()), kSplitRun, [at, out](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i)
            out[i] = uint8_t((at[i]->flags & kBoolCutMarks) / kBoolCutMark0);
    });
    for (size_t i = 0; i < table.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            if (!(edges[i] & (1u << k))) continue;
            MeshVertex* a = table[i]->corner[k].vertex;
            MeshVertex* b = table[i]->corner[(k + 1) % 3].vertex;
            a->scratch = b->scratch = 1;
            marked.push_back(PairOf(a, b));
        }
    }
    std::sort(marked.begin(), marked.end());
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
    PropagateCutMarksOf(mesh, CutTables());
}

OSIErr SplitIntoPieces(Object* cut, PieceList* pieces) {
    CutTables tables;
    if (!ListTable(cut->faces, &tables.faces) || !ListTable(cut->vertices, &tables.vertices))
        return kOSIErrMemory;
    for (size_t i = 0; i < tables.vertices.size(); ++i)
        tables.vertices[i]->index = int32_t(i);
    return SplitIntoPieces(cut, pieces, tables);
}

OSIErr SplitIntoPieces(Object* cut, PieceList* pieces, const CutTables& tables) {
    PieceWalks walks{tables};
    PropagateCutMarksOf(cut, tables);
    FindAllNeighbours(&walks);
    walks.state.assign(tables.faces.size(), PieceWalks::kFree);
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

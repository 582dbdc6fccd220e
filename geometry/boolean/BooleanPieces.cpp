// Stage 3 of the Boolean engine: a cut mesh split into pieces, the parts bounded by cut-marked
// edges, each found by a depth-first walk over face neighbours (the parent word is the stack)
// and copied into a Mesh of its own.
#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/Mesh.h"
#include "scene/object/Object.h"

namespace {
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

void PieceExpandFace(MeshFace* f) {
    if (f->flags & kBoolVisited) return;
    for (int k = 0; k < 3; ++k) {
        MeshFace* across = nullptr;
        if (!(f->flags & (kBoolCutMark0 << k))) {
            int j = 0;
            across = f->NeighborAcrossEdge(k, &j);
            if (across && (across->flags & kBoolInPiece)) across = nullptr;
        }
        SetPending(f, k, across);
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

// Copies the faces of the current walk (and the vertices they use) into a new piece.
// The faces before `from` all belong to earlier pieces.
OSIErr BuildPieceMesh(Object* cut, MeshFace* from, MeshPieceNode** node) {
    *node = nullptr;
    constexpr uintptr_t kUnused = ~uintptr_t(0);
    for (MeshVertex* v = cut->vertices; v; v = v->next)
        v->scratch = kUnused;
    int32_t nV = 0, nF = 0;
    for (MeshFace* f = from; f; f = f->next) {
        if (!(f->flags & kBoolVisited)) continue;
        ++nF;
        for (MeshCorner& c : f->corner) {
            if (c.vertex->scratch == kUnused) c.vertex->scratch = uintptr_t(nV++);
        }
    }
    std::unique_ptr<Mesh> piece(Mesh::Create(nV, nF));
    if (!piece) return kOSIErrMemory;
    auto* made = new (std::nothrow) MeshPieceNode;
    if (!made) return kOSIErrMemory;
    MeshVertex* to = piece->vertices;
    for (MeshVertex* v = cut->vertices; v; v = v->next) {
        if (v->scratch == kUnused) continue;
        for (int i = 0; i < 3; ++i)
            to->work[i] = v->work[i];
        to->position = {float(v->work[0]), float(v->work[1]), float(v->work[2])};
        to->colour = v->colour;
        to->u = v->u;
        to->v = v->v;
        v->scratch = reinterpret_cast<uintptr_t>(to);
        to = to->next;
    }
    MeshFace* g = piece->faces;
    for (MeshFace* f = from; f; f = f->next) {
        if (!(f->flags & kBoolVisited)) continue;
        f->flags |= kBoolInPiece;
        for (int k = 0; k < 3; ++k)
            g->corner[k].vertex = reinterpret_cast<MeshVertex*>(f->corner[k].vertex->scratch);
        g->flags = f->flags;
        g = g->next;
    }
    // Classification and assembly read only the faces and the vertices' values.
    piece->LinkVertexFaceRings();
    made->mesh = piece.release();
    *node = made;
    return kOSINoErr;
}

// The walks of one cut mesh: the faces of the last walk are the only ones with bits 28 to 30
// set, and every face before the cursor already belongs to a piece.
struct PieceWalks {
    MeshFace* cursor;
    std::vector<MeshFace*> last;
};

OSIErr ExtractPiece(Object* cut, PieceWalks* walks, MeshPieceNode** node) {
    *node = nullptr;
    for (MeshFace* f : walks->last)
        f->flags &= 0x8FFFFFFFu;
    walks->last.clear();
    MeshFace* start = walks->cursor;
    while (start && (start->flags & kBoolInPiece))
        start = start->next;
    walks->cursor = start;
    if (!start) return kOSINoErr;
    start->work[0] = 0;
    for (MeshFace* f = start; f; f = PieceNextFace(f)) {
        if (!(f->flags & kBoolVisited)) walks->last.push_back(f);
        PieceExpandFace(f);
    }
    return BuildPieceMesh(cut, start, node);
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

// Marks are only ever copied between faces along the same two vertices, so the pairs of vertices
// that carry a mark somewhere stay the same throughout, and an edge along no such pair has
// nothing to pass on: its ring walk is skipped. The pairs' vertices are flagged in their scratch
// words to spare most look-ups.
void PropagateCutMarks(Object* mesh) {
    using Pair = std::pair<const MeshVertex*, const MeshVertex*>;
    auto pairOf = [](const MeshVertex* a, const MeshVertex* b) {
        return std::less<const MeshVertex*>()(a, b) ? Pair(a, b) : Pair(b, a);
    };
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        v->scratch = 0;
    std::vector<Pair> marked;
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            if (!(f->flags & (kBoolCutMark0 << k))) continue;
            MeshVertex* a = f->corner[k].vertex;
            MeshVertex* b = f->corner[(k + 1) % 3].vertex;
            a->scratch = b->scratch = 1;
            marked.push_back(pairOf(a, b));
        }
    }
    std::sort(marked.begin(), marked.end());
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            MeshVertex* a = f->corner[k].vertex;
            MeshVertex* b = f->corner[(k + 1) % 3].vertex;
            if (!a->scratch || !b->scratch ||
                !std::binary_search(marked.begin(), marked.end(), pairOf(a, b)))
                continue;
            PropagateCutMark(f, a, b);
        }
    }
}

OSIErr SplitIntoPieces(Object* cut, PieceList* pieces) {
    PropagateCutMarks(cut);
    for (MeshFace* f = cut->faces; f; f = f->next)
        f->flags &= 0x0FFFFFFFu;
    PieceWalks walks{cut->faces, {}};
    for (;;) {
        MeshPieceNode* node = nullptr;
        if (OSIErr err = ExtractPiece(cut, &walks, &node)) {
            pieces->Free();
            return err;
        }
        if (!node) return kOSINoErr;
        pieces->Prepend(node);
    }
}

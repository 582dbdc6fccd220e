// Stage 5 of the Boolean engine: the kept pieces of both meshes copied into one new mesh, each
// vertex remembering the piece it came from (its shade word), then the seams repaired and the
// float positions made from the doubles.
#include <memory>

#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/Mesh.h"
#include "scene/object/Object.h"

namespace {
OSIErr AppendPiece(Object* result, Object* piece, uint32_t source) {
    const int32_t nV = piece->CountVertices(false), nF = piece->CountFaces(false);
    MeshVertex* to = nV > 0 ? result->AddVertices(nV) : nullptr;
    if (nV > 0 && !to) return kOSIErrMemory;
    MeshFace* g = nF > 0 ? result->AddFaces(nF) : nullptr;
    if (nF > 0 && !g) return kOSIErrMemory;
    for (MeshVertex* v = piece->vertices; v; v = v->next, to = to->next) {
        to->position = v->position;
        for (int i = 0; i < 3; ++i)
            to->work[i] = v->work[i];
        to->colour = v->colour;
        to->u = v->u;
        to->v = v->v;
        to->shade = source;
        v->scratch = reinterpret_cast<uintptr_t>(to);
    }
    for (const MeshFace* f = piece->faces; f; f = f->next, g = g->next) {
        for (int k = 0; k < 3; ++k)
            g->corner[k].vertex = reinterpret_cast<MeshVertex*>(f->corner[k].vertex->scratch);
        g->flags = f->flags & 0x0FFFFFFFu;
    }
    return kOSINoErr;
}

// Appends and deletes every piece still in the list; sources count on from *source.
OSIErr AppendPieces(Object* result, PieceList* pieces, uint32_t* source) {
    for (MeshPieceNode* n = pieces->Head(); n; n = n->next) {
        if (!n->mesh) continue;
        if (OSIErr err = AppendPiece(result, n->mesh, ++*source)) return err;
        delete n->mesh;
        n->mesh = nullptr;
    }
    return kOSINoErr;
}
} // namespace

OSIErr AssembleResult(PieceList* piecesFirst, PieceList* piecesSecond, Mesh** result) {
    *result = nullptr;
    std::unique_ptr<Mesh> made(Mesh::Create(0, 0));
    if (!made) return kOSIErrMemory;
    uint32_t source = 0;
    if (OSIErr err = AppendPieces(made.get(), piecesFirst, &source)) return err;
    if (OSIErr err = AppendPieces(made.get(), piecesSecond, &source)) return err;
    // The seam repair walks the rings; the normals come with the last update.
    made->LinkVertexFaceRings();
    if (OSIErr err = RepairSeams(made.get())) return err;
    VertexListFromDouble(made->vertices);
    made->Update();
    *result = made.release();
    return kOSINoErr;
}

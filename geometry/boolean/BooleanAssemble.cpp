// Stage 5 of the Boolean engine: the kept pieces of both meshes moved into one new mesh, each
// vertex remembering the piece it came from (its shade word), then the seams repaired and the
// float positions made from the doubles.
#include <memory>

#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/Mesh.h"
#include "scene/object/Object.h"

namespace {
// The piece's vertices and faces move to the front of the result's lists as they are (as a
// block of copies would go), the vertices marked with the source and the faces' walk bits
// cleared; the rings are the result's to link.
void AppendPiece(Object* result, Object* piece, uint32_t source) {
    if (MeshVertex* first = piece->vertices) {
        MeshVertex* last = first;
        for (MeshVertex* v = first; v; v = v->next) {
            PrefetchAhead(v);
            v->shade = source;
            last = v;
        }
        last->next = result->vertices;
        result->vertices = first;
        piece->vertices = nullptr;
    }
    if (MeshFace* first = piece->faces) {
        MeshFace* last = first;
        for (MeshFace* f = first; f; f = f->next) {
            PrefetchAhead(f);
            f->flags &= 0x0FFFFFFFu;
            last = f;
        }
        last->next = result->faces;
        result->faces = first;
        piece->faces = nullptr;
    }
}

// Appends and deletes every piece still in the list; sources count on from *source.
void AppendPieces(Object* result, PieceList* pieces, uint32_t* source) {
    for (MeshPieceNode* n = pieces->Head(); n; n = n->next) {
        if (!n->mesh) continue;
        AppendPiece(result, n->mesh, ++*source);
        delete n->mesh;
        n->mesh = nullptr;
    }
}
} // namespace

OSIErr AssembleResult(PieceList* piecesFirst, PieceList* piecesSecond, Mesh** result) {
    *result = nullptr;
    std::unique_ptr<Mesh> made(Mesh::Create(0, 0));
    if (!made) return kOSIErrMemory;
    uint32_t source = 0;
    AppendPieces(made.get(), piecesFirst, &source);
    AppendPieces(made.get(), piecesSecond, &source);
    // The seam repair walks the rings; the normals come with the last update.
    made->LinkVertexFaceRings();
    if (OSIErr err = RepairSeams(made.get())) return err;
    VertexListFromDouble(made->vertices);
    made->Update();
    *result = made.release();
    return kOSINoErr;
}

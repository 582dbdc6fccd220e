// MeshDabIndex: a uniform grid over a mesh's view positions for the dabs of one mouse event.
// It answers, in list order, the vertices that a brush frame can reach (those that may pass
// the brush's square bound) and the faces whose projection can hold a view point, so a dab
// need not weigh every vertex nor scan every face. The kernels report the vertices they move
// and the grid follows them. The answers are supersets: a kernel that runs its usual tests on
// them gives the same result, bit for bit, as a run over the whole mesh.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/types/OSIVector.h"

class BrushStroke;
class Object;
struct MeshFace;
struct MeshVertex;

class MeshDabIndex {
public:
    // Forgets the mesh (nothing is answered until the next Build).
    void Clear();
    // The grid over the mesh's view positions, its cells sized for a brush of radius `size`.
    // Borrows each vertex's `index` (list position) and each face's work[0] (list position).
    // False, and nothing built, for a mesh without vertices or with a position not finite.
    bool Build(Object* mesh, float size);
    bool Built() const { return built_; }

    // The vertices, in list order, that can pass the square bound of the frame now set in the
    // stroke engine (tilt included). False when the frame cannot be bounded (axes not unit and
    // square to each other, a size not finite): then every vertex must be visited.
    bool VerticesInReach(const BrushStroke& e, std::vector<MeshVertex*>& out);
    // The faces, in list order, whose view projection can hold (x, y).
    void FacesUnder(float x, float y, std::vector<MeshFace*>& out);
    // A vertex whose view position changed: into the cell it lies in now, and its faces'
    // extent counted.
    void Moved(MeshVertex* v);

private:
    int32_t CellOf(const OSIVector3& p) const;
    void Link(int32_t vertex, int32_t cell);
    void Unlink(int32_t vertex);
    void TakeFaceExtents(const MeshVertex* v);
    template <class Visit> void VisitCells(const int32_t lo[3], const int32_t hi[3], Visit&& visit);
    void CollectCell(int32_t cell, std::vector<MeshVertex*>& out) const;

    bool built_ = false;
    double origin_[3] = {0, 0, 0};
    double cell_ = 1.0;
    int32_t n_[3] = {0, 0, 0};
    double reachMargin_ = 0.0;
    float faceExtent_ = 0.0f; // the largest x or y extent of a face's projection
    std::vector<MeshVertex*> vertices_;
    std::vector<int32_t> cellOf_, next_, prev_; // per vertex; cell n (last) = outside the grid
    std::vector<int32_t> head_;                 // per cell, then the outside list
};

// Runs `weigh` on every vertex the frame set in the engine can reach, in list order: those the
// grid answers (when one is given and built), else all of the mesh's; the grid is told of each
// vertex whose view position `weigh` changed.
template <class Mesh, class Weigh>
void ForEachVertexInReach(Mesh* mesh, MeshDabIndex* reach, const BrushStroke& e, Weigh&& weigh) {
    using Vertex = std::remove_pointer_t<decltype(mesh->vertices)>;
    static std::vector<MeshVertex*> reached; // the user-interface thread's
    const auto visit = [&](Vertex* v) {
        const OSIVector3 before = v->viewPosition;
        weigh(v);
        if (reach && std::memcmp(&before, &v->viewPosition, sizeof before) != 0) reach->Moved(v);
    };
    if (reach && reach->Built() && reach->VerticesInReach(e, reached)) {
        for (MeshVertex* v : reached)
            visit(v);
        return;
    }
    for (Vertex* v = mesh->vertices; v; v = v->next)
        visit(v);
}

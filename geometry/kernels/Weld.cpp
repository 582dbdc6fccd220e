// Welding: each vertex still its own representative claims the unclaimed vertices closer than
// 0.01 that faces use, found through a hashed grid (WeldMesh) or the face tree
// (WeldVerticesNear); face corners follow the claims to the surviving vertex, and faces and
// vertices left over are dropped. Nothing is averaged.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/BoxTreeWalk.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"

using namespace kernels;

namespace {
constexpr float kWeldDistance = 0.01f;

float Distance(const OSIVector3& a, const OSIVector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// The vertices that faces use, bucketed by cells of a little over twice the weld distance, so a
// query box meets at most two cells along each axis. Each bucket entry carries a copy of the
// position and whether the vertex has taken another representative.
class WeldGrid {
public:
    // Collects the used vertices; every vertex of the mesh is its own representative afterwards.
    explicit WeldGrid(Object* mesh);
    // WeldVerticesNear through the grid.
    void ClaimNear(MeshVertex* v);

private:
    static constexpr double kCellsPerUnit = 1.0 / 0.0203;
    // Wider than the weld distance by more than the rounding of a float difference, so every
    // vertex the distance test accepts lies inside the searched cells.
    static constexpr double kReach = 0.0101;
    struct Entry {
        float x, y, z;
        uint32_t claimed;
        MeshVertex* vertex;
    };
    struct Slot {
        int32_t cx, cy, cz;
        int32_t cell; // -1: empty
    };
    static int32_t CellOf(double c) {
        const double k = std::floor(c * kCellsPerUnit);
        return k < -1e9 ? -1000000000 : k > 1e9 ? 1000000000 : int32_t(k);
    }
    static uint64_t Hash(int32_t x, int32_t y, int32_t z) {
        uint64_t h = uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full;
        h ^= uint64_t(uint32_t(z)) * 0x165667B19E3779F9ull;
        return h ^ (h >> 29);
    }
    // The slot of a cell, or of the empty slot where it would go.
    Slot& Find(int32_t x, int32_t y, int32_t z) {
        for (uint64_t i = Hash(x, y, z) & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.cell < 0 || (s.cx == x && s.cy == y && s.cz == z)) return s;
        }
    }

    std::vector<Slot> slots_;
    uint64_t mask_ = 0;
    std::vector<uint32_t> cellStart_; // cell c holds entries_[cellStart_[c] .. cellStart_[c + 1])
    std::vector<Entry> entries_;
};

WeldGrid::WeldGrid(Object* mesh) {
    // Representatives start null; a face corner meeting a null one collects its vertex.
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        SetRep(v, nullptr);
    std::vector<MeshVertex*> used;
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        for (MeshCorner& c : f->corner) {
            if (!Rep(c.vertex)) {
                SetRep(c.vertex, c.vertex);
                used.push_back(c.vertex);
            }
        }
    }
    SetRepsToSelf(mesh);
    size_t size = 16;
    while (size < 2 * used.size())
        size *= 2;
    slots_.assign(size, Slot{0, 0, 0, -1});
    mask_ = size - 1;
    // Cells numbered in order of first use; then counted, and the entries laid out cell by cell.
    std::vector<int32_t> cellOf(used.size());
    int32_t cells = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        const OSIVector3& p = used[i]->position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            cellOf[i] = -1; // never within any distance of anything
            continue;
        }
        const int32_t x = CellOf(p.x), y = CellOf(p.y), z = CellOf(p.z);
        Slot& s = Find(x, y, z);
        if (s.cell < 0) s = Slot{x, y, z, cells++};
        cellOf[i] = s.cell;
    }
    cellStart_.assign(size_t(cells) + 1, 0);
    for (int32_t c : cellOf)
        if (c >= 0) ++cellStart_[size_t(c) + 1];
    for (size_t c = 0; c < size_t(cells); ++c)
        cellStart_[c + 1] += cellStart_[c];
    entries_.resize(cellStart_.back());
    std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < used.size(); ++i) {
        if (cellOf[i] < 0) continue;
        const OSIVector3& p = used[i]->position;
        entries_[fill[size_t(cellOf[i])]++] = Entry{p.x, p.y, p.z, 0, used[i]};
    }
}

void WeldGrid::ClaimNear(MeshVertex* v) {
    const OSIVector3& p = v->position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    const int32_t x0 = CellOf(p.x - kReach), x1 = CellOf(p.x + kReach);
    const int32_t y0 = CellOf(p.y - kReach), y1 = CellOf(p.y + kReach);
    const int32_t z0 = CellOf(p.z - kReach), z1 = CellOf(p.z + kReach);
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t z = z0; z <= z1; ++z) {
                const Slot& s = Find(x, y, z);
                if (s.cell < 0) continue;
                Entry* e = &entries_[cellStart_[size_t(s.cell)]];
                Entry* end = &entries_[0] + cellStart_[size_t(s.cell) + 1];
                for (; e != end; ++e) {
                    if (e->claimed || e->vertex == v) continue;
                    if (Distance(p, {e->x, e->y, e->z}) < kWeldDistance) {
                        e->claimed = 1;
                        SetRep(e->vertex, v);
                    }
                }
            }
        }
    }
}
} // namespace

void WeldVerticesNear(Object* mesh, MeshVertex* v) {
    const OSIVector3& p = v->position;
    OSIBox3 query;
    query.Set({p.x - kWeldDistance, p.y - kWeldDistance, p.z - kWeldDistance},
              {p.x + kWeldDistance, p.y + kWeldDistance, p.z + kWeldDistance});
    BoxTreeWalkFaces(
        mesh->FaceTree(), [&query](const BoxTree& node) { return node.box.Overlaps(query); },
        [v](MeshFace* f) {
            for (MeshCorner& c : f->corner) {
                if (Rep(c.vertex) == c.vertex &&
                    Distance(v->position, c.vertex->position) < kWeldDistance)
                    SetRep(c.vertex, v);
            }
        });
}

Mesh* WeldMesh(Object* mesh) {
    Mesh* copy = MeshDuplicate(mesh, false);
    if (!copy) return nullptr;
    try {
        WeldGrid grid(copy);
        for (MeshVertex* v = copy->vertices; v; v = v->next) {
            if (Rep(v) == v) grid.ClaimNear(v);
        }
    } catch (const std::bad_alloc&) {
        delete copy;
        return nullptr;
    }
    // A vertex that no query reached (used by no face) can claim an earlier centre, so claims
    // form chains; each claim points to a later query, so every chain ends.
    for (MeshFace* f = copy->faces; f; f = f->next) {
        for (MeshCorner& c : f->corner) {
            MeshVertex* r = c.vertex;
            while (Rep(r) != r)
                r = Rep(r);
            c.vertex = r;
        }
    }
    DropCollapsedFaces(copy);
    copy->Update();
    return copy;
}

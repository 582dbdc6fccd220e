// Welding: each vertex still its own representative claims the unclaimed vertices closer than
// 0.01 that faces use, found through a hashed grid (WeldMesh) or the face tree
// (WeldVerticesNear); face corners follow the claims to the surviving vertex, and faces and
// vertices left over are dropped. Nothing is averaged. WeldMesh works on arrays of the source's
// positions and corner numbers and makes only the records that survive.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/BoxTreeWalk.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "platform/types/OSIParallel.h"

using namespace kernels;

namespace {
constexpr float kWeldDistance = 0.01f;
constexpr uint32_t kNone = 0xFFFFFFFFu;

float Distance(const OSIVector3& a, const OSIVector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool IsFinite(const OSIVector3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The records of a list in list order, asking early for the record that lies as far beyond the
// current one as the one 32 steps back lies behind it: exact for records laid out upwards, or
// downwards in runs of a few (lists made a few records at a time), a harmless hint otherwise.
// A walk otherwise waits on memory at every step. Throws std::bad_alloc.
template <class T> void ListRecords(T* head, std::vector<T*>* table) {
    constexpr uint32_t kBack = 32;
    uintptr_t back[kBack] = {};
    uint32_t k = 0;
    for (T* p = head; p; p = p->next, ++k) {
        const auto at = reinterpret_cast<uintptr_t>(p);
        const uintptr_t old = back[k % kBack];
        back[k % kBack] = at;
        if (old) {
            const uintptr_t ahead = at + (at - old);
            __builtin_prefetch(reinterpret_cast<const void*>(ahead + offsetof(T, next)));
        }
        table->push_back(p);
    }
}

// The source as arrays: its vertices in list order with their positions, and every face's
// corners as vertex numbers in face order.
struct Source {
    std::vector<MeshVertex*> vertex;
    std::vector<OSIVector3> position;
    std::vector<uint32_t> corner;
};

// False when a face has a corner without a vertex or with one outside the vertex list. Numbers
// the source vertices in their scratch words. Throws std::bad_alloc.
bool ReadSource(Object* mesh, Source* s) {
    // The faces first: three vertices a face is room enough for most meshes' vertex table
    // (room never written costs nothing). Without that room the table grows as it goes.
    std::vector<MeshFace*> faces;
    ListRecords(mesh->faces, &faces);
    try {
        s->vertex.reserve(3 * faces.size() + 64);
    } catch (const std::bad_alloc&) {
    }
    ListRecords(mesh->vertices, &s->vertex);
    const size_t n = s->vertex.size();
    s->position.resize(n);
    MeshVertex* const* vertex = s->vertex.data();
    OSIVector3* position = s->position.data();
    OSIParallelFor(int64_t(n), kParallelRecords, [vertex, position](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            if (i + 8 < end) __builtin_prefetch(vertex[i + 8]);
            vertex[i]->scratch = uintptr_t(i);
            position[i] = vertex[i]->position;
        }
    });
    s->corner.resize(3 * faces.size());
    std::atomic<bool> valid{true};
    MeshFace* const* face = faces.data();
    uint32_t* corner = s->corner.data();
    OSIParallelFor(int64_t(faces.size()), kParallelRecords,
                   [vertex, n, face, corner, &valid](int64_t begin, int64_t end) {
                       for (int64_t i = begin; i < end; ++i) {
                           if (i + 8 < end) __builtin_prefetch(face[i + 8]);
                           for (int k = 0; k < 3; ++k) {
                               const MeshVertex* v = face[i]->corner[k].vertex;
                               if (!v || v->scratch >= n || vertex[v->scratch] != v) {
                                   valid.store(false, std::memory_order_relaxed);
                                   return;
                               }
                               corner[3 * i + k] = uint32_t(v->scratch);
                           }
                       }
                   });
    return valid.load();
}

// The used vertices with finite positions, bucketed by cells of four times the reach of a query,
// so a query box meets one or two cells along each axis (one about half the time). Each bucket
// entry is a vertex number with a mark once the vertex has taken another representative (or
// from the start, for an unused one).
class WeldGrid {
public:
    // `scratch`: n numbers of working room. Throws std::bad_alloc.
    WeldGrid(const Source& s, const std::vector<uint8_t>& used, uint32_t* scratch);
    // Every unclaimed grid vertex but i nearer than the weld distance to it takes i as its
    // representative.
    void ClaimNear(uint32_t i, uint32_t* rep);

private:
    // Wider than the weld distance by more than the rounding of a float difference, so every
    // vertex the distance test accepts lies inside the searched cells.
    static constexpr double kReach = 0.0101;
    static constexpr double kCellsPerUnit = 1.0 / (4.0 * kReach);
    static constexpr uint32_t kClaimed = 0x80000000u;
    struct Cell {
        int32_t x, y, z;
        uint32_t start; // its entries run to the next cell's start
    };
    // floor(c / cell size), clamped to +-1e9 (NaN to -1e9); without a call to floor.
    static int32_t CellOf(double c) {
        const double t = c * kCellsPerUnit;
        if (!(t > -1e9)) return -1000000000;
        if (t > 1e9) return 1000000000;
        const auto k = int32_t(t); // towards zero
        return double(k) > t ? k - 1 : k;
    }
    static uint64_t Hash(int32_t x, int32_t y, int32_t z) {
        uint64_t h = uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full;
        h ^= uint64_t(uint32_t(z)) * 0x165667B19E3779F9ull;
        return h ^ (h >> 29);
    }
    // The cell's number, or kNone.
    uint32_t Find(int32_t x, int32_t y, int32_t z) const {
        for (uint64_t i = Hash(x, y, z) & mask_;; i = (i + 1) & mask_) {
            const uint32_t c = slots_[i];
            if (c == kNone) return kNone;
            const Cell& cell = cells_[c];
            if (cell.x == x && cell.y == y && cell.z == z) return c;
        }
    }
    // The cell's number, made (with no entries) when it is new.
    uint32_t Add(int32_t x, int32_t y, int32_t z);
    void Place(uint32_t cell);

    const OSIVector3* position_;
    std::vector<uint32_t> slots_; // cell numbers, kNone for empty
    uint64_t mask_ = 0;
    std::vector<Cell> cells_; // and one past the last, where the last cell's entries end
    std::vector<uint32_t> entries_;
};

void WeldGrid::Place(uint32_t cell) {
    const Cell& c = cells_[cell];
    uint64_t i = Hash(c.x, c.y, c.z) & mask_;
    while (slots_[i] != kNone)
        i = (i + 1) & mask_;
    slots_[i] = cell;
}

uint32_t WeldGrid::Add(int32_t x, int32_t y, int32_t z) {
    const uint32_t found = Find(x, y, z);
    if (found != kNone) return found;
    if (2 * (cells_.size() + 1) > slots_.size()) {
        slots_.assign(2 * slots_.size(), kNone);
        mask_ = slots_.size() - 1;
        for (uint32_t c = 0; c < cells_.size(); ++c)
            Place(c);
    }
    cells_.push_back(Cell{x, y, z, 0});
    const auto cell = uint32_t(cells_.size() - 1);
    Place(cell);
    return cell;
}

WeldGrid::WeldGrid(const Source& s, const std::vector<uint8_t>& used, uint32_t* cellOf)
    : position_(s.position.data()) {
    const size_t n = s.position.size();
    // Room for a cell per eight vertices (the copies of a vertex in an exploded mesh share one),
    // slots half full; more is made as cells come.
    size_t size = 64;
    while (size < n / 4)
        size *= 2;
    slots_.assign(size, kNone);
    cells_.reserve(size / 2);
    mask_ = slots_.size() - 1;
    // Cells numbered in order of first use and their entries counted; then the entries laid out
    // cell by cell.
    for (size_t i = 0; i < n; ++i) {
        const OSIVector3& p = position_[i];
        if (!IsFinite(p)) { // never within any distance of anything
            cellOf[i] = kNone;
            continue;
        }
        const uint32_t c = Add(CellOf(p.x), CellOf(p.y), CellOf(p.z));
        cellOf[i] = c;
        ++cells_[c].start;
    }
    uint32_t end = 0;
    for (Cell& c : cells_) {
        end += c.start;
        c.start = end;
    }
    cells_.push_back(Cell{0, 0, 0, end});
    entries_.resize(end);
    for (size_t i = n; i-- > 0;) {
        if (cellOf[i] == kNone) continue;
        entries_[--cells_[cellOf[i]].start] = uint32_t(i) | (used[i] ? 0 : kClaimed);
    }
}

void WeldGrid::ClaimNear(uint32_t i, uint32_t* rep) {
    const OSIVector3 p = position_[i];
    const int32_t x0 = CellOf(p.x - kReach), x1 = CellOf(p.x + kReach);
    const int32_t y0 = CellOf(p.y - kReach), y1 = CellOf(p.y + kReach);
    const int32_t z0 = CellOf(p.z - kReach), z1 = CellOf(p.z + kReach);
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t z = z0; z <= z1; ++z) {
                const uint32_t c = Find(x, y, z);
                if (c == kNone) continue;
                uint32_t* e = entries_.data() + cells_[c].start;
                uint32_t* last = entries_.data() + cells_[c + 1].start;
                for (; e != last; ++e) {
                    if ((*e & kClaimed) || *e == i) continue;
                    if (Distance(p, position_[*e]) < kWeldDistance) {
                        rep[*e] = i;
                        *e |= kClaimed;
                    }
                }
            }
        }
    }
}

// The welded geometry as numbers: the source vertices that stay, in the order of the result's
// list (the reverse of the source's), and the result's faces' corners as numbers into them, in
// the result's face order (the reverse of the source's), in place of the source's corners.
// Throws std::bad_alloc.
void Weld(Source* s, std::vector<uint32_t>* kept) {
    const size_t n = s->vertex.size();
    std::vector<uint8_t> used(n, 0);
    for (uint32_t c : s->corner)
        used[c] = 1;
    std::vector<uint32_t> rep(n);
    {
        WeldGrid grid(*s, used, rep.data());
        for (size_t i = 0; i < n; ++i)
            rep[i] = uint32_t(i);
        for (size_t i = 0; i < n; ++i) {
            if (rep[i] == i && IsFinite(s->position[i])) grid.ClaimNear(uint32_t(i), rep.data());
        }
    }
    // A vertex that no query reached (used by no face) can claim an earlier centre, so claims
    // form chains; each claim points to a later query, so every chain ends. The faces that stay
    // are moved to the front.
    std::vector<uint32_t>& corner = s->corner;
    const size_t faces = corner.size() / 3;
    size_t stay = 0;
    for (size_t f = 0; f < faces; ++f) {
        uint32_t r[3];
        for (int k = 0; k < 3; ++k) {
            uint32_t v = corner[3 * f + size_t(k)];
            while (rep[v] != v)
                v = rep[v];
            r[k] = v;
        }
        if (r[0] == r[1] || r[1] == r[2] || r[0] == r[2]) continue;
        for (int k = 0; k < 3; ++k)
            corner[3 * stay + size_t(k)] = r[k];
        ++stay;
    }
    corner.resize(3 * stay);
    // Numbers in the result: the kept vertices from the end of the source list.
    std::vector<uint32_t>& number = rep; // no longer needed
    std::fill(number.begin(), number.end(), kNone);
    for (uint32_t v : corner)
        number[v] = 0;
    uint32_t count = 0;
    for (size_t i = n; i-- > 0;) {
        if (number[i] == kNone) continue;
        number[i] = count++;
        kept->push_back(uint32_t(i));
    }
    for (size_t f = 0; f < stay / 2; ++f)
        std::swap_ranges(&corner[3 * f], &corner[3 * f + 3], &corner[3 * (stay - 1 - f)]);
    for (uint32_t& c : corner)
        c = number[c];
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
    if (!mesh) return nullptr;
    Source source;
    std::vector<uint32_t> kept;
    try {
        if (!ReadSource(mesh, &source)) return nullptr;
        Weld(&source, &kept);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Mesh* copy = Mesh::Create(0, 0);
    if (!copy) return nullptr;
    if (copy->CopyFrom(mesh) != kOSINoErr) {
        delete copy;
        return nullptr;
    }
    const auto nv = int32_t(kept.size());
    const auto nf = int32_t(source.corner.size() / 3);
    if (nf == 0) return copy;
    std::vector<MeshVertex*> vertices;
    std::vector<MeshFace*> faces;
    try {
        vertices.resize(size_t(nv));
        faces.resize(size_t(nf));
    } catch (const std::bad_alloc&) {
        delete copy;
        return nullptr;
    }
    // The vertices with the source's attributes, numbered as the low-detail build numbers them.
    MeshVertex* const* from = source.vertex.data();
    const uint32_t* keptVertex = kept.data();
    copy->vertices = AllocatePooledListParallel<MeshVertex>(
        MeshVertexPool(), nv,
        [from, keptVertex](MeshVertex* v, int32_t i) {
            CopyVertexAttributes(v, from[keptVertex[i]]);
            v->scratch = uintptr_t(i);
        },
        nullptr, vertices.data());
    if (!copy->vertices) {
        delete copy;
        return nullptr;
    }
    MeshVertex* const* table = vertices.data();
    const uint32_t* corner = source.corner.data();
    copy->faces = AllocatePooledListParallel<MeshFace>(
        MeshFacePool(), nf,
        [table, corner](MeshFace* f, int32_t i) {
            for (int k = 0; k < 3; ++k)
                f->corner[k].vertex = table[corner[3 * size_t(i) + size_t(k)]];
        },
        nullptr, faces.data());
    if (!copy->faces) {
        delete copy;
        return nullptr;
    }
    // What Update makes: the rings, the quick-drawing faces (beside the normals) and the normals.
    copy->LinkVertexFaceRings();
    {
        OSIBackgroundTask lowDetail([copy, table, nv, corner, nf] {
            copy->lowDetailFaces = ClusterLowDetailFaces(table, nv, corner, nf);
        });
        Object::ComputeFaceNormalsOf(faces);
        Object::ComputeVertexNormalsOf(vertices);
    }
    return copy;
}

// Welding: each vertex still its own representative claims the unclaimed vertices closer than
// 0.01 that faces use, found through a grid of hashed cells (WeldMesh) or the face tree
// (WeldVerticesNear); face corners follow the claims to the surviving vertex, and faces and
// vertices left over are dropped. Nothing is averaged. WeldMesh works on arrays of the source's
// positions and corner numbers and makes only the records that survive.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/BoxTreeWalk.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "platform/types/OSIBulk.h"
#include "platform/types/OSIParallel.h"
#include "scene/object/SlotLinks.h"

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

template <class T> using Bulk = std::vector<T, OSIBulkAllocator<T>>;

// Work shared over threads in ranges of this many items.
constexpr int64_t kGrain = 16384;

// A walk through the records of a list in list order into a table, asking early for the record
// that lies as far beyond the current one as the one 48 steps back lies behind it: exact for
// records laid out upwards, or in any repeating pattern of steps whose period divides 48 (lists
// made a few records at a time, runs of records freed and made again), a harmless hint
// otherwise. A walk otherwise waits on memory at every step.
template <class T> class ListWalk {
public:
    ListWalk(T* head, Bulk<T*>* table) : at_(head), table_(table) {}
    // The record the next step takes, null at the end.
    T* At() const { return at_; }
    // One step; false at the end. Throws std::bad_alloc.
    bool Step() {
        if (!at_) return false;
        const auto at = reinterpret_cast<uintptr_t>(at_);
        const uintptr_t old = back_[k_ % kBack];
        back_[k_ % kBack] = at;
        ++k_;
        if (old) {
            const uintptr_t ahead = at + (at - old);
            __builtin_prefetch(reinterpret_cast<const void*>(ahead + offsetof(T, next)));
        }
        table_->push_back(at_);
        at_ = at_->next;
        return true;
    }

private:
    static constexpr uint32_t kBack = 48;
    T* at_;
    Bulk<T*>* table_;
    uintptr_t back_[kBack] = {};
    uint32_t k_ = 0;
};

// The source as arrays: its vertices in list order with their positions, every face's corners
// as vertex numbers in face order, and the vertices' marks and numbers the claims start from.
struct Source {
    Bulk<MeshVertex*> vertex;
    Bulk<OSIVector3> position;
    Bulk<uint32_t> corner;
    Bulk<uint8_t> used; // 1 for a vertex some face uses
    Bulk<uint32_t> rep; // each vertex's own number, for the claims
};

// One list into a table in list order, walked along its records on one thread while other
// threads read the link table of its pool (when the pool has one): once the whole table is read,
// the walk goes on through it from where it is, and once the walk is over, the rest of the table
// is left unread. Either way the table holds the same records in the same order.
template <class T> class ListRead {
public:
    ListRead(T* head, RecordPool& pool, Bulk<T*>* out)
        : at_(head), out_(out), table_(head && links_.Prepare(pool)),
          slabs_(table_ ? links_.Slabs() : 0) {}
    // The walk; on one thread.
    void Walk() {
        try {
            // Room for every slot at most (a list of records outside the slabs grows it), taken
            // from the system only as it is used: growing it as the walk goes would copy it. The
            // room stays the same while the pool grows, so a weld run again reuses the block.
            out_->reserve(table_ ? links_.Room() : size_t(1) << 16);
            bool tableLeft = table_;
            ListWalk<T> walk(at_, out_);
            while (walk.At()) {
                if (tableLeft && read_.load(std::memory_order_acquire) == slabs_) {
                    tableLeft = false;
                    T* rest = links_.Walk(walk.At(), [this](T* p) { out_->push_back(p); });
                    walk = ListWalk<T>(rest, out_);
                    continue;
                }
                for (int k = 0; k < kStepsBetweenLooks && walk.Step(); ++k) {
                }
            }
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
        over_.store(true, std::memory_order_relaxed);
    }
    // Slabs of the table while any are left and the walk goes on; on any threads.
    void ReadTable() {
        while (!over_.load(std::memory_order_relaxed)) {
            const size_t s = taken_.fetch_add(1, std::memory_order_relaxed);
            if (s >= slabs_) return;
            links_.ReadSlab(s);
            read_.fetch_add(1, std::memory_order_release);
        }
    }
    // After the walk: whether memory ran out.
    bool Failed() const { return failed_; }

private:
    static constexpr int kStepsBetweenLooks = 256;
    T* at_;
    Bulk<T*>* out_;
    SlotLinks<T> links_;
    const bool table_;
    const size_t slabs_;
    std::atomic<size_t> taken_{0}, read_{0};
    std::atomic<bool> over_{false};
    bool failed_ = false;
};

// The vertex and face lists of the mesh in list order, walked side by side, the other threads
// reading the link tables for both walks (and a walker whose walk is over, the other walk's).
// Throws std::bad_alloc.
struct BothLists {
    BothLists(Object* mesh, Bulk<MeshFace*>* faces, Bulk<MeshVertex*>* vertices)
        : vertexList(mesh->vertices, MeshVertexPool(), vertices),
          faceList(mesh->faces, MeshFacePool(), faces) {}
    ListRead<MeshVertex> vertexList;
    ListRead<MeshFace> faceList;
};

void ReadLists(Object* mesh, Bulk<MeshFace*>* faces, Bulk<MeshVertex*>* vertices) {
    const auto lists = std::make_unique<BothLists>(mesh, faces, vertices);
    ListRead<MeshVertex>& vertexList = lists->vertexList;
    ListRead<MeshFace>& faceList = lists->faceList;
    OSIParallelFor(std::max(2, OSIParallelThreads()), 1, [&](int64_t begin, int64_t end) {
        for (int64_t w = begin; w < end; ++w) {
            if (w == 0) {
                vertexList.Walk();
                faceList.ReadTable();
            } else if (w == 1) {
                faceList.Walk();
                vertexList.ReadTable();
            } else {
                vertexList.ReadTable();
                faceList.ReadTable();
            }
        }
    });
    if (vertexList.Failed() || faceList.Failed()) throw std::bad_alloc();
}

// False when a face has a corner without a vertex or with one outside the vertex list. Numbers
// the source vertices in their scratch words and marks those the faces use. Throws
// std::bad_alloc.
bool ReadSource(Object* mesh, Source* s) {
    Bulk<MeshFace*> faces;
    ReadLists(mesh, &faces, &s->vertex);
    const size_t n = s->vertex.size();
    s->position.resize(n);
    s->used.resize(n);
    s->rep.resize(n);
    MeshVertex* const* vertex = s->vertex.data();
    OSIVector3* position = s->position.data();
    uint8_t* used = s->used.data();
    uint32_t* rep = s->rep.data();
    OSIParallelFor(int64_t(n), kParallelRecords,
                   [vertex, position, used, rep](int64_t begin, int64_t end) {
                       for (int64_t i = begin; i < end; ++i) {
                           if (i + 8 < end) __builtin_prefetch(vertex[i + 8]);
                           vertex[i]->scratch = uintptr_t(i);
                           position[i] = vertex[i]->position;
                           used[i] = 0;
                           rep[i] = uint32_t(i);
                       }
                   });
    s->corner.resize(3 * faces.size());
    std::atomic<bool> valid{true};
    MeshFace* const* face = faces.data();
    uint32_t* corner = s->corner.data();
    OSIParallelFor(
        int64_t(faces.size()), kParallelRecords,
        [vertex, n, face, corner, used, &valid](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i) {
                if (i + 8 < end) __builtin_prefetch(face[i + 8]);
                for (int k = 0; k < 3; ++k) {
                    const MeshVertex* v = face[i]->corner[k].vertex;
                    if (!v || v->scratch >= n || vertex[v->scratch] != v) {
                        valid.store(false, std::memory_order_relaxed);
                        return;
                    }
                    corner[3 * i + k] = uint32_t(v->scratch);
                    std::atomic_ref<uint8_t>(used[v->scratch]).store(1, std::memory_order_relaxed);
                }
            }
        });
    return valid.load();
}

// [0, n) in ranges of kGrain items, counted on several threads, with each range's first place
// in the layout the counts make: its count's exclusive prefix sum.
class RangeLayout {
public:
    // count(begin, end) counts a range. Throws std::bad_alloc.
    template <class Count> RangeLayout(size_t n, Count&& count) : n_(n) {
        const size_t ranges = (n + size_t(kGrain) - 1) / size_t(kGrain);
        first_.assign(ranges + 1, 0);
        uint64_t* at = first_.data();
        OSIParallelFor(int64_t(ranges), 1, [&count, at, n](int64_t begin, int64_t end) {
            for (int64_t r = begin; r < end; ++r)
                at[r + 1] = count(Begin(r), std::min(n, Begin(r + 1)));
        });
        for (size_t r = 0; r < ranges; ++r)
            first_[r + 1] += first_[r];
    }
    uint64_t Total() const { return first_.back(); }
    // place(begin, end, first) lays out a range from its first place, several ranges at once.
    template <class Place> void Lay(Place&& place) const {
        const uint64_t* at = first_.data();
        const size_t n = n_;
        OSIParallelFor(int64_t(first_.size() - 1), 1, [&place, at, n](int64_t begin, int64_t end) {
            for (int64_t r = begin; r < end; ++r)
                place(Begin(r), std::min(n, Begin(r + 1)), at[r]);
        });
    }

private:
    static size_t Begin(int64_t range) { return size_t(range) * size_t(kGrain); }
    size_t n_;
    std::vector<uint64_t> first_;
};

// A position by its bits: equal keys, the same place.
struct PlaceKey {
    uint32_t bits[3];
    PlaceKey() = default;
    explicit PlaceKey(const OSIVector3& p) { std::memcpy(bits, &p, sizeof bits); }
    bool operator==(const PlaceKey&) const = default;
    uint64_t Hash() const {
        const uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^
                           bits[2] * 0x165667B19E3779F9ull;
        return h ^ (h >> 29);
    }
};

// The claims of the tolerance rule through a grid of cells four times the reach of a query wide,
// so a query box meets one or two cells along each axis (one about half the time).
//
// Vertices at exactly the same place share their fate. Those a face uses are claimed together
// (by one query, which finds them all unclaimed or all claimed), or, when nothing claims them
// before the first of them, that one claims the rest. So the grid holds only the first used
// vertex of each place and every unused finite vertex (unused ones are never claimed, but still
// claim); the other used ones take the representative of their place's first. Each
// representative so given is the end of the chain the vertex would have had, and only the
// chains' ends are ever used.
//
// The finite vertices go by the hash of their cell to partitions, in list order within each, and
// every partition finds its places and fills its cells on one thread, in tables of its own small
// enough for the core's caches; the cells then hold their vertices in list order. Queries look
// cells up in the tables of any partition.
class WeldGrid {
public:
    // Clears the used marks. Throws std::bad_alloc.
    WeldGrid(const OSIVector3* position, uint8_t* used, size_t n);
    // Every claim, into rep (each vertex its own representative before).
    void Claim(uint32_t* rep);

private:
    struct Entry {
        PlaceKey key;
        uint32_t vertex; // with kUsed for a used one
    };
    // A cell's coordinates and its vertices' span of grid_ (end with kLone once its claims are
    // made).
    struct Cell {
        int32_t x, y, z;
        uint32_t begin, end;
    };
    // Wider than the weld distance by more than the rounding of a float difference, so every
    // vertex the distance test accepts lies inside the searched cells.
    static constexpr double kReach = 0.0101;
    static constexpr double kCellsPerUnit = 1.0 / (4.0 * kReach);
    static constexpr uint32_t kUsed = 0x80000000u;
    static constexpr uint32_t kClaimed = 0x80000000u; // on a grid_ entry
    static constexpr uint32_t kLone = 0x80000000u;    // on a cell's end
    static constexpr uint32_t kInCell = 0x80000000u;  // on follow_ while the cells fill
    static constexpr uint32_t kNoUsed = kNone;
    static constexpr uint8_t kNotFinite = 0xFF;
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
    size_t PartOf(uint64_t hash) const { return parts_ == 1 ? 0 : size_t(hash >> shift_); }
    // The cell's number in cells_, or kNone.
    uint32_t Find(int32_t x, int32_t y, int32_t z) const {
        const uint64_t h = Hash(x, y, z);
        const size_t p = PartOf(h);
        const uint32_t* table = tables_.data() + tableAt_[p];
        const uint64_t mask = tableAt_[p + 1] - tableAt_[p] - 1;
        for (uint64_t k = h & mask;; k = (k + 1) & mask) {
            const uint32_t c = table[k];
            if (c == kNone) return kNone;
            const Cell& cell = cells_[c];
            if (cell.x == x && cell.y == y && cell.z == z) return c;
        }
    }
    // Partition p's places and cells, on one thread, the places in a table of at least the
    // partition's table size. Out of line: inlined into the loop that hands the partitions out,
    // its loops take more instructions.
    [[gnu::noinline]] void Fill(size_t p, uint32_t* placeTable);
    // Whether no other cell is occupied within the reach of the cell's vertices.
    bool Lone(const Cell& cell) const;
    // Every unclaimed vertex of cell c but i nearer than the weld distance to i (at p) takes i as
    // its representative.
    void ClaimIn(uint32_t i, const OSIVector3& p, const Cell& c, uint32_t* rep) {
        uint32_t* e = grid_.data() + c.begin;
        const uint32_t* last = grid_.data() + (c.end & ~kLone);
        const OSIVector3* at = gridPosition_.data() + c.begin;
        for (; e != last; ++e, ++at) {
            if ((*e & kClaimed) || *e == i) continue;
            if (Distance(p, *at) < kWeldDistance) {
                rep[*e] = i;
                *e |= kClaimed;
            }
        }
    }

    const OSIVector3* position_;
    size_t parts_ = 1;
    int shift_ = 64;
    // Partition p has entries, cells and grid_ slots from start_[p] (up to start_[p + 1]) and
    // table slots from tableAt_[p] (a power of two of them, up to tableAt_[p + 1]).
    Bulk<uint32_t> start_, tableAt_, cellCount_;
    Bulk<Entry> entries_;
    // Each entry's place's first used vertex when it is used but not in the grid, else kNone.
    Bulk<uint32_t> follow_;
    Bulk<Cell> cells_;
    Bulk<uint32_t> grid_;   // the cells' vertices, kClaimed once claimed (or unused)
    Bulk<OSIVector3> gridPosition_; // their positions
    Bulk<uint32_t> tables_; // cell numbers
};

WeldGrid::WeldGrid(const OSIVector3* position, uint8_t* used, size_t n) : position_(position) {
    // Partitions of a few thousand vertices, fewer than kNotFinite.
    while (parts_ < 128 && parts_ * 4096 < n) {
        parts_ *= 2;
        --shift_;
    }
    const size_t parts = parts_;
    const size_t ranges = (n + size_t(kGrain) - 1) / size_t(kGrain);
    Bulk<uint8_t> partOf(n);
    Bulk<uint32_t> at(ranges * parts); // each range's count in each partition, then its start
    uint8_t* part = partOf.data();
    uint32_t* count = at.data();
    OSIParallelFor(int64_t(ranges), 1, [this, position, n, parts, part, count](int64_t r0,
                                                                             int64_t r1) {
        for (int64_t r = r0; r < r1; ++r) {
            uint32_t* c = count + size_t(r) * parts;
            std::fill(c, c + parts, 0u);
            const size_t last = std::min(n, size_t(r + 1) * size_t(kGrain));
            for (size_t i = size_t(r) * size_t(kGrain); i < last; ++i) {
                const OSIVector3& q = position[i];
                if (!IsFinite(q)) { // never within any distance of anything
                    part[i] = kNotFinite;
                    continue;
                }
                const size_t p = PartOf(Hash(CellOf(q.x), CellOf(q.y), CellOf(q.z)));
                part[i] = uint8_t(p);
                ++c[p];
            }
        }
    });
    start_.resize(parts + 1);
    tableAt_.resize(parts + 1);
    cellCount_.resize(parts);
    uint32_t total = 0;
    size_t slots = 0;
    for (size_t p = 0; p < parts; ++p) {
        start_[p] = total;
        for (size_t r = 0; r < ranges; ++r) {
            const uint32_t c = count[r * parts + p];
            count[r * parts + p] = total;
            total += c;
        }
        // At most half full when every vertex has a place and a cell of its own.
        size_t size = 16;
        while (size < 2 * size_t(total - start_[p]))
            size *= 2;
        tableAt_[p] = uint32_t(slots);
        slots += size;
    }
    start_[parts] = total;
    tableAt_[parts] = uint32_t(slots);
    entries_.resize(total);
    follow_.resize(total);
    cells_.resize(total);
    grid_.resize(total);
    gridPosition_.resize(total);
    tables_.resize(slots);
    Entry* entry = entries_.data();
    OSIParallelFor(int64_t(ranges), 1,
                   [position, used, n, parts, part, count, entry](int64_t r0, int64_t r1) {
                       for (int64_t r = r0; r < r1; ++r) {
                           uint32_t* next = count + size_t(r) * parts;
                           const size_t last = std::min(n, size_t(r + 1) * size_t(kGrain));
                           for (size_t i = size_t(r) * size_t(kGrain); i < last; ++i) {
                               const bool isUsed = used[i] != 0;
                               used[i] = 0;
                               if (part[i] == kNotFinite) continue;
                               entry[next[part[i]]++] = {PlaceKey(position[i]),
                                                         uint32_t(i) | (isUsed ? kUsed : 0u)};
                           }
                       }
                   });
    // The places are needed only while their partition fills: each thread finds them in one
    // table of its own, as large as the largest partition's, for every partition it takes. The
    // tables together take no more than the partitions' (fewer threads when one is huge).
    size_t largest = 0;
    for (size_t p = 0; p < parts; ++p)
        largest = std::max(largest, size_t(tableAt_[p + 1] - tableAt_[p]));
    const size_t threads =
        std::min({parts, size_t(std::max(1, OSIParallelThreads())), slots / largest});
    Bulk<uint32_t> places(threads * largest);
    uint32_t* placeTables = places.data();
    std::atomic<size_t> next{0};
    OSIParallelFor(int64_t(threads), 1,
                   [this, placeTables, largest, parts, &next](int64_t t0, int64_t t1) {
                       for (int64_t t = t0; t < t1; ++t) {
                           uint32_t* own = placeTables + size_t(t) * largest;
                           for (size_t p; (p = next.fetch_add(1, std::memory_order_relaxed)) <
                                          parts;)
                               Fill(p, own);
                       }
                   });
}

void WeldGrid::Fill(size_t p, uint32_t* placeTable) {
    const uint32_t b = start_[p], e = start_[p + 1];
    const uint64_t size = tableAt_[p + 1] - tableAt_[p], mask = size - 1;
    uint32_t* cellTable = tables_.data() + tableAt_[p];
    std::fill(cellTable, cellTable + size, kNone);
    std::fill(placeTable, placeTable + size, kNone);
    const Entry* entry = entries_.data();
    uint32_t* follow = follow_.data();
    uint32_t* firstUsed = grid_.data(); // at each place's first entry, until the cells fill
    Cell* cell = cells_.data() + b;
    uint32_t cells = 0;
    // The places, in list order: the vertices the grid takes, counted in their cells.
    for (uint32_t k = b; k < e; ++k) {
        const Entry& x = entry[k];
        const uint32_t v = x.vertex & ~kUsed;
        uint32_t owner = kNone;
        for (uint64_t h = x.key.Hash() & mask;; h = (h + 1) & mask) {
            const uint32_t o = placeTable[h];
            if (o == kNone) {
                placeTable[h] = k;
                firstUsed[k] = kNoUsed;
                owner = k;
                break;
            }
            if (entry[o].key == x.key) {
                owner = o;
                break;
            }
        }
        if (x.vertex & kUsed) {
            if (firstUsed[owner] != kNoUsed) {
                follow[k] = firstUsed[owner];
                continue;
            }
            firstUsed[owner] = v;
        }
        OSIVector3 q;
        std::memcpy(&q, x.key.bits, sizeof x.key.bits);
        const int32_t cx = CellOf(q.x), cy = CellOf(q.y), cz = CellOf(q.z);
        uint32_t c = kNone;
        for (uint64_t h = Hash(cx, cy, cz) & mask;; h = (h + 1) & mask) {
            const uint32_t d = cellTable[h];
            if (d == kNone) {
                c = cells++;
                cell[c] = {cx, cy, cz, 0, 0};
                cellTable[h] = b + c;
                break;
            }
            const Cell& o = cells_[d];
            if (o.x == cx && o.y == cy && o.z == cz) {
                c = d - b;
                break;
            }
        }
        ++cell[c].begin;
        follow[k] = kInCell | c;
    }
    // The cells' spans, then their vertices in list order.
    uint32_t at = b;
    for (uint32_t c = 0; c < cells; ++c) {
        const uint32_t n = cell[c].begin;
        cell[c].begin = at;
        cell[c].end = at;
        at += n;
    }
    uint32_t* grid = grid_.data();
    OSIVector3* gridPosition = gridPosition_.data();
    for (uint32_t k = b; k < e; ++k) {
        if (!(follow[k] & kInCell)) continue;
        Cell& into = cell[follow[k] & ~kInCell];
        const uint32_t v = entry[k].vertex;
        std::memcpy(&gridPosition[into.end], entry[k].key.bits, sizeof entry[k].key.bits);
        grid[into.end++] = (v & kUsed) ? v & ~kUsed : v | kClaimed;
        follow[k] = kNone;
    }
    cellCount_[p] = cells;
}

bool WeldGrid::Lone(const Cell& cell) const {
    // The cells the query boxes meet: CellOf never falls as its argument grows, so the bounds of
    // the positions give them.
    const OSIVector3* e = gridPosition_.data() + cell.begin;
    const OSIVector3* last = gridPosition_.data() + cell.end;
    const OSIVector3& o = *e;
    float lx = o.x, hx = o.x, ly = o.y, hy = o.y, lz = o.z, hz = o.z;
    for (++e; e != last; ++e) {
        const OSIVector3& p = *e;
        lx = std::min(lx, p.x);
        hx = std::max(hx, p.x);
        ly = std::min(ly, p.y);
        hy = std::max(hy, p.y);
        lz = std::min(lz, p.z);
        hz = std::max(hz, p.z);
    }
    const int32_t x0 = CellOf(lx - kReach), x1 = CellOf(hx + kReach);
    const int32_t y0 = CellOf(ly - kReach), y1 = CellOf(hy + kReach);
    const int32_t z0 = CellOf(lz - kReach), z1 = CellOf(hz + kReach);
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t z = z0; z <= z1; ++z) {
                if ((x != cell.x || y != cell.y || z != cell.z) && Find(x, y, z) != kNone)
                    return false;
            }
        }
    }
    return true;
}

void WeldGrid::Claim(uint32_t* rep) {
    // The cells no other occupied cell comes near, several at once: nothing outside such a cell
    // is within the weld distance of its vertices, so the claims in list order are those its own
    // vertices make in their order.
    OSIParallelFor(int64_t(parts_), 1, [this, rep](int64_t p0, int64_t p1) {
        for (int64_t p = p0; p < p1; ++p) {
            Cell* cell = cells_.data() + start_[p];
            for (uint32_t c = 0; c < cellCount_[p]; ++c) {
                if (!Lone(cell[c])) continue;
                for (uint32_t e = cell[c].begin; e < cell[c].end; ++e) {
                    const uint32_t i = grid_[e] & ~kClaimed;
                    if (rep[i] == i) ClaimIn(i, gridPosition_[e], cell[c], rep);
                }
                cell[c].end |= kLone;
            }
        }
    });
    // The vertices of the other cells still their own representatives, in list order.
    std::vector<uint32_t> rest;
    for (size_t p = 0; p < parts_; ++p) {
        const Cell* cell = cells_.data() + start_[p];
        for (uint32_t c = 0; c < cellCount_[p]; ++c) {
            if (cell[c].end & kLone) continue;
            for (uint32_t e = cell[c].begin; e < cell[c].end; ++e)
                rest.push_back(grid_[e] & ~kClaimed);
        }
    }
    std::sort(rest.begin(), rest.end());
    for (const uint32_t i : rest) {
        if (rep[i] != i) continue;
        const OSIVector3 p = position_[i];
        const int32_t x0 = CellOf(p.x - kReach), x1 = CellOf(p.x + kReach);
        const int32_t y0 = CellOf(p.y - kReach), y1 = CellOf(p.y + kReach);
        const int32_t z0 = CellOf(p.z - kReach), z1 = CellOf(p.z + kReach);
        for (int32_t x = x0; x <= x1; ++x) {
            for (int32_t y = y0; y <= y1; ++y) {
                for (int32_t z = z0; z <= z1; ++z) {
                    const uint32_t d = Find(x, y, z);
                    if (d != kNone) ClaimIn(i, p, cells_[d], rep);
                }
            }
        }
    }
    // The used vertices outside the grid follow their place's first.
    const Entry* entry = entries_.data();
    const uint32_t* follow = follow_.data();
    OSIParallelFor(int64_t(entries_.size()), kGrain, [entry, follow, rep](int64_t b, int64_t e) {
        for (int64_t k = b; k < e; ++k) {
            if (follow[k] != kNone) rep[entry[k].vertex & ~kUsed] = rep[follow[k]];
        }
    });
}

// The welded geometry as numbers: the source vertices that stay, in the order of the result's
// list (the reverse of the source's), and the result's faces' corners as numbers into them, in
// the result's face order (the reverse of the source's), in place of the source's corners.
// Throws std::bad_alloc.
void Weld(Source* s, Bulk<uint32_t>* kept) {
    const size_t n = s->vertex.size();
    const size_t faces = s->corner.size() / 3;
    uint8_t* mark = s->used.data();
    uint32_t* r = s->rep.data();
    uint32_t* corner = s->corner.data();
    WeldGrid(s->position.data(), mark, n).Claim(r);
    // A vertex that no query reached (used by no face) can claim an earlier centre, so claims
    // form chains; each claim points to a later query, so every chain ends. A collapsed face
    // gets kNone as its first corner. The vertices are marked again (the claims cleared the
    // marks), now for the faces that stay.
    const RangeLayout stay(faces, [corner, r, mark](size_t begin, size_t end) {
        uint64_t count = 0;
        for (size_t f = begin; f < end; ++f) {
            uint32_t* c = corner + 3 * f;
            for (int k = 0; k < 3; ++k) {
                uint32_t v = c[k];
                while (r[v] != v)
                    v = r[v];
                c[k] = v;
            }
            if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) {
                c[0] = kNone;
                continue;
            }
            for (int k = 0; k < 3; ++k)
                std::atomic_ref<uint8_t>(mark[c[k]]).store(1, std::memory_order_relaxed);
            ++count;
        }
        return count;
    });
    // Numbers in the result: the kept vertices from the end of the source list.
    uint32_t* number = r; // no longer needed
    const RangeLayout keep(n, [mark, n](size_t begin, size_t end) {
        uint64_t count = 0;
        for (size_t k = begin; k < end; ++k)
            count += mark[n - 1 - k];
        return count;
    });
    kept->resize(keep.Total());
    uint32_t* to = kept->data();
    keep.Lay([mark, n, number, to](size_t begin, size_t end, uint64_t at) {
        for (size_t k = begin; k < end; ++k) {
            const size_t i = n - 1 - k;
            if (!mark[i]) continue;
            number[i] = uint32_t(at);
            to[at++] = uint32_t(i);
        }
    });
    // The faces that stay, from the last, through the numbers.
    Bulk<uint32_t> made(3 * stay.Total());
    uint32_t* out = made.data();
    const uint64_t last = stay.Total() - 1;
    stay.Lay([corner, number, out, last](size_t begin, size_t end, uint64_t at) {
        for (size_t f = begin; f < end; ++f) {
            const uint32_t* c = corner + 3 * f;
            if (c[0] == kNone) continue;
            uint32_t* o = out + 3 * (last - at++);
            for (int k = 0; k < 3; ++k)
                o[k] = number[c[k]];
        }
    });
    s->corner.swap(made);
}
// The vertex-face rings of fresh records (rings and first faces empty) in the order
// LinkVertexFaceRings links them: each thread walks every corner in face order and links those
// of its own range of vertices.
void LinkRings(MeshVertex* const* vertex, int32_t nv, MeshFace* const* face, const uint32_t* corner,
               int32_t nf) {
    const int64_t threads = OSIParallelThreads();
    const int64_t grain = (int64_t(nv) + threads - 1) / threads;
    OSIParallelFor(nv, grain, [vertex, face, corner, nf](int64_t begin, int64_t end) {
        const auto first = uint32_t(begin), count = uint32_t(end - begin);
        for (size_t f = 0; f < size_t(nf); ++f) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = corner[3 * f + size_t(k)];
                if (v - first >= count) continue;
                MeshVertex* to = vertex[v];
                face[f]->ring[k] = to->firstFace;
                to->firstFace = TagFace(face[f], k);
            }
        }
    });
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
    Bulk<uint32_t> kept;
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
    // The quick-drawing faces are made beside the rest, from the numbers.
    OSIBackgroundTask lowDetail([copy, table, nv, corner, nf] {
        copy->lowDetailFaces = ClusterLowDetailFaces(table, nv, corner, nf);
    });
    // Each range of faces gets its normals as soon as it is made, while it is at hand.
    MeshFace* const* faceTable = faces.data();
    copy->faces = AllocatePooledListParallel<MeshFace>(
        MeshFacePool(), nf,
        [table, corner](MeshFace* f, int32_t i) {
            for (int k = 0; k < 3; ++k)
                f->corner[k].vertex = table[corner[3 * size_t(i) + size_t(k)]];
        },
        nullptr, faces.data(),
        [faceTable](int64_t begin, int64_t end) {
            Object::ComputeFaceNormalsOfRange(faceTable, size_t(begin), size_t(end));
        });
    if (!copy->faces) {
        lowDetail.Join();
        delete copy;
        return nullptr;
    }
    // What Update makes: the rings (as LinkVertexFaceRings links them), the vertex normals and
    // the quick-drawing faces.
    LinkRings(table, nv, faces.data(), corner, nf);
    Object::ComputeVertexNormalsOf(vertices);
    lowDetail.Join();
    return copy;
}

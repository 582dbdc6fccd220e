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
// Passes that probe a hash table for each item (places, cells, neighbour cells) cost more an
// item, and the grid often holds far fewer vertices than the source: smaller ranges keep every
// thread busy to the end.
constexpr int64_t kProbeGrain = 2048;
// Most slots a probe of a table sized by a guess looks at before the table is made larger.
constexpr size_t kMostProbes = 64;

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

// The vertices with finite positions, bucketed by cells of four times the reach of a query, so
// a query box meets one or two cells along each axis (one about half the time). A cell is
// known by the first vertex that found it empty (its owner), whose position gives its
// coordinates. Each bucket entry is a vertex number with a mark once the vertex has taken
// another representative (or from the start, for an unused one).
class WeldGrid {
public:
    // Throws std::bad_alloc.
    WeldGrid(const OSIVector3* position, const uint8_t* used, size_t n);
    // The claims in the cells no other occupied cell comes near (within the reach of a query
    // from their vertices), several cells at once: nothing outside such a cell is within the weld
    // distance of its vertices, so the claims in list order are those its own vertices make in
    // their order.
    void ClaimInLoneCells(uint32_t* rep);
    // The claims of the vertices of the other cells still their own representatives, in list
    // order.
    void ClaimTheRest(uint32_t* rep);

private:
    // Wider than the weld distance by more than the rounding of a float difference, so every
    // vertex the distance test accepts lies inside the searched cells.
    static constexpr double kReach = 0.0101;
    static constexpr double kCellsPerUnit = 1.0 / (4.0 * kReach);
    static constexpr uint32_t kClaimed = 0x80000000u;
    static constexpr uint32_t kLone = 0x80000000u; // on a cell's end: its claims are made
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
    bool InCell(uint32_t owner, int32_t x, int32_t y, int32_t z) const {
        const OSIVector3& p = position_[owner];
        return CellOf(p.x) == x && CellOf(p.y) == y && CellOf(p.z) == z;
    }
    // The cell's owner, or kNone.
    uint32_t Find(int32_t x, int32_t y, int32_t z) const {
        for (uint64_t i = Hash(x, y, z) & mask_;; i = (i + 1) & mask_) {
            const uint32_t c = slots_[i];
            if (c == kNone || InCell(c, x, y, z)) return c;
        }
    }
    // The owner of vertex i's cell, i itself when the cell is new; several threads may add at
    // once.
    uint32_t Add(uint32_t i, int32_t x, int32_t y, int32_t z);
    // Whether no other cell is occupied within the reach of the cell's vertices.
    bool Lone(uint32_t owner) const;
    // Every unclaimed entry of [e, last) but i nearer than the weld distance to it takes i as its
    // representative.
    void ClaimIn(uint32_t i, uint32_t* e, const uint32_t* last, uint32_t* rep) const {
        const OSIVector3 p = position_[i];
        for (; e != last; ++e) {
            if ((*e & kClaimed) || *e == i) continue;
            if (Distance(p, position_[*e]) < kWeldDistance) {
                rep[*e] = i;
                *e |= kClaimed;
            }
        }
    }

    const OSIVector3* position_;
    size_t n_;
    Bulk<uint32_t> slots_; // owners, kNone for empty
    uint64_t mask_ = 0;
    Bulk<uint32_t> cell_;        // each vertex's cell owner, kNone when not finite
    Bulk<uint32_t> begin_, end_; // at each owner: where its cell's entries begin and end
    Bulk<uint32_t> entries_;
};

uint32_t WeldGrid::Add(uint32_t i, int32_t x, int32_t y, int32_t z) {
    for (uint64_t k = Hash(x, y, z) & mask_;; k = (k + 1) & mask_) {
        std::atomic_ref<uint32_t> slot(slots_[k]);
        uint32_t c = slot.load(std::memory_order_relaxed);
        if (c == kNone && slot.compare_exchange_strong(c, i, std::memory_order_relaxed)) return i;
        if (InCell(c, x, y, z)) return c;
    }
}

WeldGrid::WeldGrid(const OSIVector3* position, const uint8_t* used, size_t n)
    : position_(position), n_(n) {
    // Slots at most half full even when every vertex has a cell of its own.
    size_t size = 64;
    while (size < 2 * n)
        size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
    cell_.resize(n);
    begin_.resize(n);
    end_.resize(n);
    uint32_t* slots = slots_.data();
    uint32_t* count = begin_.data();
    OSIParallelFor(int64_t(size), 8 * kGrain, [slots, count, n](int64_t begin, int64_t end) {
        std::fill(slots + begin, slots + end, kNone);
        if (size_t(begin) < n) std::fill(count + begin, count + std::min(size_t(end), n), 0u);
    });
    // Cells found or made, and their entries counted.
    uint32_t* cell = cell_.data();
    OSIParallelFor(int64_t(n), kProbeGrain, [this, cell, count](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            const OSIVector3& p = position_[i];
            if (!IsFinite(p)) { // never within any distance of anything
                cell[i] = kNone;
                continue;
            }
            const uint32_t c = Add(uint32_t(i), CellOf(p.x), CellOf(p.y), CellOf(p.z));
            cell[i] = c;
            std::atomic_ref<uint32_t>(count[c]).fetch_add(1, std::memory_order_relaxed);
        }
    });
    // The cells' entries laid out in the order of their owners.
    uint32_t* first = begin_.data();
    uint32_t* last = end_.data();
    const RangeLayout layout(n, [cell, count](size_t begin, size_t end) {
        uint64_t sum = 0;
        for (size_t i = begin; i < end; ++i) {
            if (cell[i] == i) sum += count[i];
        }
        return sum;
    });
    layout.Lay([cell, first, last](size_t begin, size_t end, uint64_t at) {
        for (size_t i = begin; i < end; ++i) {
            if (cell[i] != i) continue;
            const uint32_t size = first[i];
            first[i] = uint32_t(at);
            last[i] = uint32_t(at);
            at += size;
        }
    });
    entries_.resize(layout.Total());
    uint32_t* entries = entries_.data();
    OSIParallelFor(
        int64_t(n), kProbeGrain, [cell, last, entries, used](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i) {
                const uint32_t c = cell[i];
                if (c == kNone) continue;
                const uint32_t at =
                    std::atomic_ref<uint32_t>(last[c]).fetch_add(1, std::memory_order_relaxed);
                entries[at] = uint32_t(i) | (used[i] ? 0 : kClaimed);
            }
        });
}

bool WeldGrid::Lone(uint32_t owner) const {
    const uint32_t* e = entries_.data() + begin_[owner];
    const uint32_t* last = entries_.data() + end_[owner];
    const OSIVector3& o = position_[owner];
    const int32_t cx = CellOf(o.x), cy = CellOf(o.y), cz = CellOf(o.z);
    // The cells the query boxes meet: CellOf never falls as its argument grows, so the bounds of
    // the positions give them.
    float lx = o.x, hx = o.x, ly = o.y, hy = o.y, lz = o.z, hz = o.z;
    for (; e != last; ++e) {
        const OSIVector3& p = position_[*e & ~kClaimed];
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
                if ((x != cx || y != cy || z != cz) && Find(x, y, z) != kNone) return false;
            }
        }
    }
    return true;
}

void WeldGrid::ClaimInLoneCells(uint32_t* rep) {
    const uint32_t* cell = cell_.data();
    OSIParallelFor(int64_t(n_), kProbeGrain, [this, cell, rep](int64_t begin, int64_t end) {
        for (int64_t c = begin; c < end; ++c) {
            if (cell[c] != uint32_t(c) || !Lone(uint32_t(c))) continue;
            uint32_t* first = entries_.data() + begin_[c];
            uint32_t* last = entries_.data() + end_[c];
            // Into list order (a cell's few entries mostly come in it).
            const auto before = [](uint32_t a, uint32_t b) {
                return (a & ~kClaimed) < (b & ~kClaimed);
            };
            if (last - first > 32) {
                std::sort(first, last, before);
            } else {
                for (uint32_t* e = first + 1; e < last; ++e) {
                    const uint32_t v = *e;
                    uint32_t* at = e;
                    for (; at != first && before(v, at[-1]); --at)
                        *at = at[-1];
                    *at = v;
                }
            }
            for (const uint32_t* e = first; e != last; ++e) {
                const uint32_t i = *e & ~kClaimed;
                if (rep[i] == i) ClaimIn(i, first, last, rep);
            }
            end_[c] |= kLone;
        }
    });
}

void WeldGrid::ClaimTheRest(uint32_t* rep) {
    for (size_t i = 0; i < n_; ++i) {
        const uint32_t c = cell_[i];
        if (c == kNone || (end_[c] & kLone) || rep[i] != i) continue;
        const OSIVector3 p = position_[i];
        const int32_t x0 = CellOf(p.x - kReach), x1 = CellOf(p.x + kReach);
        const int32_t y0 = CellOf(p.y - kReach), y1 = CellOf(p.y + kReach);
        const int32_t z0 = CellOf(p.z - kReach), z1 = CellOf(p.z + kReach);
        for (int32_t x = x0; x <= x1; ++x) {
            for (int32_t y = y0; y <= y1; ++y) {
                for (int32_t z = z0; z <= z1; ++z) {
                    const uint32_t d = Find(x, y, z);
                    if (d == kNone) continue;
                    ClaimIn(uint32_t(i), entries_.data() + begin_[d],
                            entries_.data() + (end_[d] & ~kLone), rep);
                }
            }
        }
    }
}

// A position by its bits: equal keys, the same place.
struct PlaceKey {
    uint32_t bits[3];
    explicit PlaceKey(const OSIVector3& p) { std::memcpy(bits, &p, sizeof bits); }
    bool operator==(const PlaceKey&) const = default;
    uint64_t Hash() const {
        const uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^
                           bits[2] * 0x165667B19E3779F9ull;
        return h ^ (h >> 29);
    }
};

// The claims of the tolerance rule through the grid, over every vertex.
void ClaimInGrid(const OSIVector3* position, const uint8_t* used, size_t n, uint32_t* rep) {
    WeldGrid grid(position, used, n);
    grid.ClaimInLoneCells(rep);
    grid.ClaimTheRest(rep);
}

// The places (distinct positions) among the first few thousand finite vertices.
struct PlaceSample {
    size_t seen = 0, places = 0;
    // Whether the vertices lie mostly at places of their own, as in a mesh whose faces share
    // their vertices: then finding the places first saves the grid little.
    bool FewCopies() const { return places * 8 > seen * 7; }
    // The places foretold among n vertices.
    size_t Places(size_t n) const {
        return seen ? size_t(double(n) * double(places) / double(seen)) : n;
    }
};
// Throws std::bad_alloc.
PlaceSample SamplePlaces(const OSIVector3* position, size_t n) {
    constexpr size_t kLook = 8192, kSize = 2 * kLook;
    Bulk<uint32_t> slots(kSize);
    std::fill(slots.begin(), slots.end(), kNone);
    PlaceSample sample;
    for (size_t i = 0; i < n && sample.seen < kLook; ++i) {
        if (!IsFinite(position[i])) continue;
        ++sample.seen;
        const PlaceKey key(position[i]);
        for (uint64_t k = key.Hash() & (kSize - 1);; k = (k + 1) & (kSize - 1)) {
            if (slots[k] == kNone) {
                slots[k] = uint32_t(i);
                ++sample.places;
                break;
            }
            if (PlaceKey(position[slots[k]]) == key) break;
        }
    }
    return sample;
}

// The claims of the tolerance rule made on one vertex for every place: vertices at exactly the
// same place share their fate. Those a face uses are claimed together (by one query, which
// finds them all unclaimed or all claimed), or, when nothing claims them before the first of
// them, that one claims the rest. So the grid needs only the first used vertex of each place
// and every unused vertex (unused ones are never claimed, but still claim); the others take the
// representative of their place's first, or the first itself. Each representative so given is
// the end of the chain the vertex would have had, and only the chains' ends are ever used.
// Throws std::bad_alloc.
void ClaimNear(const OSIVector3* position, const uint8_t* used, size_t n, size_t places,
               uint32_t* rep) {
    // Slots for four times the places foretold, at most twice as many as vertices (never full).
    // A probe that runs long in fewer slots (more places than foretold) starts the places again
    // over the most slots.
    size_t most = 64;
    while (most < 2 * n)
        most *= 2;
    size_t size = 64;
    while (size < most && size < 4 * places)
        size *= 2;
    Bulk<uint32_t> place(n); // each finite vertex's place: the first vertex to find it empty
    Bulk<uint32_t> first(n); // at each place: its first used vertex, or kNone
    uint32_t* at = place.data();
    uint32_t* firstUsed = first.data();
    for (bool done = false; !done; size = most) {
        const uint64_t mask = size - 1;
        const size_t probes = size < most ? kMostProbes : size;
        Bulk<uint32_t> slots(size);
        uint32_t* slot = slots.data();
        OSIParallelFor(int64_t(size), 8 * kGrain, [slot](int64_t begin, int64_t end) {
            std::fill(slot + begin, slot + end, kNone);
        });
        std::atomic<bool> crowded{false};
        OSIParallelFor(
            int64_t(n), kProbeGrain,
            [position, slot, at, mask, probes, &crowded](int64_t begin, int64_t end) {
                for (int64_t i = begin; i < end; ++i) {
                    if (!IsFinite(position[i])) {
                        at[i] = kNone;
                        continue;
                    }
                    const PlaceKey key(position[i]);
                    uint32_t owner = kNone;
                    uint64_t k = key.Hash() & mask;
                    for (size_t probe = 0; probe < probes; ++probe, k = (k + 1) & mask) {
                        std::atomic_ref<uint32_t> s(slot[k]);
                        uint32_t c = s.load(std::memory_order_relaxed);
                        if (c == kNone &&
                            s.compare_exchange_strong(c, uint32_t(i), std::memory_order_relaxed)) {
                            owner = uint32_t(i);
                            break;
                        }
                        if (PlaceKey(position[c]) == key) {
                            owner = c;
                            break;
                        }
                    }
                    if (owner == kNone) {
                        crowded.store(true, std::memory_order_relaxed);
                        return;
                    }
                    at[i] = owner;
                }
            });
        done = !crowded.load();
    }
    // Each place's first used vertex, without waiting on other threads: each thread takes the
    // places of a range of owners and meets their vertices in list order.
    const int64_t threads = OSIParallelThreads();
    OSIParallelFor(int64_t(n), (int64_t(n) + threads - 1) / threads,
                   [at, used, firstUsed, n](int64_t begin, int64_t end) {
                       std::fill(firstUsed + begin, firstUsed + end, kNone);
                       const auto first = uint32_t(begin), count = uint32_t(end - begin);
                       for (size_t i = 0; i < n; ++i) {
                           const uint32_t o = at[i];
                           if (o - first < count && used[i] && firstUsed[o] == kNone)
                               firstUsed[o] = uint32_t(i);
                       }
                   });
    // The grid's vertices, in list order.
    const auto inGrid = [at, used, firstUsed](size_t i) {
        return at[i] != kNone && (!used[i] || firstUsed[at[i]] == i);
    };
    const RangeLayout layout(n, [&inGrid](size_t begin, size_t end) {
        uint64_t count = 0;
        for (size_t i = begin; i < end; ++i)
            count += inGrid(i);
        return count;
    });
    const size_t m = layout.Total();
    Bulk<uint32_t> vertexOf(m), numberOf(n), gridRep(m);
    Bulk<OSIVector3> gridPosition(m);
    Bulk<uint8_t> gridUsed(m);
    uint32_t* vertex = vertexOf.data();
    uint32_t* number = numberOf.data();
    uint32_t* gr = gridRep.data();
    OSIVector3* gp = gridPosition.data();
    uint8_t* gu = gridUsed.data();
    layout.Lay([&inGrid, vertex, number, gr, gp, gu, position, used](size_t begin, size_t end,
                                                                     uint64_t k) {
        for (size_t i = begin; i < end; ++i) {
            if (!inGrid(i)) continue;
            vertex[k] = uint32_t(i);
            number[i] = uint32_t(k);
            gr[k] = uint32_t(k);
            gp[k] = position[i];
            gu[k] = used[i];
            ++k;
        }
    });
    ClaimInGrid(gp, gu, m, gr);
    OSIParallelFor(int64_t(n), kGrain,
                   [at, used, firstUsed, vertex, number, gr, rep](int64_t begin, int64_t end) {
                       for (int64_t i = begin; i < end; ++i) {
                           if (at[i] == kNone || !used[i]) continue; // never claimed
                           const uint32_t f = firstUsed[at[i]];
                           const uint32_t g = gr[number[f]];
                           rep[i] = g == number[f] ? f : vertex[g];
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
    const PlaceSample sample = SamplePlaces(s->position.data(), n);
    if (sample.FewCopies())
        ClaimInGrid(s->position.data(), mark, n, r);
    else
        ClaimNear(s->position.data(), mark, n, sample.Places(n), r);
    // A vertex that no query reached (used by no face) can claim an earlier centre, so claims
    // form chains; each claim points to a later query, so every chain ends. A collapsed face
    // gets kNone as its first corner. The vertices are marked again, now for the faces that
    // stay.
    OSIParallelFor(int64_t(n), 4 * kGrain, [mark](int64_t begin, int64_t end) {
        std::fill(mark + begin, mark + end, uint8_t(0));
    });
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
    copy->faces = AllocatePooledListParallel<MeshFace>(
        MeshFacePool(), nf,
        [table, corner](MeshFace* f, int32_t i) {
            for (int k = 0; k < 3; ++k)
                f->corner[k].vertex = table[corner[3 * size_t(i) + size_t(k)]];
        },
        nullptr, faces.data());
    if (!copy->faces) {
        lowDetail.Join();
        delete copy;
        return nullptr;
    }
    // What Update makes: the rings (as LinkVertexFaceRings links them), the normals and the
    // quick-drawing faces.
    LinkRings(table, nv, faces.data(), corner, nf);
    Object::ComputeFaceNormalsOf(faces);
    Object::ComputeVertexNormalsOf(vertices);
    lowDetail.Join();
    return copy;
}

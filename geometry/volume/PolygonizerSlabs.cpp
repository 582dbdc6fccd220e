// Slab-parallel polygonising of a whole field: every slab walks its slices once into arrays of
// its own, numbering its points from the first point of the slice below it; the slabs' point
// counts then give each slab its first point, and the arrays are copied into place with that
// offset added to every triangle corner. A slab keeps no crossings, only each crossing's point
// number: a ring of two slices of codes and numbers (14 bytes a cell) per running slab.
#include "geometry/volume/PolygonizerSlabs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "geometry/volume/Polygonizer.h"
#include "platform/types/OSIParallel.h"

namespace {
// Slices per slab at least: a slab walks two more, so shorter slabs waste too much.
constexpr int32_t kLeastSlabSlices = 12;
// Slabs per thread, so a thread the system holds up delays little of the work.
constexpr int32_t kSlabsPerThread = 2;

struct Slab {
    int32_t first = 0, end = 0; // slices first .. end - 1
    // Points of the slice below `first`, numbered from 0 here ahead of the slab's own.
    uint32_t belowPoints = 0;
    std::vector<float> points;
    std::vector<uint32_t> triangles; // in the slab's numbering
    bool failed = false;
};

// The field's cells and where they stand, as the polygoniser places them.
struct Frame {
    int32_t n[3];
    float min[3], cell[3];
};

// Codes and point numbers of two slices.
struct Ring {
    std::vector<int16_t> codes;
    std::vector<uint32_t> numbers; // three per cell: its x, z and y edge crossings
};

// Rings for the slabs running at a time, kept for the next slab.
class RingShelf {
public:
    explicit RingShelf(size_t sliceCells) : sliceCells_(sliceCells) {}
    // Null when memory runs out.
    std::unique_ptr<Ring> Take() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<Ring> r = std::move(free_.back());
                free_.pop_back();
                return r;
            }
        }
        try {
            auto r = std::make_unique<Ring>();
            r->codes.resize(2 * sliceCells_);
            r->numbers.resize(6 * sliceCells_);
            return r;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    void Put(std::unique_ptr<Ring> r) {
        std::lock_guard<std::mutex> lock(mutex_);
        try {
            free_.push_back(std::move(r));
        } catch (const std::bad_alloc&) {
        }
    }

private:
    const size_t sliceCells_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Ring>> free_;
};

// One slice, as Polygonizer's walk of a whole range codes it and places its crossings. Slices
// below first - 1 are only coded; first - 1 numbers its crossings; the slab's own slices keep
// their points and triangles.
void WalkSlice(const Frame& f, int32_t y, const float* lower, const float* upper, Ring& ring,
               Slab& s, uint32_t* next) {
    const PolygonizerCaseRow* table = PolygonizerCaseTable();
    const int32_t nx = f.n[0], nz = f.n[2];
    const int64_t sliceCells = int64_t(nx) * nz;
    const int64_t slot = int64_t(y % 2) * sliceCells;
    const int64_t belowSlot = sliceCells - slot;
    int16_t* codes = ring.codes.data();
    uint32_t* numbers = ring.numbers.data();
    const int32_t stride = nx + 1;
    const bool topLayer = y == f.n[1] - 1;
    const bool numbered = y >= s.first - 1, own = y >= s.first;
    const float py = f.min[1] + float(y + 1) * f.cell[1];
    for (int32_t z = 0; z < nz; ++z) {
        const float pz = f.min[2] + float(z + 1) * f.cell[2];
        const bool outerRow = topLayer || z == nz - 1;
        const float* up = upper + int64_t(z + 1) * stride;
        const int64_t row = slot + int64_t(z) * nx;
        const int64_t backRow = slot + int64_t(z == 0 ? nz - 1 : z - 1) * nx;
        const int64_t belowRow = belowSlot + int64_t(z) * nx;
        for (int32_t x = 0; x < nx; ++x) {
            const int32_t xl = x == 0 ? nx - 1 : x - 1;
            int code =
                PolygonizerSharedCorners(codes[belowRow + x], codes[row + xl], codes[backRow + x]);
            const float v = up[x + 1];
            if (v >= 0.0f && !outerRow && x != nx - 1) code |= 0x400;
            codes[row + x] = int16_t(code);
            const PolygonizerCaseRow& caseRow = table[code >> 4];
            const uint8_t head = caseRow.bytes[0];
            if (head == 0 || !numbered) continue;
            uint32_t* mine = numbers + 3 * (row + x);
            if (head & 0x70) {
                const float px = f.min[0] + float(x + 1) * f.cell[0];
                if (head & kCaseEdge5) {
                    mine[0] = (*next)++;
                    if (own)
                        s.points.insert(s.points.end(),
                                        {px + f.cell[0] * PolygonizerCrossing(up[x], v), py, pz});
                }
                if (head & kCaseEdge7) {
                    mine[1] = (*next)++;
                    if (own) {
                        const float a = upper[int64_t(z) * stride + x + 1];
                        s.points.insert(s.points.end(),
                                        {px, py, pz + f.cell[2] * PolygonizerCrossing(a, v)});
                    }
                }
                if (head & kCaseEdge10) {
                    mine[2] = (*next)++;
                    if (own) {
                        const float a = lower[int64_t(z + 1) * stride + x + 1];
                        s.points.insert(s.points.end(),
                                        {px, py + f.cell[1] * PolygonizerCrossing(a, v), pz});
                    }
                }
            }
            if (!own) continue;
            const uint8_t* t = caseRow.Triangles();
            for (int i = 0; i < 3 * caseRow.TriangleCount(); ++i) {
                const PolygonizerEdgeOwner& o = kPolygonizerEdgeOwners[t[i]];
                const int64_t ownerRow = o.back ? backRow : row;
                const int64_t at =
                    (o.below ? ownerRow - slot + belowSlot : ownerRow) + (o.left ? xl : x);
                s.triangles.push_back(numbers[3 * at + o.edge]);
            }
        }
    }
}

void WalkSlab(const Frame& f, const float* values, Ring& ring, Slab& s) {
    // The slice below the first is coded from the zeros here, as a whole walk's is.
    std::fill(ring.codes.begin(), ring.codes.end(), int16_t(0));
    const int64_t layer = int64_t(f.n[0] + 1) * (f.n[2] + 1);
    uint32_t next = 0;
    try {
        // Two slices below the slab: the upper one's codes and crossings are then exactly those
        // of a walk from slice 0, which is all the slab's first slice reads of it.
        for (int32_t y = std::max(0, s.first - 2); y < s.end; ++y) {
            WalkSlice(f, y, values + y * layer, values + (y + 1) * layer, ring, s, &next);
            if (y == s.first - 1) s.belowPoints = next;
        }
    } catch (const std::bad_alloc&) {
        s.failed = true;
    }
}
} // namespace

OSIErr PolygonizeFieldSlabs(const float* values, const int32_t counts[3], const float extent[6],
                            FieldSurface* out) {
    out->points.clear();
    out->triangles.clear();
    if (counts[0] < 2 || counts[1] < 2 || counts[2] < 2) return kOSINoErr;
    Frame f;
    for (int a = 0; a < 3; ++a) {
        f.n[a] = counts[a] - 1;
        f.min[a] = extent[a];
        f.cell[a] = (extent[a + 3] - extent[a]) / float(f.n[a]);
    }
    // Layers are indexed in 32 bits as the polygoniser's are; a field beyond that is refused.
    if (int64_t(counts[0]) * counts[2] > INT32_MAX) return kOSIErrMemory;
    const int32_t slices = f.n[1];
    const int32_t wanted = std::max(1, OSIParallelThreads() * kSlabsPerThread);
    const int32_t height = std::max(kLeastSlabSlices, (slices + wanted - 1) / wanted);
    std::vector<Slab> slabs;
    try {
        slabs.resize(size_t((slices + height - 1) / height));
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    for (size_t i = 0; i < slabs.size(); ++i) {
        slabs[i].first = int32_t(i) * height;
        slabs[i].end = std::min(slices, slabs[i].first + height);
    }
    RingShelf shelf(size_t(f.n[0]) * size_t(f.n[2]));
    OSIParallelFor(int64_t(slabs.size()), 1, [&](int64_t begin, int64_t end) {
        std::unique_ptr<Ring> ring = shelf.Take();
        for (int64_t i = begin; i < end; ++i) {
            if (ring)
                WalkSlab(f, values, *ring, slabs[size_t(i)]);
            else
                slabs[size_t(i)].failed = true;
        }
        if (ring) shelf.Put(std::move(ring));
    });
    // Where each slab's points and triangle corners start in the whole.
    std::vector<size_t> pointAt(slabs.size() + 1, 0), cornerAt(slabs.size() + 1, 0);
    for (size_t i = 0; i < slabs.size(); ++i) {
        if (slabs[i].failed) return kOSIErrMemory;
        pointAt[i + 1] = pointAt[i] + slabs[i].points.size() / 3;
        cornerAt[i + 1] = cornerAt[i] + slabs[i].triangles.size();
    }
    if (pointAt.back() > UINT32_MAX) return kOSIErrMemory;
    try {
        out->points.resize(3 * pointAt.back());
        out->triangles.resize(cornerAt.back());
    } catch (const std::bad_alloc&) {
        out->points.clear();
        out->triangles.clear();
        return kOSIErrMemory;
    }
    OSIParallelFor(int64_t(slabs.size()), 1, [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            Slab& s = slabs[size_t(i)];
            if (!s.points.empty())
                std::memcpy(out->points.data() + 3 * pointAt[size_t(i)], s.points.data(),
                            s.points.size() * sizeof(float));
            // The slab's number 0 is point pointAt - belowPoints of the whole.
            const uint32_t shift = uint32_t(pointAt[size_t(i)] - s.belowPoints);
            uint32_t* to = out->triangles.data() + cornerAt[size_t(i)];
            for (size_t k = 0; k < s.triangles.size(); ++k)
                to[k] = s.triangles[k] + shift;
            std::vector<float>().swap(s.points);
            std::vector<uint32_t>().swap(s.triangles);
        }
    });
    return kOSINoErr;
}

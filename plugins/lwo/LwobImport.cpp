#include "plugins/lwo/LwobImport.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "plugins/lwo/LwoFormat.h"
#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"
#include "plugins/sdk/PIMeshLimit.h"
#include "plugins/sdk/PIStrings.h"

namespace lwob {
namespace {
using namespace lwo;

// A polygon's surface index when its number named none (0): no surface takes it.
constexpr uint16_t kNoSurface = 0xFFFF;

struct Point {
    float x, y, z;
    int32_t mark;
};

// The state of one import. The tables come from the host and go back to it on every path.
struct Reader {
    PIHostCallback cb;
    PIFileRef* f;
    int64_t pointCount = 0;
    int64_t wordCount = 0;
    int64_t surfaceCount = 0;
    Point* points = nullptr;
    uint16_t* words = nullptr;
    PIObject** surfaces = nullptr;
    PIObject* first = nullptr;
};

// Reads n U2 values within *left into out (or drops them when out is null).
int32_t LoadShorts(PIFileRef* f, int64_t n, uint16_t* out, int64_t* left) {
    if (n * 2 > *left) return 1;
    *left -= n * 2;
    if (!out) return Skip(f, n * 2);
    for (int64_t i = 0; i < n; ++i)
        if (PILoad2Mac(f, &out[i]) != 0) return 1;
    return 0;
}

// One polygon with its detail polygons. Counting (cursor null) adds n + 2 to the word count;
// loading stores n, the corners in reverse order and the 0-based surface, and refuses a
// corner outside the point table.
int32_t LoadFace(Reader& r, uint16_t** cursor, int64_t* left) {
    uint16_t n = 0;
    if (LoadShorts(r.f, 1, &n, left) != 0) return 1;
    std::vector<uint16_t> corners(cursor ? n : 0);
    uint16_t number = 0;
    if (LoadShorts(r.f, n, cursor ? corners.data() : nullptr, left) != 0 ||
        LoadShorts(r.f, 1, &number, left) != 0)
        return 1;
    int32_t surface = int16_t(number);
    if (surface < 0) {
        surface = -surface;
        uint16_t details = 0;
        if (LoadShorts(r.f, 1, &details, left) != 0) return 1;
        for (uint32_t d = 0; d < details; ++d) {
            uint16_t m = 0;
            if (LoadShorts(r.f, 1, &m, left) != 0 || LoadShorts(r.f, int64_t(m) + 1, nullptr, left))
                return 1;
        }
    }
    if (!cursor) {
        r.wordCount += int64_t(n) + 2;
        return 0;
    }
    uint16_t* w = *cursor;
    *w++ = n;
    for (int32_t c = n - 1; c >= 0; --c) {
        if (corners[size_t(c)] >= r.pointCount) return 1;
        *w++ = corners[size_t(c)];
    }
    *w++ = surface == 0 ? kNoSurface : uint16_t(surface - 1);
    *cursor = w;
    return 0;
}

int32_t CountPolygons(Reader& r, int64_t length) {
    for (int64_t left = length; left > 0;)
        if (int32_t err = LoadFace(r, nullptr, &left)) return err;
    return 0;
}

int32_t CountNames(Reader& r, int64_t length) {
    for (int64_t left = length; left > 0; ++r.surfaceCount) {
        PIString name{};
        if (LoadPaddedString(r.f, &name, &left) != 0) return 1;
    }
    return 0;
}

// The counting pass.
int32_t ScanFile(Reader& r) {
    return WalkForm(r.f, kLWOB, [&](int32_t id, int64_t length) -> int32_t {
        if (id == kPNTS) {
            if (length % 12 != 0) return 1;
            r.pointCount += length / 12;
            return 0;
        }
        if (id == kPOLS) return CountPolygons(r, length);
        if (id == kSRFS) return CountNames(r, length);
        return 0;
    });
}

// A table of count items of size bytes from the host: 0, kPIErrTooLarge past the sizes MALC
// carries, or kPIErrMemory.
template <class T> int32_t Allocate(Reader& r, int64_t count, T** table) {
    const int64_t bytes = count * int64_t(sizeof(T));
    if (bytes > INT32_MAX) return kPIErrTooLarge;
    *table = static_cast<T*>(PIMalloc(r.cb, int32_t(std::max<int64_t>(bytes, 1))));
    return *table ? 0 : kPIErrMemory;
}

// The loading pass: points, polygon words and surface names.
int32_t LoadFile(Reader& r) {
    int64_t point = 0, surface = 0;
    uint16_t* cursor = r.words;
    return WalkForm(r.f, kLWOB, [&](int32_t id, int64_t length) -> int32_t {
        int64_t left = length;
        if (id == kPNTS) {
            for (int64_t i = 0; i < length / 12; ++i, ++point) {
                float c[3];
                for (float& v : c)
                    if (PILoad4Mac(r.f, &v) != 0) return 1;
                r.points[point] = Point{c[0], c[1], -c[2], 0};
            }
        } else if (id == kPOLS) {
            while (left > 0)
                if (int32_t err = LoadFace(r, &cursor, &left)) return err;
        } else if (id == kSRFS) {
            for (; left > 0; ++surface)
                if (LoadPaddedString(r.f, &r.surfaces[surface]->name, &left) != 0) return 1;
        }
        return 0;
    });
}

// Each surface's polygons into its node, then the points they use.
int32_t CollectFacesAndPoints(Reader& r) {
    // The words each surface takes: n + 1 per polygon.
    std::vector<int64_t> perSurface(size_t(r.surfaceCount), 0);
    for (int64_t w = 0; w < r.wordCount;) {
        const int64_t n = r.words[w];
        const uint16_t s = r.words[w + n + 1];
        if (s != kNoSurface && s < r.surfaceCount) perSurface[s] += n + 1;
        w += n + 2;
    }
    std::vector<int64_t> filled(size_t(r.surfaceCount), 0);
    for (int64_t s = 0; s < r.surfaceCount; ++s)
        if (int32_t err = PIAddMeshTriangles(r.cb, r.surfaces[s], int32_t(perSurface[size_t(s)])))
            return err;
    for (int64_t w = 0; w < r.wordCount;) {
        const int64_t n = r.words[w];
        const uint16_t s = r.words[w + n + 1];
        if (s != kNoSurface && s < r.surfaceCount) {
            int32_t* out = r.surfaces[s]->words + filled[s];
            *out++ = int32_t(n);
            for (int64_t c = 0; c < n; ++c)
                *out++ = r.words[w + 1 + c];
            filled[s] += n + 1;
        }
        w += n + 2;
    }
    // The points each node uses, in point-table order; the corners renumbered.
    std::vector<int32_t> used;
    for (int64_t s = 0; s < r.surfaceCount; ++s) {
        PIObject* node = r.surfaces[s];
        used.clear();
        for (int32_t w = 0; w < node->wordCount;) {
            const int32_t n = node->words[w++];
            for (int32_t c = 0; c < n; ++c, ++w) {
                Point& p = r.points[node->words[w]];
                if (p.mark != -1 - int32_t(s)) {
                    p.mark = -1 - int32_t(s);
                    used.push_back(node->words[w]);
                }
            }
        }
        std::sort(used.begin(), used.end());
        if (int32_t err = PIAddMeshVertices(r.cb, node, int32_t(used.size()))) return err;
        for (size_t i = 0; i < used.size(); ++i) {
            Point& p = r.points[used[i]];
            node->vertices[i].x = p.x;
            node->vertices[i].y = p.y;
            node->vertices[i].z = p.z;
            p.mark = int32_t(i);
        }
        for (int32_t w = 0; w < node->wordCount;) {
            const int32_t n = node->words[w++];
            for (int32_t c = 0; c < n; ++c, ++w)
                node->words[w] = r.points[node->words[w]].mark;
        }
    }
    return 0;
}

// Every vertex of the first node of the name takes the colour.
void SetPaint(Reader& r, const PIString* name, uint32_t colour) {
    for (int64_t s = 0; s < r.surfaceCount; ++s) {
        PIObject* node = r.surfaces[s];
        if (!PIStringsEqual(&node->name, name)) continue;
        for (int32_t i = 0; i < node->vertexCount; ++i)
            node->vertices[i].colour = 0xFF000000u | colour >> 8;
        return;
    }
}

// One SURF: its name, then sub-chunks of a U4 id and an unsigned U2 length, each within the
// chunk; a COLR of four bytes or more colours the surface's node.
int32_t LoadSURF(Reader& r, int64_t length) {
    int64_t left = length;
    PIString name{};
    if (LoadPaddedString(r.f, &name, &left) != 0) return 1;
    while (left > 0) {
        uint32_t id = 0;
        uint16_t size = 0;
        if (left < 6 || PILoad4Mac(r.f, &id) != 0 || PILoad2Mac(r.f, &size) != 0) return 1;
        left -= 6;
        if (size > left) return 1;
        left -= size;
        int64_t skip = size;
        if (int32_t(id) == kCOLR && size >= 4) {
            uint32_t colour = 0;
            if (PILoad4Mac(r.f, &colour) != 0) return 1;
            SetPaint(r, &name, colour);
            skip -= 4;
        }
        if (Skip(r.f, skip) != 0) return 1;
    }
    return 0;
}

// The colour pass.
int32_t LoadFinish(Reader& r) {
    return WalkForm(r.f, kLWOB, [&](int32_t id, int64_t length) -> int32_t {
        return id == kSURF ? LoadSURF(r, length) : 0;
    });
}

int32_t Import(Reader& r) {
    if (int32_t err = ScanFile(r)) return err;
    // The points become the meshes' vertices: past the one mesh limit no document holds them.
    if (!PIMeshCountsFit(r.pointCount, 0) || r.wordCount > INT32_MAX || r.surfaceCount > INT32_MAX)
        return kPIErrTooLarge;
    if (int32_t err = Allocate(r, r.pointCount, &r.points)) return err;
    if (int32_t err = Allocate(r, r.wordCount, &r.words)) return err;
    if (int32_t err = Allocate(r, r.surfaceCount, &r.surfaces)) return err;
    for (int64_t s = 0; s < r.surfaceCount; ++s) {
        r.surfaces[s] = PINewMesh(r.cb, r.first);
        if (!r.surfaces[s]) return 1;
        if (!r.first) r.first = r.surfaces[s];
    }
    if (int32_t err = LoadFile(r)) return err;
    if (int32_t err = CollectFacesAndPoints(r)) return err;
    return LoadFinish(r);
}

int32_t ImportThrough(PIFileRef* file, void* block) {
    return ImportFile(file, static_cast<PIImport3DParams*>(block));
}
} // namespace

int32_t ImportFile(PIFileRef* file, PIImport3DParams* block) {
    Reader r{block->callback, file};
    int32_t result = 1;
    try {
        result = Import(r);
    } catch (const std::bad_alloc&) {
        result = 1;
    }
    for (void* table : {static_cast<void*>(r.surfaces), static_cast<void*>(r.words),
                        static_cast<void*>(r.points)})
        if (table) (void)PIFree(r.cb, table);
    return result;
}

int32_t OnImport3D(int32_t, PIImport3DParams* block) {
    return PIRunImporter(block->file, block, ImportThrough);
}

} // namespace lwob

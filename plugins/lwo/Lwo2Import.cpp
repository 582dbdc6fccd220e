#include "plugins/lwo/Lwo2Import.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "plugins/lwo/LwoFormat.h"
#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"
#include "plugins/sdk/PIMeshLimit.h"
#include "plugins/sdk/PIStrings.h"

namespace lwo2 {
namespace {
using namespace lwo;

constexpr uint32_t kMapUV = 1;
constexpr uint32_t kMapColour = 2;
constexpr int32_t kNoParent = -1;
constexpr int32_t kCornerMask = 0x3FF; // the top 6 bits of a corner count are flags

// The state of one import.
struct Reader {
    PIHostCallback cb;
    PIFileRef* f;
    PIString layerName{};
    PIVertex* points = nullptr;
    int32_t pointCount = 0;
    uint32_t maps = 0;
    int16_t layer = 0;
    int16_t parent = kNoParent;
    PIObject* first = nullptr;
};

int32_t LoadLAYR(Reader& r, int64_t length) {
    int64_t left = length;
    r.parent = kNoParent;
    uint16_t number = 0;
    if (left < 16 || PILoad2Mac(r.f, &number) != 0 || Skip(r.f, 14) != 0) return 1;
    left -= 16;
    r.layer = int16_t(number);
    if (LoadPaddedString(r.f, &r.layerName, &left) != 0) return 1;
    if (left > 0) {
        uint16_t parent = 0;
        if (left < 2 || PILoad2Mac(r.f, &parent) != 0) return 1;
        r.parent = int16_t(parent);
    }
    return 0;
}

int32_t LoadPNTS(Reader& r, int64_t length) {
    if (length % 12 != 0) return 1;
    const int64_t count = length / 12;
    // Reading would stop at the end of the file anyway: ask for no memory the file cannot fill.
    if (length > int64_t(PIGetFileLen(r.f)) - PIGetFilePos(r.f)) return 1;
    if (!PIMeshCountsFit(count, 0)) return kPIErrTooLarge;
    if (r.points) (void)PIFree(r.cb, r.points);
    r.points = nullptr;
    r.pointCount = 0;
    r.maps = 0;
    if (count == 0) return 0;
    r.points = static_cast<PIVertex*>(PIMalloc(r.cb, int32_t(count * int64_t(sizeof(PIVertex)))));
    if (!r.points) return kPIErrMemory;
    r.pointCount = int32_t(count);
    for (int32_t i = 0; i < r.pointCount; ++i) {
        float c[3];
        for (float& v : c)
            if (PILoad4Mac(r.f, &v) != 0) return 1;
        r.points[i] = PIVertex{c[0], c[1], -c[2], 0.0f, 0.0f, 0xFFFFFFFFu};
    }
    return 0;
}

// 0 .. 255 from a map value of 0.0 .. 1.0, cut toward zero; NaN gives 0.
uint32_t ChannelByte(float value) {
    const double scaled = double(value) * 255.0;
    if (!(scaled > 0.0)) return 0;
    if (scaled >= 255.0) return 255;
    return uint32_t(scaled);
}

// A TXUV or RGBA map: records of a point index and dimension values, applied to the current
// points; records of other points are read and dropped.
int32_t LoadMap(Reader& r, int32_t type, int64_t length) {
    int64_t left = length;
    uint16_t dimension = 0;
    PIString name{};
    if (left < 2 || PILoad2Mac(r.f, &dimension) != 0) return 1;
    left -= 2;
    if (LoadPaddedString(r.f, &name, &left) != 0) return 1;
    while (left > 0) {
        int32_t index = 0;
        if (LoadIndex(r.f, &index, &left) != 0) return 1;
        PIVertex* p = index < r.pointCount ? &r.points[index] : nullptr;
        for (uint32_t d = 0; d < dimension; ++d) {
            float value = 0;
            if (left < 4 || PILoad4Mac(r.f, &value) != 0) return 1;
            left -= 4;
            if (!p) continue;
            if (type == kTXUV) {
                if (d == 0) p->u = value;
                if (d == 1) p->v = value;
            } else if (d < 3) {
                const int shift = 16 - 8 * int(d);
                p->colour = (p->colour & ~(0xFFu << shift)) | ChannelByte(value) << shift;
            }
        }
    }
    r.maps |= type == kTXUV ? kMapUV : kMapColour;
    return 0;
}

// One polygon: its corner count word and corner indices. With words it stores the count and
// the corners in reverse order (the reversal goes with the negated z) and advances *words.
int32_t LoadFace(PIFileRef* f, int32_t** words, int64_t* wordCount, int64_t* left) {
    uint16_t head = 0;
    if (*left < 2 || PILoad2Mac(f, &head) != 0) return 1;
    *left -= 2;
    const int32_t corners = head & kCornerMask;
    if (wordCount) *wordCount += 1 + corners;
    if (words) *(*words)++ = corners;
    for (int32_t c = 0; c < corners; ++c) {
        int32_t index = 0;
        if (LoadIndex(f, &index, left) != 0) return 1;
        if (words) (*words)[corners - 1 - c] = index;
    }
    if (words) *words += corners;
    return 0;
}

// The first object made, depth first, whose layer number is the given one.
PIObject* FindParent(int32_t layer, PIObject* first) {
    std::vector<PIObject*> stack;
    for (PIObject* o = first; o;) {
        if (o->own && *static_cast<int32_t*>(o->own) == layer) return o;
        if (o->child) {
            if (o->next) stack.push_back(o->next);
            o = o->child;
        } else if (o->next) {
            o = o->next;
        } else if (!stack.empty()) {
            o = stack.back();
            stack.pop_back();
        } else {
            o = nullptr;
        }
    }
    return nullptr;
}

// The node takes the points its polygons name, in point order, with the corners renumbered.
// The host keeps no point that no polygon names, so this is what a copy of every current point
// would come to; it also keeps a file of many polygon chunks after a long point list from asking
// for memory far beyond its own size. A corner past the points stays past the node's points, so
// the host refuses it as before.
int32_t CopyNamedPoints(Reader& r, PIObject* node) {
    std::vector<int32_t> named;
    try {
        for (int32_t w = 0; w < node->wordCount; w += 1 + node->words[w])
            for (int32_t c = 1; c <= node->words[w]; ++c)
                if (node->words[w + c] >= 0 && node->words[w + c] < r.pointCount)
                    named.push_back(node->words[w + c]);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    const int32_t count = int32_t(named.size());
    for (int32_t w = 0; w < node->wordCount; w += 1 + node->words[w])
        for (int32_t c = 1; c <= node->words[w]; ++c) {
            int32_t& corner = node->words[w + c];
            const auto at = std::lower_bound(named.begin(), named.end(), corner);
            corner = at != named.end() && *at == corner ? int32_t(at - named.begin()) : count;
        }
    if (int32_t err = PIAddMeshVertices(r.cb, node, count)) return err;
    for (int32_t i = 0; i < count; ++i) {
        PIVertex& v = node->vertices[i];
        const PIVertex& p = r.points[named[size_t(i)]];
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        if (r.maps & kMapUV) {
            v.u = p.u;
            v.v = p.v;
        }
        if (r.maps & kMapColour) v.colour = p.colour;
    }
    return 0;
}

int32_t LoadPOLS(Reader& r, int64_t length) {
    int64_t left = length;
    uint32_t type = 0;
    if (left < 4 || PILoad4Mac(r.f, &type) != 0) return 1;
    left -= 4;
    if (int32_t(type) != kFACE) return 0;
    const int32_t start = PIGetFilePos(r.f);
    int64_t wordCount = 0;
    for (int64_t counting = left; counting > 0;)
        if (LoadFace(r.f, nullptr, &wordCount, &counting) != 0) return 1;
    if (wordCount > INT32_MAX) return kPIErrTooLarge;
    if (PISetFilePos(r.f, 0, start) != 0) return 1;

    PIObject* parent = r.parent == kNoParent ? nullptr : FindParent(r.parent, r.first);
    PIObject* node = PINewMesh(r.cb, parent);
    if (!node) return 1;
    auto* layer = static_cast<int32_t*>(PIMalloc(r.cb, 4));
    if (!layer) return 1;
    *layer = r.layer;
    node->own = layer;
    if (!r.first) r.first = node;
    if (int32_t err = PIAddMeshTriangles(r.cb, node, int32_t(wordCount))) return err;
    node->name = r.layerName;
    int32_t* words = node->words;
    for (int64_t filling = left; filling > 0;)
        if (LoadFace(r.f, &words, nullptr, &filling) != 0) return 1;
    return CopyNamedPoints(r, node);
}

int32_t LoadChunk(Reader& r, int32_t id, int64_t length) {
    if (id == kLAYR) return LoadLAYR(r, length);
    if (id == kPNTS) return LoadPNTS(r, length);
    if (id == kPOLS) return LoadPOLS(r, length);
    if (id != kVMAP) return 0;
    uint32_t type = 0;
    if (length < 4 || PILoad4Mac(r.f, &type) != 0) return 1;
    if (int32_t(type) == kTXUV || int32_t(type) == kRGBA)
        return LoadMap(r, int32_t(type), length - 4);
    return 0;
}

int32_t ImportThrough(PIFileRef* file, void* block) {
    return ImportFile(file, static_cast<PIImport3DParams*>(block));
}
} // namespace

int32_t ImportFile(PIFileRef* file, PIImport3DParams* block) {
    Reader r{block->callback, file};
    CStringToPIString("LWO Object", &r.layerName);
    int32_t result = 1;
    try {
        result = WalkForm(file, kLWO2,
                          [&](int32_t id, int64_t length) { return LoadChunk(r, id, length); });
    } catch (const std::bad_alloc&) {
        result = 1;
    }
    if (r.points) (void)PIFree(r.cb, r.points);
    return result;
}

int32_t OnImport3D(int32_t, PIImport3DParams* block) {
    return PIRunImporter(block->file, block, ImportThrough);
}

} // namespace lwo2

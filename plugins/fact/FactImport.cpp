/*
 * Turns a FACT scene into mesh nodes of the host. OnImport3D hands ImportFile to the SDK's import
 * frame; ImportFile walks the top-level chunks and gives each group to LoadGroupTree, which
 * rebuilds the parent links from the child counts and has LoadGRUP read the group's chunks. A
 * GroupState carries what one chunk leaves for later ones, so order in the file matters: GINF
 * before positions, TMEI before texture coordinates, positions before colours, texture coordinates
 * and elements. A nonzero result from a loader ends the import and is passed up.
 */
#include "plugins/fact/FactImport.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "plugins/fact/FactFormat.h"
#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"

namespace fact {
namespace {
constexpr int64_t kGroupHeader = 12; // tag, size and form type of a child group
constexpr uint8_t kElementPolygon = 0;
constexpr uint8_t kElementList = 1;

struct Reader {
    PIHostCallback cb;
    PIFileRef* f;
};

// Per-group reading state, fresh for each group.
struct GroupState {
    // LoadPositions applies the value held when its chunk is read; a GINF met later does not move
    // vertices already loaded.
    PIMatrix4f transform;
    int64_t children = 0;
    float uScale = 1.0f;
    float vScale = 1.0f;
    bool hasColours = false;
};

bool Read32(PIFileRef* f, uint32_t* v) {
    return PILoad4Mac(f, v) == 0;
}

bool ReadFloat(PIFileRef* f, float* v) {
    return PILoad4Mac(f, v) == 0;
}

// Moves on n bytes; the callers have checked n against the bytes their chunk holds.
bool Skip(PIFileRef* f, int64_t n) {
    // Summed in 64 bits because n can come near 2^32 while file positions are signed 32-bit; a
    // target past INT32_MAX fails instead of wrapping.
    const int64_t to = int64_t(PIGetFilePos(f)) + n;
    return to <= INT32_MAX && PISetFilePos(f, 0, int32_t(to)) == 0;
}

// Most significant byte first. The width must be 1 to 4, the range IndexWidth returns, or the
// buffer overruns. With width 3, the bytes 00 01 2C give 300.
bool LoadIndex(PIFileRef* f, uint32_t* value, int32_t width) {
    uint8_t bytes[4];
    if (PILoadBytes(f, bytes, width) != 0) return false;
    *value = 0;
    for (int32_t i = 0; i < width; ++i)
        *value = *value << 8 | bytes[i];
    return true;
}

bool LoadExtended(PIFileRef* f, float* value) {
    uint8_t bytes[12];
    if (PILoadBytes(f, bytes, 12) != 0) return false;
    ExtendedToFloat(bytes, value);
    return true;
}

// The inverse of the writer's S·M·S, written column by column.
bool LoadMatrix4Extended(PIFileRef* f, PIMatrix4f* matrix) {
    static constexpr int kOrder[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (const int i : kOrder)
        if (!LoadExtended(f, &matrix->m[i])) return false;
    // These entries have 2 as their row or their column but not as both, so m[10] keeps its sign.
    // Negating them fits the transform to the negated z that LoadPositions feeds it.
    for (const int i : {2, 6, 8, 9, 11, 14})
        matrix->m[i] = -matrix->m[i];
    return true;
}

// Reads the fields that fit whole in the chunk; the others keep their defaults.
int32_t LoadGINF(const Reader& r, PIObject* node, int64_t size, GroupState* state) {
    // A repeated GINF starts over: if it is too short for the matrix or the child count, these
    // fall back to identity and 0, not to the earlier chunk's values.
    PIInitMatrix4(&state->transform);
    state->children = 0;
    constexpr int64_t kNameAt = 40, kMatrixAt = 78, kChildrenAt = 846;
    if (size < kNameAt + kNameField) return 0;
    if (!Skip(r.f, kNameAt)) return 1;
    uint8_t field[kNameField];
    if (PILoadBytes(r.f, field, kNameField) != 0) return 1;
    // The length byte comes from the file, so it is capped at 31 to keep the copy inside the
    // 32-byte field just read.
    node->name.length = std::min<uint8_t>(field[0], kNameChars);
    std::memcpy(node->name.text, field + 1, node->name.length);
    if (size < kMatrixAt + 192) return 0;
    if (!Skip(r.f, kMatrixAt - kNameAt - kNameField)) return 1;
    if (!LoadMatrix4Extended(r.f, &state->transform)) return 1;
    if (size < kChildrenAt + 4) return 0;
    if (!Skip(r.f, kChildrenAt - kMatrixAt - 192)) return 1;
    uint32_t children;
    if (!Read32(r.f, &children)) return 1;
    state->children = children;
    return 0;
}

int32_t LoadTMEI(const Reader& r, int64_t size, GroupState* state) {
    if (size < 12) return 0;
    uint16_t rect[4];
    if (!Skip(r.f, 4)) return 1;
    for (uint16_t& v : rect)
        if (PILoad2Mac(r.f, &v) != 0) return 1;
    if (size > 12) {
        // The rectangle is top, left, bottom, right as signed 16-bit values. A map 256 wide and
        // 128 high gives scales 1/256 and 1/128, so u = 64 becomes 0.25. A side of zero keeps the
        // earlier scale, which avoids a division by zero.
        const int32_t width = int16_t(rect[3]) - int16_t(rect[1]);
        const int32_t height = int16_t(rect[2]) - int16_t(rect[0]);
        if (width != 0) state->uScale = 1.0f / float(width);
        if (height != 0) state->vScale = 1.0f / float(height);
    }
    return 0;
}

// CORD (floats) and DCOR (doubles): as many whole entries as the chunk holds.
int32_t LoadPositions(const Reader& r, PIObject* node, int64_t size, const GroupState& state,
                      bool doubles) {
    const int64_t n = size / (doubles ? 24 : 12);
    if (n > INT32_MAX) return kPIErrTooLarge;
    if (int32_t err = PIAddMeshVertices(r.cb, node, int32_t(n))) return err;
    for (int32_t i = 0; i < node->vertexCount; ++i) {
        float c[3];
        for (float& v : c) {
            if (doubles) {
                double d;
                if (PILoad8Mac(r.f, &d) != 0) return 1;
                v = NarrowToFloat(d);
            } else if (!ReadFloat(r.f, &v)) {
                return 1;
            }
        }
        PIVector3f p{c[0], c[1], -c[2]};
        PIMatrix4MulVector3(&state.transform, &p);
        node->vertices[i].x = p.x;
        node->vertices[i].y = p.y;
        node->vertices[i].z = p.z;
    }
    return 0;
}

int32_t LoadCVRT(const Reader& r, PIObject* node, int64_t size, GroupState* state) {
    // Set even when the chunk holds no whole entry; from then on LoadELEM leaves vertex colours
    // alone.
    state->hasColours = true;
    const int64_t n = std::min<int64_t>(size / 4, node->vertexCount);
    for (int64_t i = 0; i < n; ++i) {
        uint32_t colour;
        if (!Read32(r.f, &colour)) return 1;
        // The top byte is forced to FF whatever the file holds there, as LoadELEM also does for
        // polygon colours.
        node->vertices[i].colour = colour | 0xFF000000u;
    }
    return 0;
}

int32_t LoadTVRT(const Reader& r, PIObject* node, int64_t size, const GroupState& state) {
    const int64_t n = std::min<int64_t>(size / 12, node->vertexCount);
    for (int64_t i = 0; i < n; ++i) {
        float u, v;
        if (!ReadFloat(r.f, &u) || !ReadFloat(r.f, &v) || !Skip(r.f, 4)) return 1;
        node->vertices[i].u = u * state.uScale;
        node->vertices[i].v = v * state.vScale;
    }
    return 0;
}

// Element records of one ELEM chunk, counted (words null) or written into the node's words.
class ElementReader {
public:
    // The index width follows from the vertex count, so positions must be loaded first: with no
    // vertices the width is 1 and a nonzero index is refused.
    ElementReader(PIFileRef* f, int64_t limit, int32_t vertices, int32_t* words)
        : f_(f), limit_(limit), vertices_(vertices), width_(IndexWidth(vertices)), words_(words) {}

    int64_t Taken() const { return taken_; }
    int64_t Words() const { return count_; }

    // One element record.
    int32_t LoadOneElement() {
        uint8_t head[2];
        if (!Take(2) || PILoadBytes(f_, head, 2) != 0) return 1;
        if (head[1] == kElementPolygon) return LoadQuadElement();
        uint32_t length;
        if (!Take(4) || !Read32(f_, &length)) return 1;
        if (head[1] != kElementList) return Take(length) && Skip(f_, length) ? 0 : 1;
        uint32_t entries;
        // The length covers the four skipped bytes, the entry count and whatever follows them,
        // hence the minimum of 8. The entries themselves come after it and are not part of it.
        if (length < 8 || !Take(4) || !Skip(f_, 4) || !Take(4) || !Read32(f_, &entries) ||
            !Take(int64_t(length) - 8) || !Skip(f_, int64_t(length) - 8))
            return 1;
        // A huge entry count cannot keep this running: each turn takes bytes from the chunk, and
        // Take fails once they are used up.
        for (uint32_t i = 0; i < entries; ++i) {
            if (!Take(2) || !Skip(f_, 2)) return 1;
            if (int32_t err = LoadQuadElement()) return err;
        }
        return 0;
    }

private:
    // Takes n more bytes of the chunk; false when they are not there.
    bool Take(int64_t n) {
        if (n > limit_ - taken_) return false;
        taken_ += n;
        return true;
    }

    // A polygon: its colour and four indices from 1 (0: no corner).
    int32_t LoadQuadElement() {
        uint32_t colour, index[4];
        if (!Take(4 + 4 * int64_t(width_)) || !Read32(f_, &colour)) return 1;
        for (uint32_t& v : index) {
            if (!LoadIndex(f_, &v, width_)) return 1;
            if (v > uint32_t(vertices_)) return 1;
        }
        // With one of the first three corners absent there is no polygon. The record is consumed
        // but adds no words, in both passes alike, so the counts still match.
        if (index[0] == 0 || index[1] == 0 || index[2] == 0) return 0;
        const int32_t corners = index[3] ? 4 : 3;
        // The colour's top byte is shifted out to make room for the corner count; LoadELEM takes
        // the two apart again. Corners go in reverse because negating z turns the winding round.
        // Indices 1 2 3 0 with colour 0x00102030 become the words 0x10203003, 2, 1, 0.
        if (words_) {
            int32_t* at = words_ + count_;
            *at++ = int32_t(colour << 8 | uint32_t(corners));
            for (int32_t c = corners - 1; c >= 0; --c)
                *at++ = int32_t(index[c] - 1);
        }
        count_ += corners + 1;
        return 0;
    }

    PIFileRef* f_;
    int64_t limit_;
    int32_t vertices_;
    int32_t width_;
    int32_t* words_;
    int64_t taken_ = 0;
    int64_t count_ = 0;
};

int32_t LoadELEM(const Reader& r, PIObject* node, int64_t size, const GroupState& state) {
    // The same bytes are read twice: the first pass checks the records and counts their words so
    // that the array can be sized, the second fills it. Both passes must take the same branches,
    // or the words would not fit the count.
    const int32_t start = PIGetFilePos(r.f);
    ElementReader counting(r.f, size, node->vertexCount, nullptr);
    while (counting.Taken() < size)
        if (int32_t err = counting.LoadOneElement()) return err;
    if (counting.Words() > INT32_MAX) return kPIErrTooLarge;
    if (PISetFilePos(r.f, 0, start) != 0) return 1;
    if (int32_t err = PIAddMeshTriangles(r.cb, node, int32_t(counting.Words()))) return err;
    ElementReader filling(r.f, size, node->vertexCount, node->words);
    while (filling.Taken() < size)
        if (int32_t err = filling.LoadOneElement()) return err;
    // Each polygon's first word is cut back to its plain corner count. Without a CVRT before this
    // chunk, its colour goes to its corners, and a vertex shared by several polygons keeps the
    // colour of the last one.
    for (int32_t w = 0; w < node->wordCount;) {
        const uint32_t first = uint32_t(node->words[w]);
        const int32_t corners = int32_t(first & 0xFF);
        node->words[w++] = corners;
        for (int32_t c = 0; c < corners; ++c, ++w)
            if (!state.hasColours) node->vertices[node->words[w]].colour = 0xFF000000u | first >> 8;
    }
    return 0;
}

// Every corner names a vertex of the node (a later CORD may have changed their number).
bool WordsFitVertices(const PIObject* node) {
    for (int32_t w = 0; w < node->wordCount;) {
        const int32_t corners = node->words[w++];
        // The count is held against the words left before any corner is read, so a bad one cannot
        // lead past the end of the array.
        if (corners < 0 || corners > node->wordCount - w) return false;
        for (int32_t c = 0; c < corners; ++c, ++w)
            if (node->words[w] < 0 || node->words[w] >= node->vertexCount) return false;
    }
    return true;
}

int32_t LoadChunk(const Reader& r, PIObject* node, int32_t tag, int64_t size, GroupState* state) {
    switch (tag) {
    case kGINF:
        return LoadGINF(r, node, size, state);
    case kTMEI:
        return LoadTMEI(r, size, state);
    case kCORD:
        return LoadPositions(r, node, size, *state, false);
    case kDCOR:
        return LoadPositions(r, node, size, *state, true);
    case kCVRT:
        return LoadCVRT(r, node, size, state);
    case kTVRT:
        return LoadTVRT(r, node, size, *state);
    case kELEM:
        return LoadELEM(r, node, size, *state);
    default:
        return 0;
    }
}

// One group's own chunks (nested FORMs read as chunks of the group); its node and the number
// of child groups its GINF announced.
int32_t LoadGRUP(const Reader& r, PIObject* parent, int64_t size, PIObject** made,
                 int64_t* children) {
    PIObject* node = PINewMesh(r.cb, parent);
    if (!node) return 1;
    GroupState state;
    PIInitMatrix4(&state.transform);
    int64_t taken = 0;
    while (taken < size) {
        uint32_t tag, chunk;
        if (size - taken < 8 || !Read32(r.f, &tag) || !Read32(r.f, &chunk)) return 1;
        taken += 8;
        if (int32_t(tag) == kFORM) {
            uint32_t type;
            // Beyond this minimum the form's size is not used: its contents come round the loop as
            // further chunks of this group.
            if (chunk < 4 || size - taken < 4 || !Read32(r.f, &type)) return 1;
            taken += 4;
            continue;
        }
        if (chunk > size - taken) return 1;
        const int32_t start = PIGetFilePos(r.f);
        if (int32_t err = LoadChunk(r, node, int32_t(tag), chunk, &state)) return err;
        // Loaders may stop before the end of their chunk, so the next position comes from the
        // chunk's start and declared size, not from where they left off.
        if (PISetFilePos(r.f, 0, start) != 0 || !Skip(r.f, chunk)) return 1;
        taken += chunk;
    }
    if (!WordsFitVertices(node)) return 1;
    *made = node;
    *children = state.children;
    return 0;
}

// The group whose header was just read, then the groups that follow it as its descendants,
// depth first on a stack of its own: the child counts never drive the machine's stack, and
// every announced child must find its 12-byte header in the bytes left.
int32_t LoadGroupTree(const Reader& r, int64_t size, int64_t* left) {
    struct Pending {
        PIObject* node;
        int64_t children;
    };
    std::vector<Pending> stack;
    int64_t announced = 0;
    PIObject* parent = nullptr;
    for (;;) {
        if (size > *left) return 1;
        *left -= size;
        PIObject* node = nullptr;
        int64_t children = 0;
        if (int32_t err = LoadGRUP(r, parent, size, &node, &children)) return err;
        if (children > 0) {
            announced += children;
            // Each group still owed needs a 12-byte header, so 3 announced with 35 bytes left
            // fails at once, before any of them is read.
            if (announced > *left / kGroupHeader) return 1;
            try {
                stack.push_back({node, children});
            } catch (const std::bad_alloc&) {
                return 1;
            }
        }
        // Parents whose children have all been started come off first, which leaves the next
        // group's parent on top. If A announces 2 and its first child B announces 1, the group
        // after B goes under B and the one after that under A.
        while (!stack.empty() && stack.back().children == 0)
            stack.pop_back();
        if (stack.empty()) return 0;
        --stack.back().children;
        --announced;
        parent = stack.back().node;
        uint32_t tag, chunk, type;
        if (*left < kGroupHeader || !Read32(r.f, &tag) || !Read32(r.f, &chunk) ||
            !Read32(r.f, &type))
            return 1;
        *left -= kGroupHeader;
        if (int32_t(tag) != kFORM || int32_t(type) != kGRUP || chunk < 4) return 1;
        size = int64_t(chunk) - 4;
    }
}

// Fits ImportFile to the callback that PIRunImporter takes; block must be the PIImport3DParams
// that OnImport3D passed in.
int32_t ImportThrough(PIFileRef* file, void* block) {
    return ImportFile(file, static_cast<PIImport3DParams*>(block));
}
} // namespace

int32_t ImportFile(PIFileRef* file, PIImport3DParams* block) {
    const Reader r{block->callback, file};
    uint32_t tag, size, type;
    if (!Read32(file, &tag) || !Read32(file, &size) || !Read32(file, &type)) return 1;
    if (int32_t(tag) != kFORM || int32_t(type) != k3DFL || size < 4) return 1;
    int64_t left = int64_t(size) - 4;
    // The bounds on chunks and groups further down derive from left, so holding it against the
    // real file length here keeps declared sizes within the bytes present.
    if (left > int64_t(PIGetFileLen(file)) - PIGetFilePos(file)) return 1;
    while (left > 0) {
        uint32_t chunkTag, chunk;
        if (left < 8 || !Read32(file, &chunkTag) || !Read32(file, &chunk)) return 1;
        left -= 8;
        if (chunk > left) return 1;
        if (int32_t(chunkTag) == kFORM) {
            uint32_t form;
            if (chunk < 4 || !Read32(file, &form)) return 1;
            left -= 4;
            if (int32_t(form) == kGRUP) {
                // LoadGroupTree lowers left itself and may read past this chunk, because a group's
                // descendants follow it in the file instead of lying inside it.
                if (int32_t err = LoadGroupTree(r, int64_t(chunk) - 4, &left)) return err;
                continue;
            }
            chunk -= 4;
        }
        if (!Skip(file, chunk)) return 1;
        left -= chunk;
    }
    return 0;
}

int32_t OnImport3D(int32_t, PIImport3DParams* block) {
    return PIRunImporter(block->file, block, ImportThrough);
}

} // namespace fact

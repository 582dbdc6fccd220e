#include "plugins/3ds/TdsImport.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "plugins/3ds/TdsFormat.h"
#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"

namespace tds {
namespace {

struct MAXChunk;

// One step of the rightmost path of the tree made so far: the last top-level object, its last
// child, that one's last child, ... with the parent number of each object's node and the
// largest of those numbers from the top down to it.
struct PathStep {
    PIObject* object;
    int32_t parentMax;
};

// The state of one import.
struct Importer {
    PIHostCallback cb = nullptr;
    PIFileRef* f = nullptr;
    PIObject* first = nullptr;
    int32_t nodeCount = 0;
    int16_t* parents = nullptr; // nodeCount entries once the second pass has begun
    int32_t parentsTaken = 0;
    int32_t objectCounter = 0;
    std::vector<PathStep> path;
};

using Handler = int32_t (*)(const MAXChunk* table, Importer& in, int32_t end, PIObject* current,
                            int32_t depth);

// A row of a chunk table; a row with id 0 ends the table.
struct MAXChunk {
    uint16_t id;
    const char* label;
    Handler handler;
    bool descend;
};

int32_t LoadChunk(const MAXChunk* table, Importer& in, int32_t end, PIObject* current,
                  int32_t depth);

int FindChunk(const MAXChunk* table, uint16_t id) {
    for (int row = 0; table[row].id != 0; ++row)
        if (table[row].id == id) return row;
    return -1;
}

// True when n more bytes lie before the chunk's end.
bool Fits(PIFileRef* f, int32_t end, int64_t n) {
    return n <= int64_t(end) - PIGetFilePos(f);
}

// A name: the bytes up to its zero byte, which must lie within the chunk; the first 255 are
// kept and the rest dropped, so the fields after the name are still found.
int32_t LoadASCIIZ(PIFileRef* f, int32_t end, PIString* name) {
    int32_t length = 0;
    for (;;) {
        uint8_t c;
        if (!Fits(f, end, 1) || PILoad1Win(f, &c) != 0) return 1;
        if (c == 0) break;
        if (length < kNameChars) name->text[length++] = char(c);
    }
    name->length = uint8_t(length);
    return 0;
}

int32_t ParentOfNode(const Importer& in, int32_t node) {
    return node >= 0 && node < in.nodeCount ? in.parents[node] : -1;
}

// The parent for the object about to be made: with no object yet the top level; with no node
// for it the first object; else, down the rightmost path, the last object before the first
// one whose node's parent number is at least this node's. For node lists written depth first
// with node i describing object i, that is the object of node number parents[i], and -1 gives
// the top level. The largest parent number down the path grows, so the first object whose own
// number reaches a is found by halving. *onPath: the parent's step on the path, -1 for the top
// level, the path's length for a parent off it.
PIObject* FindParentOfNextObject(const Importer& in, int32_t index, ptrdiff_t* onPath) {
    *onPath = -1;
    if (!in.first) return nullptr;
    if (in.nodeCount == 0 || index < 0 || index >= in.nodeCount) {
        const bool topOfPath = !in.path.empty() && in.path.front().object == in.first;
        *onPath = topOfPath ? 0 : ptrdiff_t(in.path.size());
        return in.first;
    }
    const int32_t a = in.parents[index];
    const auto stop =
        std::lower_bound(in.path.begin(), in.path.end(), a,
                         [](const PathStep& s, int32_t v) { return s.parentMax < v; });
    *onPath = (stop - in.path.begin()) - 1;
    return stop == in.path.begin() ? nullptr : (stop - 1)->object;
}

// The new object ends the chain of its parent's children (or the top-level chain), so the
// path now runs through its parent to it; a child of an object off the path leaves it as is.
void ExtendPath(Importer& in, ptrdiff_t onPath, PIObject* made, int32_t index) {
    if (onPath >= ptrdiff_t(in.path.size())) return;
    in.path.resize(size_t(onPath + 1));
    const int32_t own = ParentOfNode(in, index);
    in.path.push_back({made, in.path.empty() ? own : std::max(own, in.path.back().parentMax)});
}

int32_t CountHierarchy(const MAXChunk*, Importer& in, int32_t, PIObject*, int32_t) {
    ++in.nodeCount;
    return 0;
}

// The node's name and two flag words, dropped, then its parent number.
int32_t LoadHierarchy(const MAXChunk*, Importer& in, int32_t end, PIObject*, int32_t) {
    PIString name{};
    if (LoadASCIIZ(in.f, end, &name) != 0 || !Fits(in.f, end, 6)) return 1;
    uint32_t flags;
    int16_t parent;
    if (PILoad4Win(in.f, &flags) != 0 || PILoad2Win(in.f, &parent) != 0) return 1;
    if (in.nodeCount >= in.parentsTaken) return 1;
    in.parents[in.nodeCount++] = parent;
    return 0;
}

int32_t LoadObject(const MAXChunk* table, Importer& in, int32_t end, PIObject*, int32_t depth) {
    const int32_t index = in.objectCounter;
    ptrdiff_t onPath = -1;
    PIObject* parent = FindParentOfNextObject(in, index, &onPath);
    PIObject* node = PINewMesh(in.cb, parent);
    if (!node) return 1;
    auto* own = static_cast<int32_t*>(PIMalloc(in.cb, 4));
    if (!own) return 1;
    *own = index;
    node->own = own;
    ++in.objectCounter;
    if (!in.first) in.first = node;
    try {
        ExtendPath(in, onPath, node, index);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    if (LoadASCIIZ(in.f, end, &node->name) != 0) return 1;
    return LoadChunk(table, in, end, node, depth + 1);
}

// Host (x, y, z) = file (x, z, -y): the inverse of the exporter's change.
int32_t LoadVertexList(const MAXChunk*, Importer& in, int32_t end, PIObject* current, int32_t) {
    if (!current) return 0; // a mesh outside any named object has nowhere to go
    uint16_t n;
    if (!Fits(in.f, end, 2) || PILoad2Win(in.f, &n) != 0) return 1;
    if (n == 0) return 0;
    if (!Fits(in.f, end, 12 * int64_t(n))) return 1;
    if (int32_t err = PIAddMeshVertices(in.cb, current, n)) return err;
    for (int32_t i = 0; i < n; ++i) {
        float c[3];
        for (float& v : c)
            if (PILoad4Win(in.f, &v) != 0) return 1;
        current->vertices[i].x = c[0];
        current->vertices[i].y = c[2];
        current->vertices[i].z = -c[1];
    }
    return 0;
}

// Corners in file order; the flags word and the sub-chunks after the list are skipped.
int32_t LoadFaceList(const MAXChunk*, Importer& in, int32_t end, PIObject* current, int32_t) {
    if (!current) return 0;
    uint16_t n;
    if (!Fits(in.f, end, 2) || PILoad2Win(in.f, &n) != 0) return 1;
    if (n == 0) return 0;
    if (!Fits(in.f, end, 8 * int64_t(n))) return 1;
    if (int32_t err = PIAddMeshTriangles(in.cb, current, 4 * n)) return err;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t corner[4];
        for (uint16_t& v : corner)
            if (PILoad2Win(in.f, &v) != 0) return 1;
        int32_t* words = current->words + 4 * i;
        words[0] = 3;
        for (int c = 0; c < 3; ++c)
            words[1 + c] = corner[c];
    }
    return 0;
}

// Taken only when it has one entry per vertex already read.
int32_t LoadUVList(const MAXChunk*, Importer& in, int32_t end, PIObject* current, int32_t) {
    if (!current) return 0;
    uint16_t n;
    if (!Fits(in.f, end, 2) || PILoad2Win(in.f, &n) != 0) return 1;
    if (n == 0 || n != current->vertexCount) return 0;
    if (!Fits(in.f, end, 8 * int64_t(n))) return 1;
    for (int32_t i = 0; i < n; ++i) {
        float u, v;
        if (PILoad4Win(in.f, &u) != 0 || PILoad4Win(in.f, &v) != 0) return 1;
        current->vertices[i].u = u;
        current->vertices[i].v = v;
    }
    return 0;
}

constexpr MAXChunk kCountTable[] = {
    {kMain, "Main", nullptr, true},
    {kKeyframer, "Keyframer data", nullptr, true},
    {kObjectNode, "Object description", nullptr, true},
    {kNodeHierarchy, "Object name & hierarchy", CountHierarchy, false},
    {0, nullptr, nullptr, false},
};

constexpr MAXChunk kParentsTable[] = {
    {kMain, "Main", nullptr, true},
    {kKeyframer, "Keyframer data", nullptr, true},
    {kObjectNode, "Object description", nullptr, true},
    {kNodeHierarchy, "Object name & hierarchy", LoadHierarchy, false},
    {0, nullptr, nullptr, false},
};

constexpr MAXChunk kObjectsTable[] = {
    {kMain, "Main", nullptr, true},
    {kEditor, "Object Mesh", nullptr, true},
    {kNamedObject, "Object Block", LoadObject, false},
    {kTriangleMesh, "Tri-Mesh", nullptr, true},
    {kVertexList, "Vertex list", LoadVertexList, false},
    {kFaceList, "Face list", LoadFaceList, false},
    {kMappingList, "Mappings list", LoadUVList, false},
    {0, nullptr, nullptr, false},
};

// The chunks from the position up to end, inside `depth` chunks (0: the file's own).
int32_t LoadChunk(const MAXChunk* table, Importer& in, int32_t end, PIObject* current,
                  int32_t depth) {
    if (depth > kMaxDepth) return 1;
    for (;;) {
        const int32_t p = PIGetFilePos(in.f);
        if (p > end) return 1;
        if (p == end) return 0;
        uint16_t id;
        uint32_t length;
        if (!Fits(in.f, end, kChunkHeader) || PILoad2Win(in.f, &id) != 0 ||
            PILoad4Win(in.f, &length) != 0)
            return 1;
        // A length below the header would read the chunk again for ever.
        if (length < uint32_t(kChunkHeader) || length > uint32_t(end - p)) return 1;
        const int32_t chunkEnd = p + int32_t(length);
        const int row = FindChunk(table, id);
        if (row >= 0) {
            const MAXChunk& known = table[row];
            if (known.handler)
                if (int32_t err = known.handler(table, in, chunkEnd, current, depth)) return err;
            if (known.descend)
                if (int32_t err = LoadChunk(table, in, chunkEnd, current, depth + 1)) return err;
        }
        if (PISetFilePos(in.f, 0, chunkEnd) != 0) return 1;
    }
}

int32_t Pass(const MAXChunk* table, Importer& in, int32_t end) {
    if (PISetFilePos(in.f, 0, 0) != 0) return 1;
    return LoadChunk(table, in, end, nullptr, 0);
}

int32_t ImportPasses(Importer& in) {
    const int32_t end = PIGetFileLen(in.f);
    if (int32_t err = Pass(kCountTable, in, end)) return err;
    const int64_t bytes = 2 * int64_t(in.nodeCount);
    if (bytes > INT32_MAX) return 1;
    in.parents = static_cast<int16_t*>(PIMalloc(in.cb, int32_t(bytes)));
    if (!in.parents) return 1;
    in.parentsTaken = in.nodeCount;
    in.nodeCount = 0;
    if (int32_t err = Pass(kParentsTable, in, end)) return err;
    in.objectCounter = 0;
    return Pass(kObjectsTable, in, end);
}

int32_t ImportThrough(PIFileRef* file, void* block) {
    return ImportFile(file, static_cast<PIImport3DParams*>(block));
}
} // namespace

int32_t ImportFile(PIFileRef* file, PIImport3DParams* block) {
    Importer in;
    in.cb = block->callback;
    in.f = file;
    const int32_t result = ImportPasses(in);
    if (in.parents) (void)PIFree(in.cb, in.parents);
    return result;
}

int32_t OnImport3D(int32_t, PIImport3DParams* block) {
    return PIRunImporter(block->file, block, ImportThrough);
}

} // namespace tds

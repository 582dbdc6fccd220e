// Plug-in libraries for the tests, one source built several times: TEST_PLUGIN picks what the
// library is. They use only the SDK, as real plug-ins do.
//   1 "Test Image Exporter" (kind 4, ".TXI"): writes "TXI", width, height, then the pixels.
//   2 "Test Image Importer" (kind 8, "QVTX .QVT"): reads "QVT" w h (one byte each) and w x h
//     pixels of 4 bytes 0xAARRGGBB little-endian, making the image through NIMG.
//   3 answers nothing: returns 0 from every selector without writing.
//   4 "Failing PNG" (kind 8, ".PNG"): makes an image through NIMG, then fails.
//   5 "Solid PNG" (kind 8, ".PNG"): answers a 3 x 2 image of 0xFF112233 for any file.
//   6 no PlugInEntry at all (its function has another name).
//   7 "Recording Exporter" (kind 1, ".TXR"): walks the linear export list and writes every
//     object's facts and arrays, as the host callback answered them, as lines of text.
//   8 "Node Importer" (kind 2, "QVNT .QVN"): makes the node tree a text file describes (see
//     ImportNodes below).
//   9 "Failing Node Importer" (kind 2, ".QVN"): makes the nodes of any file, then fails.
//  10 "Empty Node Importer" (kind 2, ".QVN"): succeeds on any file without making a node.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plugins/sdk/PIFileNames.h"
#include "plugins/sdk/PIHost.h"
#include "plugins/sdk/PIProtocol.h"

namespace {
[[maybe_unused]] void SetText(void* block, const char* text) {
    PIString& s = static_cast<PINameParams*>(block)->text;
    s.length = uint8_t(std::strlen(text));
    std::memcpy(s.text, text, s.length);
}

// The host hands over program text; the file is opened by the system's bytes of its name.
[[maybe_unused]] FILE* OpenPath(const PIFile* file, const char* mode) {
    const std::string path(file->path.text, file->path.length);
    return std::fopen(pinames::SystemName(path).c_str(), mode);
}

[[maybe_unused]] int32_t Answer(int32_t selector, void* block, int32_t kind, const char* name,
                                const char* types) {
    if (selector == kPISelectorType) static_cast<PITypeParams*>(block)->kind = kind;
    if (selector == kPISelectorName) SetText(block, name);
    if (selector == kPISelectorFileTypes) SetText(block, types);
    return 0;
}

// A new host image through the callback; null when the host has none.
[[maybe_unused]] PINewImageParams NewImage(PIHostCallback host, int32_t w, int32_t h) {
    PINewImageParams p{};
    p.width = w;
    p.height = h;
    if (host(kPIHostNewImage, int32_t(sizeof p), &p) != 0) p.image = nullptr;
    return p;
}

// ---- The recording exporter ----
[[maybe_unused]] void* HostAlloc(PIHostCallback host, int32_t size) {
    PIAllocParams p{size, nullptr};
    return host(kPIHostAlloc, int32_t(sizeof p), &p) == 0 ? p.pointer : nullptr;
}

[[maybe_unused]] void HostFree(PIHostCallback host, void* pointer) {
    PIFreeParams p{pointer};
    (void)host(kPIHostFree, int32_t(sizeof p), &p);
}

[[maybe_unused]] PIObjectInfoParams Info(PIHostCallback host, void* object, int32_t selector) {
    PIObjectInfoParams p{};
    p.object = object;
    p.selector = selector;
    (void)host(kPIHostObjectInfo, int32_t(sizeof p), &p);
    return p;
}

[[maybe_unused]] int32_t InfoInt(PIHostCallback host, void* object, int32_t selector) {
    const PIObjectInfoParams p = Info(host, object, selector);
    int32_t v;
    std::memcpy(&v, p.answer, 4);
    return v;
}

[[maybe_unused]] void* InfoHandle(PIHostCallback host, void* object, int32_t selector) {
    const PIObjectInfoParams p = Info(host, object, selector);
    void* v;
    std::memcpy(&v, p.answer, sizeof v);
    return v;
}

[[maybe_unused]] void WriteFloats(FILE* f, const char* tag, const float* v, int32_t n) {
    std::fprintf(f, "%s", tag);
    for (int32_t i = 0; i < n; ++i)
        std::fprintf(f, " %g", double(v[i]));
    std::fprintf(f, "\n");
}

// One element array: its count and values, or "failed"; the array is given back with FOBE.
[[maybe_unused]] void WriteElements(FILE* f, PIHostCallback host, void* object, int32_t selector,
                                    const char* tag) {
    PIObjectElementParams p{};
    p.object = object;
    p.selector = selector;
    if (host(kPIHostGetElement, int32_t(sizeof p), &p) != 0) {
        std::fprintf(f, "%s failed\n", tag);
        return;
    }
    std::fprintf(f, "%s %d", tag, p.count);
    if (selector == kPIElementPositions || selector == kPIElementNormals ||
        selector == kPIElementBasePositions) {
        const float* v = static_cast<const float*>(p.array);
        for (int32_t i = 0; i < 3 * p.count; ++i)
            std::fprintf(f, " %g", double(v[i]));
    } else if (selector == kPIElementTriangles) {
        const int32_t* v = static_cast<const int32_t*>(p.array);
        for (int32_t i = 0; i < 4 * p.count; ++i)
            std::fprintf(f, " %d", v[i]);
    } else if (selector == kPIElementColours || selector == kPIElementFaceColours) {
        const unsigned char* v = static_cast<const unsigned char*>(p.array);
        for (int32_t i = 0; i < 3 * p.count; ++i)
            std::fprintf(f, " %d", v[i]);
    }
    std::fprintf(f, "\n");
    (void)host(kPIHostFreeElement, int32_t(sizeof p), &p);
}

[[maybe_unused]] int32_t RecordExport(PIExport3DParams* p) {
    FILE* f = OpenPath(p->file, "w");
    if (!f) return 1;
    PIHostCallback host = p->callback;
    for (void* o = p->object; o; o = InfoHandle(host, o, kPIInfoNextInList)) {
        const PIObjectInfoParams name = Info(host, o, kPIInfoName);
        std::fprintf(f, "object %d %.*s\n", InfoInt(host, o, kPIInfoListIndex), int(name.answer[0]),
                     reinterpret_cast<const char*>(name.answer + 1));
        std::fprintf(f, "counts %d %d %d %d\n", InfoInt(host, o, kPIInfoVertexCount),
                     InfoInt(host, o, kPIInfoFaceCount), InfoInt(host, o, kPIInfoChildCount),
                     InfoInt(host, o, kPIInfoDescendantCount));
        float box[6];
        std::memcpy(box, Info(host, o, kPIInfoExtent).answer, sizeof box);
        WriteFloats(f, "extent", box, 6);
        WriteElements(f, host, o, kPIElementPositions, "positions");
        WriteElements(f, host, o, kPIElementTriangles, "triangles");
        WriteElements(f, host, o, kPIElementColours, "colours");
        WriteElements(f, host, o, kPIElementLights, "lights");
    }
    // Memory the exporter asks for itself goes back through FREE.
    void* scratch = HostAlloc(host, 16);
    std::fprintf(f, "scratch %s\n", scratch ? "ok" : "failed");
    HostFree(host, scratch);
    return std::fclose(f) == 0 ? 0 : 1;
}

// ---- The node importer ----
// Lines of the file, each making or filling the newest node:
//   node <parent index or -1> <name>   a new node (indices count nodes from 0 in file order)
//   v <x> <y> <z> <u> <v> <colour>      a vertex (colour in hex, 0xMMRRGGBB)
//   w <word> ...                        polygon words, appended as they stand
//   o <type> <x> <y>                    an outline point
//   vc <n>, wc <n>, oc <n>              the node's counts set to n after its arrays are made
//   add v|w|o <n>                       an array of n vertices, words or outline points made
//                                       through the SDK's calls; their failure is the import's
//   fail                                the importer fails after making every node
struct NodeText {
    int parent = -1;
    std::string name;
    std::vector<PIVertex> vertices;
    std::vector<int32_t> words;
    std::vector<PIPVertex> outline;
    bool vertexCountSet = false, wordCountSet = false, outlineCountSet = false;
    int32_t vertexCount = 0, wordCount = 0, outlineCount = 0;
    std::vector<std::pair<char, int32_t>> adds;
};

[[maybe_unused]] bool ReadNodes(const PIFile* file, std::vector<NodeText>* nodes, bool* fail) {
    FILE* f = OpenPath(file, "r");
    if (!f) return false;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        char word[32] = {};
        int used = 0;
        if (std::sscanf(line, "%31s%n", word, &used) != 1) continue;
        const char* rest = line + used;
        const std::string w = word;
        if (w == "node") {
            NodeText n;
            char name[256] = {};
            std::sscanf(rest, "%d %255s", &n.parent, name);
            n.name = name;
            nodes->push_back(n);
        } else if (w == "fail") {
            *fail = true;
        } else if (nodes->empty()) {
            continue;
        } else if (w == "v") {
            PIVertex v{};
            unsigned colour = 0;
            std::sscanf(rest, "%f %f %f %f %f %x", &v.x, &v.y, &v.z, &v.u, &v.v, &colour);
            v.colour = colour;
            nodes->back().vertices.push_back(v);
        } else if (w == "w") {
            int value, n;
            while (std::sscanf(rest, "%d%n", &value, &n) == 1) {
                nodes->back().words.push_back(value);
                rest += n;
            }
        } else if (w == "o") {
            PIPVertex p{};
            std::sscanf(rest, "%d %f %f", &p.type, &p.x, &p.y);
            nodes->back().outline.push_back(p);
        } else if (w == "vc") {
            nodes->back().vertexCountSet = std::sscanf(rest, "%d", &nodes->back().vertexCount) == 1;
        } else if (w == "wc") {
            nodes->back().wordCountSet = std::sscanf(rest, "%d", &nodes->back().wordCount) == 1;
        } else if (w == "add") {
            char kind = 0;
            int32_t n = 0;
            if (std::sscanf(rest, " %c %d", &kind, &n) == 2)
                nodes->back().adds.push_back({kind, n});
        } else if (w == "oc") {
            nodes->back().outlineCountSet =
                std::sscanf(rest, "%d", &nodes->back().outlineCount) == 1;
        }
    }
    std::fclose(f);
    return true;
}

// An array copied into host memory; null for an empty one.
template <class T> T* HostArray(PIHostCallback host, const std::vector<T>& items) {
    if (items.empty()) return nullptr;
    T* out = static_cast<T*>(HostAlloc(host, int32_t(items.size() * sizeof(T))));
    if (out) std::memcpy(out, items.data(), items.size() * sizeof(T));
    return out;
}

[[maybe_unused]] int32_t ImportNodes(PIImport3DParams* p, bool failAlways) {
    std::vector<NodeText> nodes;
    bool fail = failAlways;
    if (!ReadNodes(p->file, &nodes, &fail)) return 1;
    std::vector<PIObject*> made;
    for (const NodeText& n : nodes) {
        PINewObjectParams block{};
        block.parent =
            n.parent >= 0 && size_t(n.parent) < made.size() ? made[size_t(n.parent)] : nullptr;
        if (p->callback(kPIHostNewObject, int32_t(sizeof block), &block) != 0) return 1;
        PIObject* o = block.object;
        made.push_back(o);
        o->name.length = uint8_t(n.name.size());
        std::memcpy(o->name.text, n.name.data(), n.name.size());
        o->own = HostAlloc(p->callback, 8); // the host frees it with the node
        o->vertices = HostArray(p->callback, n.vertices);
        o->vertexCount = n.vertexCountSet ? n.vertexCount : int32_t(n.vertices.size());
        o->words = HostArray(p->callback, n.words);
        o->wordCount = n.wordCountSet ? n.wordCount : int32_t(n.words.size());
        o->outline = HostArray(p->callback, n.outline);
        o->outlineCount = n.outlineCountSet ? n.outlineCount : int32_t(n.outline.size());
        for (const auto& [kind, count] : n.adds) {
            const int32_t made = kind == 'v'   ? PIAddMeshVertices(p->callback, o, count)
                                 : kind == 'w' ? PIAddMeshTriangles(p->callback, o, count)
                                               : PIAddMeshPVertices(p->callback, o, count);
            if (made != 0) return made;
        }
    }
    return fail ? 1 : 0;
}
} // namespace

#if TEST_PLUGIN == 6
PI_EXPORT int32_t NotTheEntry(int32_t, int32_t, void*) {
    return 0;
}
#else
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t, void* block) {
#if TEST_PLUGIN == 1
    if (selector != kPISelectorExport2D)
        return Answer(selector, block, kPIKindImageExport, "Test Image Exporter", ".TXI");
    auto* p = static_cast<PIExport2DParams*>(block);
    FILE* f = OpenPath(p->file, "wb");
    if (!f) return 1;
    std::fprintf(f, "TXI %d %d\n", p->width, p->height);
    for (int32_t y = 0; y < p->height; ++y)
        std::fwrite(p->pixels + y * p->stride, 4, size_t(p->width), f);
    return std::fclose(f) == 0 ? 0 : 1;
#elif TEST_PLUGIN == 2
    if (selector != kPISelectorImport2D)
        return Answer(selector, block, kPIKindImageImport, "Test Image Importer", "QVTX .QVT");
    auto* p = static_cast<PIImport2DParams*>(block);
    FILE* f = OpenPath(p->file, "rb");
    if (!f) return 1;
    unsigned char head[5];
    int32_t result = 1;
    if (std::fread(head, 1, 5, f) == 5 && std::memcmp(head, "QVT", 3) == 0 && head[3] && head[4]) {
        PINewImageParams image = NewImage(p->callback, head[3], head[4]);
        if (image.image) {
            p->image = image.image;
            result = 0;
            for (int32_t y = 0; y < image.height && result == 0; ++y)
                if (std::fread(image.pixels + y * image.stride, 4, size_t(image.width), f) !=
                    size_t(image.width))
                    result = 1;
        }
    }
    std::fclose(f);
    return result;
#elif TEST_PLUGIN == 3
    (void)selector;
    (void)block;
    return 0;
#elif TEST_PLUGIN == 4
    if (selector != kPISelectorImport2D)
        return Answer(selector, block, kPIKindImageImport, "Failing PNG", ".PNG");
    auto* p = static_cast<PIImport2DParams*>(block);
    p->image = NewImage(p->callback, 64, 64).image;
    return 0x10001; // only the low 16 bits count
#elif TEST_PLUGIN == 5
    if (selector != kPISelectorImport2D)
        return Answer(selector, block, kPIKindImageImport, "Solid PNG", ".PNG");
    auto* p = static_cast<PIImport2DParams*>(block);
    PINewImageParams image = NewImage(p->callback, 3, 2);
    if (!image.image) return 1;
    for (int32_t i = 0; i < 6; ++i)
        image.pixels[i] = 0xFF112233u;
    p->image = image.image;
    return 0x10000; // success: the high bits do not count
#elif TEST_PLUGIN == 7
    if (selector != kPISelectorExport3D)
        return Answer(selector, block, kPIKind3DExport, "Recording Exporter", ".TXR");
    return RecordExport(static_cast<PIExport3DParams*>(block));
#elif TEST_PLUGIN == 8
    if (selector != kPISelectorImport3D)
        return Answer(selector, block, kPIKind3DImport, "Node Importer", "QVNT .QVN");
    return ImportNodes(static_cast<PIImport3DParams*>(block), false);
#elif TEST_PLUGIN == 9
    if (selector != kPISelectorImport3D)
        return Answer(selector, block, kPIKind3DImport, "Failing Node Importer", ".QVN");
    return ImportNodes(static_cast<PIImport3DParams*>(block), true);
#elif TEST_PLUGIN == 10
    if (selector != kPISelectorImport3D)
        return Answer(selector, block, kPIKind3DImport, "Empty Node Importer", ".QVN");
    return 0;
#endif
}
#endif

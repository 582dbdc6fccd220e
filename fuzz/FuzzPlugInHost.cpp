/*
 * Runs one importer at a time against a small host and judges what it leaves. The importer calls
 * back into Host for memory, nodes and images, and a set records the blocks still out. After a 3D
 * import that succeeds, Check walks the nodes; then, whether it succeeded or not, Release gives
 * back the tree and the set must be empty. An image import leaves a single pixel block to give
 * back instead.
 */
#include "fuzz/FuzzPlugInHost.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "fuzz/FuzzSupport.h"

namespace {
std::set<void*> gBlocks;
PIObject* gRoots = nullptr;

void* Take(size_t bytes) {
    // malloc(0) may return null, which callers would take for a failed allocation, so at least one
    // byte is asked for.
    void* p = std::malloc(bytes ? bytes : 1);
    if (p) gBlocks.insert(p);
    return p;
}

void Give(void* p) {
    if (!p) return;
    FuzzTrap(gBlocks.erase(p) != 1);
    std::free(p);
}

int32_t Host(int32_t selector, int32_t, void* block) {
    if (selector == kPIHostAlloc) {
        auto* p = static_cast<PIAllocParams*>(block);
        // Far more than any small input needs: a size this large is a reader's mistake.
        FuzzTrap(p->size < 0 || p->size > (64 << 20));
        p->pointer = Take(size_t(p->size));
        return p->pointer ? 0 : 1;
    }
    if (selector == kPIHostFree) {
        Give(static_cast<PIFreeParams*>(block)->pointer);
        return 0;
    }
    if (selector == kPIHostNewObject) {
        auto* p = static_cast<PINewObjectParams*>(block);
        auto* node = static_cast<PIObject*>(Take(sizeof(PIObject)));
        std::memset(node, 0, sizeof *node);
        PIObject** at = p->parent ? &p->parent->child : &gRoots;
        while (*at)
            at = &(*at)->next;
        *at = node;
        p->object = node;
        return 0;
    }
    if (selector == kPIHostNewImage) {
        auto* p = static_cast<PINewImageParams*>(block);
        // The sides are bounded first, then the product in 64 bits: 16384 by 16384 is exactly 2^28
        // pixels and passes, 16385 by 16384 is refused.
        if (p->width < 1 || p->height < 1 || p->width > 32767 || p->height > 32767 ||
            int64_t(p->width) * p->height > (int64_t(1) << 28))
            return 1;
        p->pixels = static_cast<uint32_t*>(Take(size_t(p->width) * size_t(p->height) * 4));
        if (!p->pixels) return 1;
        // The image handle is the pixel block itself, so giving back the image later frees the
        // pixels.
        p->image = p->pixels;
        p->stride = p->width;
        return 0;
    }
    return 1;
}

void Check(const PIObject* n, const FuzzImportRules& rules) {
    for (; n; n = n->next) {
        FuzzTrap(n->vertexCount < 0 || n->wordCount < 0);
        // The words run as a corner count followed by that many vertex numbers. With 3, 0, 1 the
        // count 3 exceeds the 2 words left and traps before any corner is read.
        for (int32_t w = 0; w < n->wordCount;) {
            const int32_t corners = n->words[w++];
            FuzzTrap(corners < rules.minCorners || corners > rules.maxCorners ||
                     corners > n->wordCount - w);
            for (int32_t c = 0; c < corners; ++c, ++w)
                FuzzTrap(rules.cornersWithinVertices &&
                         (n->words[w] < 0 || n->words[w] >= n->vertexCount));
        }
        Check(n->child, rules);
    }
}

void Release(PIObject* n) {
    while (n) {
        // Read before the node is given back, as the link lies inside it.
        PIObject* next = n->next;
        Release(n->child);
        Give(n->own);
        Give(n->vertices);
        Give(n->words);
        Give(n->outline);
        Give(n);
        n = next;
    }
}
} // namespace

namespace {
PIFile FileOf(const std::string& path) {
    PIFile file{};
    file.path.length = uint8_t(path.size());
    std::memcpy(file.path.text, path.data(), path.size());
    return file;
}
} // namespace

void FuzzImportImage(FuzzImageImportProc import, const char* fileName, const uint8_t* data,
                     size_t size) {
    PIFile file = FileOf(FuzzWriteFile(fileName, data, size));
    PIImport2DParams block{Host, &file, nullptr};
    const int32_t result = import(int32_t(sizeof block), &block);
    FuzzTrap(result == 0 && !block.image);
    Give(block.image);
    FuzzTrap(!gBlocks.empty());
}

void FuzzImport(FuzzImportProc import, const FuzzImportRules& rules, const uint8_t* data,
                size_t size) {
    const std::string path = FuzzWriteFile(rules.fileName, data, size);
    PIFile file{};
    file.path.length = uint8_t(path.size());
    std::memcpy(file.path.text, path.data(), path.size());
    PIImport3DParams block{Host, &file};
    if (import(int32_t(sizeof block), &block) == 0) Check(gRoots, rules);
    Release(gRoots);
    gRoots = nullptr;
    FuzzTrap(!gBlocks.empty());
}

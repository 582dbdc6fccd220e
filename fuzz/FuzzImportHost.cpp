#include "fuzz/FuzzImportHost.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "fuzz/FuzzSupport.h"

namespace {
std::set<void*> gBlocks;
PIObject* gRoots = nullptr;

void* Take(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (p) gBlocks.insert(p);
    return p;
}

void Give(void* p) {
    if (!p) return;
    FuzzTrap(gBlocks.erase(p) != 1);
    std::free(p);
}

void Check(const PIObject* n, int32_t minCorners, int32_t maxCorners) {
    for (; n; n = n->next) {
        for (int32_t w = 0; w < n->wordCount;) {
            const int32_t corners = n->words[w++];
            FuzzTrap(corners < minCorners || corners > maxCorners || corners > n->wordCount - w);
            for (int32_t c = 0; c < corners; ++c, ++w)
                FuzzTrap(n->words[w] < 0 || n->words[w] >= n->vertexCount);
        }
        Check(n->child, minCorners, maxCorners);
    }
}

void Release(PIObject* n) {
    while (n) {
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

int32_t FuzzImportHost(int32_t selector, int32_t, void* block) {
    if (selector == kPIHostAlloc) {
        auto* p = static_cast<PIAllocParams*>(block);
        // Far more than any file of 4 KB needs: a size this large is a reader's mistake.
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
    return 1;
}

void FuzzCheckImportNodes(int32_t minCorners, int32_t maxCorners) {
    Check(gRoots, minCorners, maxCorners);
}

void FuzzReleaseImportNodes() {
    Release(gRoots);
    gRoots = nullptr;
    FuzzTrap(!gBlocks.empty());
}

void FuzzImport(const char* name, const uint8_t* data, size_t size,
                int32_t (*onImport3D)(int32_t, PIImport3DParams*), int32_t minCorners,
                int32_t maxCorners) {
    const std::string path = FuzzWriteFile(name, data, size);
    PIFile file{};
    file.path.length = uint8_t(path.size());
    std::memcpy(file.path.text, path.data(), path.size());
    PIImport3DParams block{FuzzImportHost, &file};
    if (onImport3D(int32_t(sizeof block), &block) == 0)
        FuzzCheckImportNodes(minCorners, maxCorners);
    FuzzReleaseImportNodes();
}

/*
 * Serves importers memory and zeroed tree nodes through one callback, with every live block
 * recorded in a set. A block enters the set when handed out and leaves it when the importer or the
 * final tree walk gives it back, so anything left after that walk is a leak. The set and the root
 * list outlast a run, so ReleaseAll must come between two imports.
 */
#include "fuzz/FuzzImportHost.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "fuzz/FuzzSupport.h"

namespace fuzzhost {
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
    // Erasing returns 0 for a pointer that is not live, so a second or foreign free traps before
    // reaching std::free.
    FuzzTrap(gBlocks.erase(p) != 1);
    std::free(p);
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

int32_t Callback(int32_t selector, int32_t, void* block) {
    if (selector == kPIHostAlloc) {
        auto* p = static_cast<PIAllocParams*>(block);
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
        // Appending at the tail keeps siblings in creation order.
        PIObject** at = p->parent ? &p->parent->child : &gRoots;
        while (*at)
            at = &(*at)->next;
        *at = node;
        p->object = node;
        return 0;
    }
    return 1;
}

PIObject* Roots() {
    return gRoots;
}

void ReleaseAll() {
    Release(gRoots);
    gRoots = nullptr;
    FuzzTrap(!gBlocks.empty());
}

PIFile InputFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = FuzzWriteFile(name, data, size);
    PIFile file{};
    file.path.length = uint8_t(path.size());
    std::memcpy(file.path.text, path.data(), path.size());
    return file;
}

} // namespace fuzzhost

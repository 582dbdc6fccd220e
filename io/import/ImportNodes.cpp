#include "io/import/ImportNodes.h"

#include <cstring>

#include "platform/types/OSIMemory.h"

namespace {
PIObject* gRoots = nullptr;

void AppendTo(PIObject** head, PIObject* node) {
    while (*head)
        head = &(*head)->next;
    *head = node;
}
} // namespace

PIObject* ImportRootList() {
    return gRoots;
}

void ClearImportRootList() {
    gRoots = nullptr;
}

int32_t HostNewObject(PINewObjectParams* p) {
    auto* node = static_cast<PIObject*>(OSIMemAlloc(sizeof(PIObject)));
    p->object = node;
    if (!node) return 1;
    std::memset(node, 0, sizeof *node);
    node->name.length = 6;
    std::memcpy(node->name.text, "Object", 6);
    AppendTo(p->parent ? &p->parent->child : &gRoots, node);
    return 0;
}

void FreeImportedObjects(PIObject* node) {
    while (node) {
        PIObject* next = node->next;
        FreeImportedObjects(node->child);
        OSIMemFree(node->own);
        OSIMemFree(node->vertices);
        OSIMemFree(node->words);
        OSIMemFree(node->outline);
        OSIMemFree(node);
        node = next;
    }
}

#include "io/import/ImportNodes.h"

#include <cstring>

#include "platform/types/OSIMemory.h"

namespace {
PIObject* gRoots = nullptr;

// The list and node of the last append: importers add siblings one after another, so the next
// append to the same list starts from there instead of walking the whole list again.
PIObject** gLastList = nullptr;
PIObject* gLastNode = nullptr;

void AppendTo(PIObject** head, PIObject* node) {
    PIObject** list = head;
    if (head == gLastList && *head && gLastNode && !gLastNode->next)
        head = &gLastNode->next;
    while (*head)
        head = &(*head)->next;
    *head = node;
    gLastList = list;
    gLastNode = node;
}
} // namespace

PIObject* ImportRootList() {
    return gRoots;
}

void ClearImportRootList() {
    gRoots = nullptr;
    gLastList = nullptr;
    gLastNode = nullptr;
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
    gLastList = nullptr;
    gLastNode = nullptr;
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

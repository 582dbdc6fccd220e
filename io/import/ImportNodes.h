// The import nodes an importer makes through the host callback: the root list of the running
// importer, NEWO, and freeing a node list with everything hung on it.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIProtocol.h"

// The head of the running importer's root nodes.
PIObject* ImportRootList();
// Empties the root list without freeing (the caller took the nodes).
void ClearImportRootList();
// NEWO: a new node named "Object", appended to the parent's children or to the root list.
[[nodiscard]] int32_t HostNewObject(PINewObjectParams* p);
// A sibling list of nodes with all their descendants, their own blocks and arrays.
void FreeImportedObjects(PIObject* node);

// 3D import: a file offered to the matching 3D importers in registration order; the first one
// that succeeds describes it as a tree of import nodes, which becomes meshes with the same
// hierarchy, added to the scene as one undo step.
#pragma once
#include "platform/io/OSIFile.h"
#include "plugins/sdk/PIProtocol.h"

class Mesh;
class Object;

// The open dialog over the importers, then the import of the chosen file.
[[nodiscard]] OSIErr ImportFileWithDialog();
// 0 when an importer succeeded (the scene changed, or a mesh could not be built and nothing
// was added), 1 when none did.
[[nodiscard]] OSIErr ImportWithPlugIns(const OSIFileSpec& file);
// The import root list into scene objects; the nodes are freed on every path.
void BuildImportedObjects();
// The children of one node under its mesh, recursively; 0 or 257.
[[nodiscard]] OSIErr BuildImportedChildren(Object* parent, PIObject* node);
// One mesh of one node, out of the scene; null on failure, also for a node whose counts or
// polygon words are not valid.
Mesh* MeshFromImportedObject(PIObject* node);
// The node's polygon words read as corner counts and indices below its vertex count, and no
// negative count: nothing outside its tables is read when this holds.
bool ImportedNodeIsValid(const PIObject* node);

// 3D import: a file offered to the matching 3D importers in registration order; the first one
// that succeeds describes it as a tree of import nodes, which becomes meshes with the same
// hierarchy, added to the scene as one undo step.
#pragma once
#include "platform/io/OSIFile.h"
#include "plugins/sdk/PIProtocol.h"

class Mesh;
class Object;

// The open dialog over the importers, then the import of the chosen file; a failure is
// reported with the file's name and why. Always 0.
[[nodiscard]] OSIErr ImportFileWithDialog();
// 0 when an importer succeeded and its objects were added (a failure message an earlier
// command left on the line is then cleared); 1 when none did, a node it made is not valid or
// an object built from them is not finite; kPIErrContentRefused when one found nothing in the
// file it reads (a plug-in library that succeeded without a single node, or with nodes that
// all build into empty meshes, did so too); 257 when memory ran out, in the importer or while a
// mesh was built; kPIErrTooLarge when the file holds more than a document can store (an
// importer's array or a built mesh past the one mesh limit). On every failure the scene is
// unchanged.
[[nodiscard]] OSIErr ImportWithPlugIns(const OSIFileSpec& file);
// The import root list into scene objects; the nodes are freed on every path. A node whose
// mesh keeps no vertex adds no object, its children standing in its place. 0 (also for an
// empty list); kPIErrContentRefused when there were nodes but none kept a vertex; 1 (nothing
// built) when a node of the tree is not valid, or when a built and placed object still holds a
// position or placement that is not a finite number (those made are deleted again); 257 when
// memory ran out and kPIErrTooLarge when a mesh passes the one mesh limit (those made are
// deleted again).
[[nodiscard]] OSIErr BuildImportedObjects();
// The children of one node under its mesh, recursively, empty ones dropped as above; 0, or the
// failure of the first that could not be built (1, 257, kPIErrTooLarge).
[[nodiscard]] OSIErr BuildImportedChildren(Object* parent, PIObject* node);
// One mesh of one node, out of the scene; null on failure, also for a node whose counts or
// polygon words are not valid.
Mesh* MeshFromImportedObject(PIObject* node);
// The node's polygon words read as corner counts and indices below its vertex count, no
// negative count, and finite positions and outline points: nothing outside its tables is read
// and no mesh gets a point that is not a number when this holds.
bool ImportedNodeIsValid(const PIObject* node);
// Every node of the sibling list and of all their children is valid.
bool ImportedTreeIsValid(const PIObject* node);

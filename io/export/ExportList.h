// The export list: which objects take part in a 3D export (their marks), the export tree of the
// marked objects and the linear list that threads it depth first, parents before children,
// built on every object's export fields; and the set of handles the current export gave out.
#pragma once
#include <cstdint>

class Object;

// Every object of the sibling list from `first` and all their scene descendants: mark 0, export
// links as the scene's, export parent as handed down (null at the roots).
void InitExportLinks(Object* parent, Object* first);
// The mark on every ancestor along the export parents / every export descendant; never on the
// object itself.
void MarkAncestorsForExport(Object* object, uint32_t value);
void MarkDescendantsForExport(Object* object, uint32_t value);
// The first marks of the export command: in the Composer workspace the selection with its
// ancestors; elsewhere the edited object (when there is one) with ancestors and descendants.
void MarkObjectsForExport();

// Builds the export tree from the scene's root list (vertex offsets and indices on the way)
// and threads the linear list; its first object, or null when nothing is marked.
Object* BuildExportList();
// The two passes of BuildExportList; each returns the last link it filled.
Object** CollectMarkedObjects(Object** out, Object* first, int32_t* vertexOffset, int32_t* index);
Object** FlattenExportList(Object** out, Object* list);

// Counted through the export tree, not the scene.
int32_t CountChildren(const Object* object);
int32_t CountDescendants(const Object* object);

// The handles of one export: the objects of the linear list from `first`, valid while the
// scope lives (the callback answers no other handle).
class ExportHandleScope {
public:
    explicit ExportHandleScope(Object* first);
    ~ExportHandleScope();
    ExportHandleScope(const ExportHandleScope&) = delete;
    ExportHandleScope& operator=(const ExportHandleScope&) = delete;
};
// The object of a handle the current export gave out, else null.
Object* ExportedObjectOfHandle(const void* handle);

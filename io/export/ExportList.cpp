/*
 * Decides which objects are exported and in what order, using link fields kept on the objects.
 * InitExportLinks comes first, then the marks, then BuildExportList, which cuts the export links
 * down to marked objects and threads them into one list. An ExportHandleScope over that list then
 * lets ExportedObjectOfHandle recognise its objects.
 */
#include "io/export/ExportList.h"

#include <unordered_set>

#include "app/workspace/WorkSpace.h"
#include "scene/object/Object.h"

namespace {
// Null outside a scope. There is one set for the whole program, so a new scope replaces the
// handles rather than adding to them.
std::unordered_set<const void*>* gHandles = nullptr;

void MarkBelow(Object* first, uint32_t value) {
    for (Object* o = first; o; o = o->exportNextSibling) {
        o->exportMark = value;
        MarkBelow(o->exportFirstChild, value);
    }
}
} // namespace

void InitExportLinks(Object* parent, Object* first) {
    for (Object* o = first; o; o = o->GetNextSibling()) {
        o->exportMark = 0;
        o->exportNextSibling = o->GetNextSibling();
        o->exportFirstChild = o->GetFirstChild();
        o->exportParent = parent;
        InitExportLinks(o, o->GetFirstChild());
    }
}

void MarkAncestorsForExport(Object* object, uint32_t value) {
    for (Object* o = object ? object->exportParent : nullptr; o; o = o->exportParent)
        o->exportMark = value;
}

void MarkDescendantsForExport(Object* object, uint32_t value) {
    if (object) MarkBelow(object->exportFirstChild, value);
}

void MarkObjectsForExport() {
    WorkSpace* current = WorkSpace::GetCurrent();
    if (current && current == WorkSpace::Get(WorkSpaceKind::kComposer)) {
        // Descendants are not marked here, so an unselected child with no selected descendant
        // stays out.
        for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected()) {
            o->exportMark = 1;
            MarkAncestorsForExport(o, 1);
        }
        return;
    }
    if (Object* edited = current ? current->GetEditedObject() : nullptr) {
        edited->exportMark = 1;
        MarkAncestorsForExport(edited, 1);
        MarkDescendantsForExport(edited, 1);
    }
}

Object** CollectMarkedObjects(Object** out, Object* first, int32_t* vertexOffset, int32_t* index) {
    Object* next = nullptr;
    for (Object* o = first; o; o = next) {
        // Both links are read before they are cleared, because the same fields receive the result.
        next = o->exportNextSibling;
        Object* children = o->exportFirstChild;
        o->exportNextSibling = nullptr;
        o->exportFirstChild = nullptr;
        if (!o->exportMark) continue; // its whole subtree stays out
        // Numbered before its children, with counters shared by the recursion: objects of 8, 4 and
        // 6 vertices in depth-first order get offsets 0, 8 and 12.
        o->exportVertexOffset = *vertexOffset;
        *vertexOffset += o->CountVertices(false);
        o->exportIndex = (*index)++;
        *out = o;
        // The next marked sibling goes here; the children fill their own list, so the result of
        // that call is not needed.
        out = &o->exportNextSibling;
        (void)CollectMarkedObjects(&o->exportFirstChild, children, vertexOffset, index);
    }
    *out = nullptr;
    return out;
}

Object** FlattenExportList(Object** out, Object* list) {
    for (Object* o = list; o; o = o->exportNextSibling) {
        *out = o;
        o->exportNextFlat = nullptr;
        // The descendants go between an object and its next sibling: A with child B, then C, gives
        // A, B, C. Without children the link passed in comes back unchanged.
        out = FlattenExportList(&o->exportNextFlat, o->exportFirstChild);
    }
    return out;
}

Object* BuildExportList() {
    Object* tree = nullptr;
    int32_t offset = 0, index = 0;
    (void)CollectMarkedObjects(&tree, Object::RootList(), &offset, &index);
    Object* first = nullptr;
    (void)FlattenExportList(&first, tree);
    return first;
}

int32_t CountChildren(const Object* object) {
    int32_t n = 0;
    for (const Object* o = object->exportFirstChild; o; o = o->exportNextSibling)
        ++n;
    return n;
}

int32_t CountDescendants(const Object* object) {
    int32_t n = 0;
    for (const Object* o = object->exportFirstChild; o; o = o->exportNextSibling)
        n += 1 + CountDescendants(o);
    return n;
}

ExportHandleScope::ExportHandleScope(Object* first) {
    delete gHandles;
    gHandles = new std::unordered_set<const void*>;
    for (Object* o = first; o; o = o->exportNextFlat)
        gHandles->insert(o);
}

ExportHandleScope::~ExportHandleScope() {
    delete gHandles;
    gHandles = nullptr;
}

Object* ExportedObjectOfHandle(const void* handle) {
    // A handle is the object's own address; it is looked up as a bare pointer and not
    // dereferenced, so an unknown value just gives null.
    if (!handle || !gHandles || !gHandles->count(handle)) return nullptr;
    return static_cast<Object*>(const_cast<void*>(handle));
}

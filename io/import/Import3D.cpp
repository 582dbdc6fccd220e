#include "io/import/Import3D.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "app/desk/ErrorReport.h"

#include "app/workspace/WorkSpace.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshHelpers.h"
#include "geometry/triangulate/PolygonTriangulator.h"
#include "io/import/ImportNodes.h"
#include "io/import/ImportOutlines.h"
#include "io/plugins/PlugInHost.h"
#include "platform/events/OSIThread.h"
#include "platform/io/PlugInRecord.h"
#include "platform/types/OSIMemory.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"

namespace {
float CurrentTime() {
    return Project::Instance() ? Project::Instance()->GetTime() : 0.0f;
}

// A run of `count` triangles whose words start at `words` (3 and three corners each), made in one
// pooled batch, shared out over threads when long, and linked at *tail in word order.
OSIErr BuildTriangleRun(MeshFace*** tail, const int32_t* words, int32_t count,
                        const std::vector<MeshVertex*>& table) {
    MeshFace* last = nullptr;
    MeshFace* made = AllocatePooledListParallel<MeshFace>(
        MeshFacePool(), count,
        [words, &table](MeshFace* f, int32_t i) {
            const int32_t* corners = words + 4 * size_t(i) + 1;
            for (int c = 0; c < 3; ++c)
                f->corner[c].vertex = table[size_t(corners[c])];
        },
        &last);
    if (!made) return kOSIErrMemory;
    **tail = made;
    *tail = &last->next;
    return kOSINoErr;
}

// Faces made from the resolved polygon words, appended at the end of the mesh's face list.
OSIErr BuildFaces(Mesh* mesh, const PIObject* node, const std::vector<MeshVertex*>& table) {
    MeshFace** tail = &mesh->faces;
    while (*tail)
        tail = &(*tail)->next;
    for (int32_t w = 0; w < node->wordCount;) {
        const int32_t n = node->words[w];
        if (n == 3) {
            // Triangles that follow one another take no triangulation: they go in one batch.
            int32_t count = 0;
            while (w + 4 * count < node->wordCount && node->words[w + 4 * count] == 3)
                ++count;
            if (OSIErr err = BuildTriangleRun(&tail, node->words + w, count, table)) return err;
            w += 4 * count;
            continue;
        }
        ++w;
        const int32_t* corners = node->words + w;
        w += n;
        if (n < 3) continue;
        std::unique_ptr<PolygonTriangulator> t(PolygonTriangulator::Create());
        if (!t) return kOSIErrMemory;
        for (int32_t c = 0; c < n; ++c)
            t->AddVertex(table[size_t(corners[c])]);
        MeshFace* made = nullptr;
        const OSIErr err = t->Triangulate(&made);
        *tail = made;
        while (*tail)
            tail = &(*tail)->next;
        if (err) return err;
    }
    return kOSINoErr;
}

// Every vertex position and placement of the objects from `first` along its sibling list and
// of all their children is a finite number. Finite nodes can still overflow as they are built:
// a centre near the float range's end, a child placed against a parent far away.
bool PlacedTreeIsFinite(Object* first) {
    // A list of the siblings still to see, rather than recursion: a file can nest deeply.
    std::vector<Object*> pending{first};
    while (!pending.empty()) {
        Object* o = pending.back();
        pending.pop_back();
        if (!o) continue;
        for (const MeshVertex* v = o->vertices; v; v = v->next)
            if (!std::isfinite(v->position.x) || !std::isfinite(v->position.y) ||
                !std::isfinite(v->position.z))
                return false;
        const OSIMatrix local = o->GetLocalMatrix();
        for (int i = 0; i < 16; ++i)
            if (!std::isfinite(local[i])) return false;
        pending.push_back(o->GetNextSibling());
        pending.push_back(o->GetFirstChild());
    }
    return true;
}

// Deletes the new root objects from `first` along the root list (each takes its children).
void DeleteFrom(Object* first) {
    OSIGlobalLock lock;
    while (first) {
        Object* next = first->GetNextSibling();
        delete first;
        first = next;
    }
}

OSIErr BuildMesh(Mesh* mesh, PIObject* node) {
    std::vector<MeshVertex*> table;
    try {
        table.reserve(size_t(node->vertexCount));
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    const PIVertex* in = node->vertices;
    for (MeshVertex* v = mesh->vertices; v; v = v->next, ++in) {
        v->position = {in->x, in->y, in->z};
        v->work[0] = in->x;
        v->work[1] = in->y;
        v->work[2] = in->z;
        v->u = in->u;
        v->v = in->v;
        v->w = 0.0f;
        v->colour = in->colour;
        table.push_back(v);
    }
    OSIMemFree(node->vertices);
    if (OSIErr err = BuildFaces(mesh, node, table)) return err;
    OSIMemFree(node->words);
    DropUnusedVertices(mesh);
    if (node->outlineCount > 0) {
        if (OSIErr err = ImportOutlinePolygons(node->outlineCount, node->outline, mesh)) return err;
    }
    OSIMemFree(node->outline);
    // A mesh no document could hold is not made: it could be neither saved nor undone.
    if (!MeshCountsFit(mesh->CountVertices(false), mesh->CountFaces(false))) return kPIErrTooLarge;
    mesh->Update();
    MeshCenterOnBounds(mesh);
    return mesh->SetKeyFrameAt(CurrentTime(), kKeyPartsAll);
}
} // namespace

bool ImportedNodeIsValid(const PIObject* node) {
    if (node->vertexCount < 0 || node->wordCount < 0 || node->outlineCount < 0)
        return false;
    if ((node->vertexCount > 0 && !node->vertices) || (node->wordCount > 0 && !node->words) ||
        (node->outlineCount > 0 && !node->outline))
        return false;
    for (int32_t i = 0; i < node->vertexCount; ++i) {
        const PIVertex& v = node->vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    }
    for (int32_t i = 0; i < node->outlineCount; ++i)
        if (!std::isfinite(node->outline[i].x) || !std::isfinite(node->outline[i].y)) return false;
    for (int32_t w = 0; w < node->wordCount;) {
        const int32_t n = node->words[w++];
        if (n < 0 || n > node->wordCount - w) return false;
        for (int32_t c = 0; c < n; ++c, ++w)
            if (node->words[w] < 0 || node->words[w] >= node->vertexCount) return false;
    }
    return true;
}

bool ImportedTreeIsValid(const PIObject* node) {
    for (; node; node = node->next)
        if (!ImportedNodeIsValid(node) || !ImportedTreeIsValid(node->child)) return false;
    return true;
}

namespace {
// One mesh of one node, out of the scene, into *made: 0, 1 for a node that is not valid,
// kPIErrTooLarge for a mesh past the one mesh limit, 257.
OSIErr MakeMesh(PIObject* node, Mesh** made) {
    *made = nullptr;
    if (!ImportedNodeIsValid(node)) return kOSIErrOpen;
    Mesh* mesh;
    {
        OSIGlobalLock lock;
        mesh = Mesh::Create(node->vertexCount, 0);
        if (!mesh) return kOSIErrMemory;
        mesh->Unlink();
    }
    OSIMemFree(node->own);
    mesh->name.SetBytes(node->name.text, node->name.length);
    if (OSIErr err = BuildMesh(mesh, node)) {
        delete mesh;
        return err;
    }
    *made = mesh;
    return kOSINoErr;
}
} // namespace

Mesh* MeshFromImportedObject(PIObject* node) {
    Mesh* mesh = nullptr;
    (void)MakeMesh(node, &mesh);
    return mesh;
}

namespace {
// The nodes from `node` along its sibling list, each with its children, as meshes under
// `parent`, or at the end of the root list when it is null (`first` then takes the first root
// placed). A node whose mesh keeps no vertex (a group without faces, faces of fewer than three
// corners) adds no object of its own: its children take its place.
OSIErr BuildNodes(Object* parent, PIObject* node, Object** first) {
    for (; node; node = node->next) {
        Mesh* mesh = nullptr;
        if (OSIErr err = MakeMesh(node, &mesh)) return err;
        if (!mesh->vertices) {
            delete mesh;
            if (OSIErr err = BuildNodes(parent, node->child, first)) return err;
            continue;
        }
        {
            OSIGlobalLock lock;
            if (parent)
                parent->AddChild(mesh);
            else
                mesh->AddToScene();
        }
        if (!parent && first && !*first) *first = mesh;
        if (OSIErr err = BuildNodes(mesh, node->child, first)) return err;
    }
    return kOSINoErr;
}
} // namespace

OSIErr BuildImportedChildren(Object* parent, PIObject* node) {
    return BuildNodes(parent, node, nullptr);
}

OSIErr BuildImportedObjects() {
    PIObject* roots = ImportRootList();
    ClearImportRootList();
    if (!ImportedTreeIsValid(roots)) {
        FreeImportedObjects(roots);
        return kOSIErrOpen;
    }
    const bool nodes = roots != nullptr;
    Object* first = nullptr;
    const OSIErr built = BuildNodes(nullptr, roots, &first);
    FreeImportedObjects(roots);
    if (built) {
        DeleteFrom(first);
        return built;
    }
    // Nodes that all built into empty meshes brought nothing; no node at all is a document
    // reader that merged into the scene itself.
    if (!first) return nodes ? kPIErrContentRefused : kOSINoErr;
    bool finite;
    {
        OSIGlobalLock lock;
        for (Object* o = first; o; o = o->GetNextSibling())
            ObjectTransformKeysByInverseParentMatrix(o, kKeyPartChildren, CurrentTime());
        finite = PlacedTreeIsFinite(first);
    }
    if (!finite) {
        DeleteFrom(first);
        return kOSIErrOpen;
    }
    // A step the journal cannot keep takes every imported object away again; the journal has
    // said why, so the import itself reports nothing more.
    UndoStep step;
    for (Object* o = first; o;) {
        Object* next = o->GetNextSibling();
        if (step.RecordMade(o)) {
            DeleteFrom(next);
            return kOSINoErr;
        }
        o = next;
    }
    if (step.End()) return kOSINoErr;
    if (WorkSpace* current = WorkSpace::GetCurrent()) {
        current->SetEditedObject(first);
        WorkSpace::DrawWindows(current, nullptr, 1);
    }
    return kOSINoErr;
}

OSIErr ImportWithPlugIns(const OSIFileSpec& file) {
    OSIString name;
    file.GetName(&name);
    PIFile source = PlugInFileOf(file);
    bool done = false;
    OSIErr refused = kOSIErrOpen; // or the one reason an importer gave
    for (PlugInRecord* r = PlugInsOfKind(kPlugIn3DImport); r && !done; r = r->queryNext) {
        ClearImportRootList();
        if (!r->entry || !r->MatchesFileName(name)) continue;
        PIImport3DParams block{PlugInHostCallback, &source};
        int32_t result;
        {
            OSIGlobalLock lock;
            result = r->entry(kPISelectorImport3D, int32_t(sizeof block), &block);
        }
        // A plug-in library brings objects only as nodes, so its success without one found
        // nothing in the file: a refusal, and the next importer of the name is still asked.
        // The built-in document readers merge into the scene themselves.
        const int32_t status = result & 0xFFFF;
        const bool empty = status == 0 && r->fromLibrary && !ImportRootList();
        if (status == 0 && !empty) {
            done = true;
            break;
        }
        // A reason an importer gave is said; a later importer's plain failure keeps it.
        if (empty)
            refused = kPIErrContentRefused;
        else if (status == kPIErrContentRefused || status == kPIErrMemory ||
                 status == kPIErrTooLarge)
            refused = OSIErr(status);
        FreeImportedObjects(ImportRootList());
        ClearImportRootList();
    }
    if (!done) return refused;
    ResetOutlineDialogFlag();
    const OSIErr err = BuildImportedObjects();
    if (!err) ClearMessageLine();
    return err;
}

OSIErr ImportFileWithDialog() {
    OSIFile file;
    PlugInRecord* accepted = nullptr;
    if (file.OpenDialog(PlugInsOfKind(kPlugIn3DImport), &accepted, nullptr) != kOSINoErr)
        return kOSINoErr;
    ReportFileError(FileAction::kImport, ImportWithPlugIns(file), file);
    return kOSINoErr;
}

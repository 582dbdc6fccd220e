// Object duplication through the record format, mesh copies and joins, and the selection's
// Duplicate and Delete commands.
#include "geometry/mesh/ObjectDuplication.h"

#include "geometry/mesh/Mesh.h"
#include "platform/io/OSIFile.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"
#include "scene/object/ChunkIO.h"

namespace {
bool IsDuplicableType(OSIType type) {
    switch (type) {
    case "MESH"_4cc:
    case "BSPH"_4cc:
    case "WAX "_4cc:
    case "LIGP"_4cc:
    case "LIGR"_4cc:
    case "LIGS"_4cc:
    case "VSMO"_4cc:
        return true;
    default:
        return false;
    }
}

float DocumentTime() {
    const Project* project = Project::Instance();
    return project ? project->GetTime() : 0.0f;
}

// Writes the source's whole record into the stream and reads it back into a new object; the
// object (already in the scene), or null with the status.
[[nodiscard]] OSIErr CopyThroughRecord(Object* source, OSIFile* stream, Object** made) {
    *made = nullptr;
    if (OSIErr err = stream->OpenScratch()) return err;
    if (OSIErr err = source->Write(stream, nullptr, 0xFFFFFFFF)) return err;
    if (OSIErr err = stream->Seek(0, 0)) return err;
    uint32_t type = 0;
    int32_t body = 0;
    if (OSIErr err = stream->ReadLong(&type)) return err;
    if (OSIErr err = stream->ReadLong(&body)) return err;
    if (body < 0 || body > stream->Length() - kChunkHeaderSize) return kChunkErrDamaged;
    Object* copy = Object::Create(type);
    if (!copy) return kOSIErrMemory;
    *made = copy;
    return copy->Read(stream, body);
}
} // namespace

void CopyVertexAttributes(MeshVertex* to, const MeshVertex* from) {
    to->position = from->position;
    to->u = from->u;
    to->v = from->v;
    to->w = from->w;
    to->colour = from->colour;
}

Object* FindObjectOfType(OSIType type, OSIStringList* list, int32_t index) {
    Object* found = nullptr;
    Object::BuildFlatList();
    int32_t count = 0;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (o->GetType() != type) continue;
        if (count++ == index) {
            found = o;
            break;
        }
    }
    delete list;
    return found;
}

Mesh* MeshDuplicate(Object* source, bool empty) {
    if (!source) return nullptr;
    Mesh* copy = empty ? Mesh::Create(0, 0)
                       : Mesh::Create(source->CountVertices(false), source->CountFaces(false));
    if (!copy) return nullptr;
    if (!empty) {
        MeshVertex* to = copy->vertices;
        for (MeshVertex* from = source->vertices; from && to; from = from->next, to = to->next) {
            CopyVertexAttributes(to, from);
            from->scratch = reinterpret_cast<uintptr_t>(to);
        }
        MeshFace* g = copy->faces;
        for (const MeshFace* f = source->faces; f && g; f = f->next, g = g->next) {
            for (int k = 0; k < 3; ++k) {
                const MeshVertex* from = f->corner[k].vertex;
                if (!from) { // faces made before any vertex: nothing to copy them onto
                    delete copy;
                    return nullptr;
                }
                g->corner[k].vertex = reinterpret_cast<MeshVertex*>(from->scratch);
            }
        }
    }
    if (copy->CopyFrom(source) != kOSINoErr) {
        delete copy;
        return nullptr;
    }
    copy->Update();
    return copy;
}

Object* JoinMeshes(Object* first, Object* second) {
    if (!first) return second;
    if (!second) return first;
    first->vertices = VertexListAppend(first->vertices, second->vertices);
    first->faces = FaceListAppend(first->faces, second->faces);
    second->vertices = nullptr;
    second->faces = nullptr;
    delete second;
    first->Update();
    return first;
}

Object* DuplicateObject(Object* source) {
    if (!source || !IsDuplicableType(source->GetType())) return nullptr;
    OSIFile stream;
    Object* copy = nullptr;
    OSIErr err = CopyThroughRecord(source, &stream, &copy);
    if (stream.IsOpen()) {
        const OSIErr closed = stream.Close();
        if (!err) err = closed;
    }
    if (!err && source->GetParent()) {
        copy->Unlink();
        source->GetParent()->AddChild(copy);
    }
    if (!err) err = copy->SetTime(DocumentTime(), 0xFFFFFFFF);
    if (err) {
        delete copy;
        DocumentReportError(err);
        return nullptr;
    }
    return copy;
}

[[nodiscard]] OSIErr DuplicateSelectedObjects() {
    UndoStep step;
    for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected()) {
        Object* d = DuplicateObject(o);
        if (!d) continue;
        // A step that cannot keep a duplicate takes every duplicate away again.
        if (OSIErr err = step.RecordMade(d)) return err;
    }
    return step.IsOpen() ? step.End() : kOSINoErr;
}

[[nodiscard]] OSIErr DeleteSelectedObjects() {
    UndoStep step;
    for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected()) {
        if (o->flags & kObjectLocked) continue;
        // Begun before the selection below changes: a refused step puts that back too.
        if (OSIErr err = step.Begin()) return err; // nothing deleted
        break;
    }
    // An object below a selected (or picked) ancestor goes with that ancestor; taking it out of
    // the selection keeps the second pass from meeting it after it is gone.
    for (Object* o = Object::SelectionList(); o;) {
        Object* next = o->GetNextSelected();
        for (Object* a = o->GetParent(); a; a = a->GetParent()) {
            if (a->flags & (kObjectPickSecond | kObjectSelected)) {
                o->Deselect(nullptr);
                break;
            }
        }
        o = next;
    }
    for (Object* o = Object::SelectionList(); o;) {
        Object* next = o->GetNextSelected();
        if (!(o->flags & kObjectLocked)) {
            // Each object is recorded, and its record written out, before it goes.
            if (OSIErr err = step.Record(kUndoDirection, o, kUndoNew, nullptr, 0xFFFFFFFF))
                return err;
            if (OSIErr err = step.Record(kRedoDirection, o, kUndoDelete, nullptr, 0xFFFFFFFF))
                return err;
            if (OSIErr err = step.Changing()) return err;
            delete o;
        }
        o = next;
    }
    return step.IsOpen() ? step.End() : kOSINoErr;
}

// CMF 1.0 reading: a first pass over the chunks fills one merged mesh (counts checked against
// the file before anything is allocated), a second pass splits it along the object table into a
// tree of meshes, and the tree enters the scene as one undo step.
#include <memory>

#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "io/documents/CMF1File.h"
#include "io/plugins/PlugInHost.h"
#include "scene/document/UndoStep.h"
#include "scene/object/ChunkIO.h"

namespace {
constexpr const char* kCMF1Name = "Quelvaris 1.0 CMF";
// What a chunk handler returns at the end chunk to stop the walk; never a stream status.
constexpr OSIErr kEndChunk = 0x7E1D;
constexpr uint16_t kStockTopologyBits = 0x7FFF;

// Walks the chunks from the stream's position to the end chunk: handle(tag, size, &known) for
// each, unknown tags skipped, every length checked against the file before it is read. A file
// whose chunks end without an end chunk ends inside the next one: -39.
template <class Handler> OSIErr WalkToEnd(OSIFile* f, Handler&& handle) {
    const OSIErr err = ReadChunkList(
        f, f->Length() - f->Position(),
        [&](uint32_t tag, int32_t size, bool* known) -> OSIErr {
            if (tag == kCMF1End || tag == kCMF1FileEnd) return kEndChunk;
            return handle(tag, size, known);
        },
        kOSIErrEOF);
    if (err == kEndChunk) return kOSINoErr;
    return err ? err : kOSIErrEOF;
}

// Reads one entry per vertex, in list order; the chunk must hold exactly that many.
template <class Read>
OSIErr ReadVertexEntries(Object* mesh, int32_t* remaining, int32_t entry, Read&& read) {
    if (int64_t(mesh->CountVertices(false)) * entry != *remaining) return kOSIErrOpen;
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        if (OSIErr err = read(v)) return err;
        *remaining -= entry;
    }
    return kOSINoErr;
}

OSIErr ReadStockFaces(Object* mesh) {
    OSIFile data;
    if (OSIErr err = data.SetToResource("DATA"_4cc, 200)) return err;
    if (OSIErr err = data.Open(0)) return err;
    OSIErr err = kOSINoErr;
    for (MeshFace* face = mesh->faces; face && !err; face = face->next) {
        for (MeshCorner& c : face->corner) {
            int32_t index = 0;
            if ((err = data.ReadLong(&index))) break;
            c.index = index;
        }
    }
    (void)data.Close(); // read only
    return err;
}

// Every corner index inside the vertex list.
bool CornersInRange(Object* mesh) {
    const int32_t n = mesh->CountVertices(false);
    for (MeshFace* face = mesh->faces; face; face = face->next)
        for (const MeshCorner& c : face->corner)
            if (c.index < 0 || c.index >= n) return false;
    return true;
}
} // namespace

OSIErr ReadCMF1Header(OSIFile* f, Object* mesh, int32_t* remaining) {
    if (*remaining < kCMF1HeadSize) return kOSIErrOpen;
    // One header per file: a second would add its counts to the first.
    if (mesh->vertices || mesh->faces) return kOSIErrOpen;
    int32_t words[4] = {};
    for (int32_t& w : words) {
        if (OSIErr err = f->ReadLong(&w)) return err;
    }
    if (OSIErr err = f->Seek(1, 256 + 1024)) return err; // name and reserved bytes
    uint16_t flag = 0, reserved = 0;
    if (OSIErr err = f->ReadShort(&flag)) return err;
    if (OSIErr err = f->ReadShort(&reserved)) return err;
    *remaining -= kCMF1HeadSize;
    const int32_t vertices = words[2], faces = words[3];
    const bool stock = (flag & kStockTopologyBits) != 0;
    // The counts must be backed by the rest of the file (12 bytes a position, 12 a face unless
    // the stock table gives the corners) before a record is allocated.
    if (!MeshCountsFit(vertices, faces)) return kOSIErrOpen;
    const int64_t left = int64_t(f->Length()) - f->Position() - *remaining;
    if (int64_t(vertices) * 12 + (stock ? 0 : int64_t(faces) * 12) > left) return kOSIErrOpen;
    if (stock && faces > kStockFaces) return kOSIErrOpen;
    if (vertices && !mesh->AddVertices(vertices)) return kOSIErrMemory;
    if (faces && !mesh->AddFaces(faces)) return kOSIErrMemory;
    for (MeshFace* face = mesh->faces; face; face = face->next)
        for (MeshCorner& c : face->corner)
            c.index = 0;
    return stock ? ReadStockFaces(mesh) : kOSINoErr;
}

OSIErr ReadCMF1Options(OSIFile* f, Object*, int32_t* remaining) {
    // Nine words, then three groups of three; none of them is used.
    for (int k = 0; k < 18 && *remaining >= 2; ++k) {
        int16_t word = 0;
        if (OSIErr err = f->ReadShort(&word)) return err;
        *remaining -= 2;
    }
    return kOSINoErr;
}

OSIErr ReadCMF1Positions(OSIFile* f, Object* mesh, int32_t* remaining) {
    return ReadVertexEntries(mesh, remaining, 12, [f](MeshVertex* v) -> OSIErr {
        float p[3] = {};
        for (float& c : p) {
            if (OSIErr err = f->ReadLong(&c)) return err;
        }
        v->position = {p[0], p[1], p[2]};
        return kOSINoErr;
    });
}

OSIErr ReadCMF1Colours(OSIFile* f, Object* mesh, int32_t* remaining) {
    return ReadVertexEntries(mesh, remaining, 3, [f](MeshVertex* v) -> OSIErr {
        uint8_t b[3] = {};
        if (OSIErr err = f->Read(b, 3)) return err;
        // Green, red, mask weight; blue stays.
        v->colour =
            (v->colour & 0xFFu) | uint32_t(b[0]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 24;
        return kOSINoErr;
    });
}

OSIErr ReadCMF1Masks(OSIFile* f, Object* mesh, int32_t* remaining) {
    return ReadVertexEntries(mesh, remaining, 1, [f](MeshVertex* v) -> OSIErr {
        uint8_t blue = 0;
        if (OSIErr err = f->ReadByte(&blue)) return err;
        v->colour = (v->colour & ~0xFFu) | blue;
        return kOSINoErr;
    });
}

OSIErr ReadCMF1TexCoords(OSIFile* f, Object* mesh, int32_t* remaining) {
    return ReadVertexEntries(mesh, remaining, 8, [f](MeshVertex* v) -> OSIErr {
        float s = 0.0f, t = 0.0f;
        if (OSIErr err = f->ReadLong(&s)) return err;
        if (OSIErr err = f->ReadLong(&t)) return err;
        v->u = s / 256.0f;
        v->v = 1.0f - t / 256.0f;
        v->w = 0.0f;
        return kOSINoErr;
    });
}

OSIErr ReadCMF1Faces(OSIFile* f, Object* mesh, int32_t* remaining) {
    if (int64_t(mesh->CountFaces(false)) * 12 != *remaining) return kOSIErrOpen;
    for (MeshFace* face = mesh->faces; face; face = face->next) {
        for (MeshCorner& c : face->corner) {
            int32_t index = 0;
            if (OSIErr err = f->ReadLong(&index)) return err;
            c.index = index;
        }
        *remaining -= 12;
    }
    return kOSINoErr;
}

OSIErr ReadCMF1Chunks(OSIFile* f, Object* mesh) {
    using Reader = OSIErr (*)(OSIFile*, Object*, int32_t*);
    struct Entry {
        uint32_t tag;
        Reader read;
    };
    static constexpr Entry kReaders[] = {
        {kCMF1Head, ReadCMF1Header},         {kCMF1Options, ReadCMF1Options},
        {kCMF1Positions, ReadCMF1Positions}, {kCMF1Colours, ReadCMF1Colours},
        {kCMF1Masks, ReadCMF1Masks},         {kCMF1TexCoords, ReadCMF1TexCoords},
        {kCMF1Faces, ReadCMF1Faces},
    };
    const OSIErr err = WalkToEnd(f, [&](uint32_t tag, int32_t size, bool* known) -> OSIErr {
        for (const Entry& e : kReaders) {
            if (e.tag != tag) continue;
            *known = true;
            int32_t remaining = size;
            return e.read(f, mesh, &remaining);
        }
        return kOSINoErr; // "TEXT", "HCHY" and other writers' chunks are skipped
    });
    if (err) return err;
    // Stock corners and "TRIP" values alike must name vertices of the file.
    return CornersInRange(mesh) ? kOSINoErr : kOSIErrOpen;
}

OSIErr ReadCMF1HierarchyNode(OSIFile* f, Object* node, CMF1Merged* merged, int depth) {
    if (merged->nodesLeft < 1 || depth > kMaxRecordDepth) return kOSIErrOpen;
    --merged->nodesLeft;
    int32_t length = 0;
    if (OSIErr err = f->ReadLong(&length)) return err; // always 276; not used
    if (OSIErr err = f->ReadStr255(&node->name)) return err;
    int32_t w[5] = {};
    for (int32_t& word : w) {
        if (OSIErr err = f->ReadLong(&word)) return err;
    }
    const int32_t firstVertex = w[0], firstFace = w[1], vertices = w[2], faces = w[3];
    const int32_t children = w[4];
    // The ranges must lie inside the merged lists, and the nodes together may not take more
    // than those lists hold (a written file splits them exactly).
    if (firstVertex < 0 || firstFace < 0 || vertices < 0 || faces < 0 || children < 0 ||
        int64_t(firstVertex) + vertices > int64_t(merged->vertices.size()) ||
        int64_t(firstFace) + faces > int64_t(merged->faces.size()) ||
        vertices > merged->verticesLeft || faces > merged->facesLeft ||
        children > merged->nodesLeft)
        return kOSIErrOpen;
    merged->verticesLeft -= vertices;
    merged->facesLeft -= faces;
    if (vertices) {
        MeshVertex* v = node->AddVertices(vertices);
        if (!v) return kOSIErrMemory;
        for (int32_t i = 0; i < vertices; ++i, v = v->next) {
            const MeshVertex* from = merged->vertices[size_t(firstVertex + i)];
            v->position = from->position;
            v->u = from->u;
            v->v = from->v;
            v->w = from->w;
            v->colour = from->colour;
        }
    }
    if (faces) {
        MeshFace* face = node->AddFaces(faces);
        if (!face) return kOSIErrMemory;
        for (int32_t i = 0; i < faces; ++i, face = face->next) {
            const MeshFace* from = merged->faces[size_t(firstFace + i)];
            for (int c = 0; c < 3; ++c)
                face->corner[c].index = from->corner[c].index - firstVertex;
        }
    }
    // A corner outside the node's own vertices is refused, not followed.
    if (!node->ResolveFaceVertices()) return kOSIErrOpen;
    node->Update();
    for (int32_t k = 0; k < children; ++k) {
        Mesh* child = Mesh::Create(0, 0);
        if (!child) return kOSIErrMemory;
        child->Unlink();
        node->AddChild(child);
        if (OSIErr err = ReadCMF1HierarchyNode(f, child, merged, depth + 1)) return err;
    }
    return kOSINoErr;
}

OSIErr ReadCMF1Hierarchy(OSIFile* f, Object* mesh) {
    if (OSIErr err = f->Seek(0, 0)) return err;
    bool seen = false;
    const OSIErr err = WalkToEnd(f, [&](uint32_t tag, int32_t size, bool* known) -> OSIErr {
        if (tag != kCMF1Hierarchy) return kOSINoErr;
        *known = true;
        // One table per file: a second would split the first one's meshes again.
        if (seen || size < 4) return kOSIErrOpen;
        seen = true;
        int32_t count = 0;
        if (OSIErr e = f->ReadLong(&count)) return e; // the records are counted by their nodes
        CMF1Merged merged;
        merged.nodesLeft = (size - 4) / kCMF1NodeSize;
        MeshVertex* vertexHead = mesh->vertices;
        MeshFace* faceHead = mesh->faces;
        mesh->vertices = nullptr;
        mesh->faces = nullptr;
        OSIErr result = kOSINoErr;
        try {
            for (MeshVertex* v = vertexHead; v; v = v->next)
                merged.vertices.push_back(v);
            for (MeshFace* face = faceHead; face; face = face->next)
                merged.faces.push_back(face);
        } catch (const std::bad_alloc&) {
            result = kOSIErrMemory;
        }
        merged.verticesLeft = int32_t(merged.vertices.size());
        merged.facesLeft = int32_t(merged.faces.size());
        if (!result) result = ReadCMF1HierarchyNode(f, mesh, &merged);
        VertexListFree(&vertexHead);
        FaceListFree(&faceHead);
        return result;
    });
    if (err) return err;
    if (!seen) {
        // One mesh keeps every vertex and face.
        if (!mesh->ResolveFaceVertices()) return kOSIErrOpen;
        mesh->Update();
    }
    return kOSINoErr;
}

OSIErr ReadCMF1File(OSIFile* f) {
    Mesh* mesh = Mesh::Create(0, 0);
    if (!mesh) return kOSIErrMemory;
    OSIErr err = kOSINoErr;
    try {
        err = ReadCMF1Chunks(f, mesh);
        if (!err) err = ReadCMF1Hierarchy(f, mesh);
    } catch (const std::bad_alloc&) {
        err = kOSIErrMemory;
    }
    // A file without a vertex adds no empty mesh: nothing was found to import.
    if (!err && mesh->CountVertices(true) == 0) err = kPIErrContentRefused;
    if (!err && mesh->SetKeyFrameAt(0.0f, 0xFFFFFFFF) != kOSINoErr) err = kOSIErrMemory;
    if (err) {
        delete mesh; // with the children made so far
        return err;
    }
    // A step the journal cannot keep takes the mesh away again; the journal has said why.
    UndoStep step;
    if (step.RecordMade(mesh) || step.End()) return kOSINoErr;
    if (WorkSpace* current = WorkSpace::GetCurrent()) {
        current->SetEditedObject(mesh);
        WorkSpace::DrawWindows(current, nullptr, 1);
    }
    return kOSINoErr;
}

int32_t CMF1ImportEntry(int32_t selector, int32_t, void* block) {
    if (PlugInAnswerStartUp(selector, block, kPlugIn3DImport, kCMF1Name, "CMF .CMF")) return 0;
    if (selector != kPISelectorImport3D) return 0;
    auto* p = static_cast<PIImport3DParams*>(block);
    OSIFile file;
    if (PlugInFileSpec(p->file, &file)) return kOSIErrOpen;
    if (OSIErr err = file.Open(0)) return err;
    if (OSIErr err = ReadCMF1File(&file)) {
        (void)file.Close(); // read only: the read's status is the one that counts
        return err;
    }
    return file.Close();
}

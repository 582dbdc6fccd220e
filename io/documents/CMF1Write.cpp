// CMF 1.0 writing: the export list as one merged mesh (positions in each object's own frame,
// face corners into the merged vertex order) and the table of objects that splits it again.
#include <cmath>

#include "io/documents/CMF1File.h"
#include "io/plugins/PlugInHost.h"
#include "io/plugins/TextureExport.h"
#include "platform/io/OSIReplaceFile.h"
#include "scene/document/Document.h"
#include "scene/object/ChunkIO.h"
#include "scene/object/Object.h"

namespace {
constexpr const char* kCMF1Name = "Quelvaris 1.0 CMF";

struct Totals {
    int32_t vertices = 0, faces = 0, objects = 0;
};

// Sums the counts that the header and the chunk lengths declare. The writers below walk the vertex
// and face lists themselves, so CountVertices(false) and CountFaces(false) must agree with those
// lists, and the exportNextFlat links must not change while the file is written. A null list gives
// three zeros.
Totals CountList(Object* first) {
    Totals t;
    for (Object* o = first; o; o = o->exportNextFlat) {
        t.vertices += o->CountVertices(false);
        t.faces += o->CountFaces(false);
        ++t.objects;
    }
    return t;
}

// Sends the zeros in blocks of at most 1024 bytes, so 1500 goes out as 1024 and then 476; a count
// of zero or less writes nothing.
OSIErr WriteZeros(OSIFile* f, int32_t n) {
    static const uint8_t kZeros[1024] = {};
    while (n > 0) {
        const int32_t part = n < int32_t(sizeof kZeros) ? n : int32_t(sizeof kZeros);
        if (OSIErr err = f->Write(kZeros, part)) return err;
        n -= part;
    }
    return kOSINoErr;
}

OSIErr WriteShorts(OSIFile* f, std::initializer_list<int> values) {
    for (int v : values) {
        // The cast keeps the low 16 bits, so 0xFFFF is passed on as -1 and 0x9000 as -28672 with
        // their bit patterns intact.
        if (OSIErr err = f->WriteShort(int16_t(v))) return err;
    }
    return kOSINoErr;
}

// Calls write(vertex) for each vertex of the list, object after object.
template <class Write> OSIErr EachVertex(Object* first, Write&& write) {
    // This order gives a vertex its merged number. WriteCMF1Positions runs the same two loops, so
    // entry n of every per-vertex chunk belongs to the same vertex.
    for (Object* o = first; o; o = o->exportNextFlat) {
        for (MeshVertex* v = o->vertices; v; v = v->next) {
            if (OSIErr err = write(o, v)) return err;
        }
    }
    return kOSINoErr;
}

// The shift picks the byte: from 0x80402010, shift 8 gives 0x20, 16 gives 0x40, 24 gives 0x80 and
// 0 gives 0x10.
OSIErr WriteByteValue(OSIFile* f, uint32_t word, int shift) {
    const uint8_t b = uint8_t(word >> shift);
    return f->WriteByte(&b);
}

// The name after the last separator of either kind.
OSIString FileNameOf(const OSIString& path) {
    const std::string text = path.Std();
    // "a/b\skin.tif" gives "skin.tif"; a path without a separator comes back whole, and one that
    // ends in a separator gives an empty name.
    const size_t cut = text.find_last_of("/\\");
    return OSIString(cut == std::string::npos ? text.c_str() : text.c_str() + cut + 1);
}
} // namespace

OSIErr WriteCMF1Header(OSIFile* f, Object* first) {
    const Totals t = CountList(first);
    if (OSIErr err = WriteChunkHeader(f, kCMF1Head, kCMF1HeadSize)) return err;
    if (OSIErr err = f->WriteLong(int32_t(kDocumentFormat))) return err;
    if (OSIErr err = f->WriteLong(kCMF1Version)) return err;
    if (OSIErr err = f->WriteLong(t.vertices)) return err;
    if (OSIErr err = f->WriteLong(t.faces)) return err;
    if (OSIErr err = f->WriteStr255(first ? first->name : OSIString())) return err;
    if (OSIErr err = WriteZeros(f, 1024)) return err;
    return WriteShorts(f, {0, 0}); // no stock topology
}

OSIErr WriteCMF1Options(OSIFile* f) {
    if (OSIErr err = WriteChunkHeader(f, kCMF1Options, kCMF1OptionsSize)) return err;
    // Eighteen shorts make a 36-byte body, which kCMF1OptionsSize has to match; adding or dropping
    // a value means changing that constant too.
    return WriteShorts(f, {1, 128, 256, 128, 1, 1, 0, 0, 0, 0x9000, 0x9000, 0x9000, 0x0000, 0xFFFF,
                           0xFFFF, 0x3000, 0x3000, 0x3000});
}

// Only the first object is asked for a texture, and the file stores just its name, without the
// folder. The texture is saved before the chunk header goes out, so a failure or a missing texture
// leaves no header without a body.
OSIErr WriteCMF1Texture(OSIFile* f, const OSIFileSpec& target, Object* first) {
    OSIFileSpec texture;
    if (OSIErr err = SaveObjectTexture(first, target, &texture)) return err;
    if (!texture.IsValid()) return kOSINoErr; // no exporter or no material: no chunk
    if (OSIErr err = WriteChunkHeader(f, kCMF1Texture, kCMF1TextureSize)) return err;
    if (OSIErr err = f->WriteShort(0)) return err;
    if (OSIErr err = f->WriteLong(0)) return err;
    if (OSIErr err = f->WriteStr255(FileNameOf(texture.GetPath()))) return err;
    if (OSIErr err = WriteShorts(f, {0, 0, 0, 1, 0})) return err;
    if (OSIErr err = f->WriteFloat(1.0f)) return err;
    return WriteShorts(f, {128, 128, 128, 128, 0});
}

OSIErr WriteCMF1Positions(OSIFile* f, Object* first) {
    for (Object* o = first; o; o = o->exportNextFlat) {
        const OSIMatrix local = o->GetLocalMatrix();
        for (MeshVertex* v = o->vertices; v; v = v->next) {
            // The stored position passes through the object's local matrix on its way out; the
            // vertex itself is left unchanged.
            const OSIVector3 p = MatrixTransformPoint(local, v->position);
            for (float c : {p.x, p.y, p.z}) {
                if (OSIErr err = f->WriteFloat(c)) return err;
            }
        }
    }
    return kOSINoErr;
}

OSIErr WriteCMF1Colours(OSIFile* f, Object* first) {
    // Green, red and the mask weight; blue goes to the mask chunk.
    return EachVertex(first, [f](Object*, MeshVertex* v) -> OSIErr {
        if (OSIErr err = WriteByteValue(f, v->colour, 8)) return err;
        if (OSIErr err = WriteByteValue(f, v->colour, 16)) return err;
        return WriteByteValue(f, v->colour, 24);
    });
}

OSIErr WriteCMF1Masks(OSIFile* f, Object* first) {
    return EachVertex(first,
                      [f](Object*, MeshVertex* v) { return WriteByteValue(f, v->colour, 0); });
}

OSIErr WriteCMF1TexCoords(OSIFile* f, Object* first) {
    return EachVertex(first, [f](Object*, MeshVertex* v) -> OSIErr {
        // Coordinates are scaled by 256 and v is turned upside down: u 0.25 and v 0.25 are written
        // as 64 and 192.
        if (OSIErr err = f->WriteFloat(v->u * 256.0f)) return err;
        return f->WriteFloat(256.0f - v->v * 256.0f);
    });
}

// Turns each corner into a merged vertex number: the object's offset plus the vertex's index
// within the object. With an offset of 8, index 3 is written as 11. The offset is read, not
// computed here, so it must already equal the vertex count of the objects before this one, the
// same sum WriteCMF1Hierarchy keeps in firstVertex.
OSIErr WriteCMF1Faces(OSIFile* f, Object* first) {
    for (Object* o = first; o; o = o->exportNextFlat) {
        (void)VertexListNumber(o->vertices);
        for (MeshFace* face = o->faces; face; face = face->next) {
            for (const MeshCorner& c : face->corner) {
                // A corner without a vertex is written as the object's offset alone.
                const int32_t number = c.vertex ? c.vertex->index : 0;
                if (OSIErr err = f->WriteLong(o->exportVertexOffset + number)) return err;
            }
        }
    }
    return kOSINoErr;
}

// Writes one fixed-size node per object with the ranges that cut its vertices and faces out of the
// merged mesh. After an object with 8 vertices and 12 faces, the next node starts at vertex 8 and
// face 12. The object count in front of the nodes is written by WriteCMF1File.
OSIErr WriteCMF1Hierarchy(OSIFile* f, Object* first) {
    const int32_t count = CountList(first).objects;
    int32_t firstVertex = 0, firstFace = 0;
    for (Object* o = first; o; o = o->exportNextFlat) {
        const int32_t vertices = o->CountVertices(false);
        const int32_t faces = o->CountFaces(false);
        // The node's length leaves out the four bytes of the length field itself.
        if (OSIErr err = f->WriteLong(kCMF1NodeSize - 4)) return err;
        if (OSIErr err = f->WriteStr255(o->name)) return err;
        // The last word is count - 1 for the first object and 0 for the others, so three objects
        // give 2, 0, 0.
        for (int32_t word :
             {firstVertex, firstFace, vertices, faces, o == first ? count - 1 : int32_t(0)}) {
            if (OSIErr err = f->WriteLong(word)) return err;
        }
        firstVertex += vertices;
        firstFace += faces;
    }
    return kOSINoErr;
}

OSIErr WriteCMF1End(OSIFile* f) {
    if (OSIErr err = WriteChunkHeader(f, kCMF1End, 0)) return err;
    return WriteChunkHeader(f, kCMF1FileEnd, 0);
}

// Writes the chunks in file order from the stream's current position. A failure returns at once
// and leaves a partial stream, so the caller has to discard it, as ExportCMF1File does.
OSIErr WriteCMF1File(OSIFile* f, const OSIFileSpec& target, Object* first) {
    const Totals t = CountList(first);
    if (OSIErr err = WriteCMF1Header(f, first)) return err;
    if (OSIErr err = WriteCMF1Options(f)) return err;
    if (OSIErr err = WriteCMF1Texture(f, target, first)) return err;
    struct Part {
        uint32_t tag;
        int64_t size;
        OSIErr (*write)(OSIFile*, Object*);
    };
    // Each size must equal the bytes its writer sends, such as three floats or 12 bytes per
    // position. The products are made in 64 bits so that the length check sees the true value:
    // 178956971 vertices need 2147483652 bytes of positions and are refused. The extra 4 of the
    // hierarchy is its object count.
    const Part parts[] = {
        {kCMF1Positions, int64_t(t.vertices) * 12, WriteCMF1Positions},
        {kCMF1Colours, int64_t(t.vertices) * 3, WriteCMF1Colours},
        {kCMF1Masks, int64_t(t.vertices), WriteCMF1Masks},
        {kCMF1TexCoords, int64_t(t.vertices) * 8, WriteCMF1TexCoords},
        {kCMF1Faces, int64_t(t.faces) * 12, WriteCMF1Faces},
        {kCMF1Hierarchy, int64_t(t.objects) * kCMF1NodeSize + 4, nullptr},
    };
    for (const Part& p : parts) {
        // A chunk past a 32-bit length cannot be described.
        if (p.size > 0x7FFFFFFF) return kOSIErrIO;
        if (OSIErr err = WriteChunkHeader(f, p.tag, int32_t(p.size))) return err;
        // The hierarchy is the entry without a writer, because its count has to go out ahead of
        // the nodes.
        if (!p.write) {
            if (OSIErr err = f->WriteLong(t.objects)) return err;
            if (OSIErr err = WriteCMF1Hierarchy(f, first)) return err;
        } else if (OSIErr err = p.write(f, first)) {
            return err;
        }
    }
    if (OSIErr err = WriteCMF1End(f)) return err;
    return f->Truncate();
}

// Data goes to the replacement stream, while the texture step gets the real destination path. Only
// Commit puts the new file in place, so it must come after every write has succeeded.
OSIErr ExportCMF1File(const OSIFileSpec& file, Object* first) {
    OSIReplaceFile out;
    if (OSIErr err = out.Begin(file)) return err;
    if (OSIErr err = out.Stream().SetFileKind(kDocumentFileKind)) return err;
    if (OSIErr err = WriteCMF1File(&out.Stream(), file, first)) return err; // the temporary goes
    return out.Commit();
}

// Start-up selectors are answered first and end the call; any selector but the export one returns
// 0 without touching the block as export parameters. The object in the block is the head of an
// already linked export list.
int32_t CMF1ExportEntry(int32_t selector, int32_t, void* block) {
    if (PlugInAnswerStartUp(selector, block, kPlugIn3DExport, kCMF1Name, ".CMF")) return 0;
    if (selector != kPISelectorExport3D) return 0;
    auto* p = static_cast<PIExport3DParams*>(block);
    OSIFileSpec file;
    if (PlugInFileSpec(p->file, &file)) return kOSIErrOpen;
    return ExportCMF1File(file, static_cast<Object*>(p->object));
}

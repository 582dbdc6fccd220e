/*
 * Writes the host's object list as DXF text in one of two shapes, and has the host save each
 * object's texture on the way. Separate faces need one pass, in which points and triangles of an
 * object are held together; the polyface mesh needs several, because its header states the totals
 * and all vertices stand before the first triangle. Group codes and values sit on lines of their
 * own, and each entity leaves a "0" code open for whatever comes next. Write errors collect in
 * PITextOut and are checked between steps.
 */
#include "plugins/dxf/DxfExport.h"

#include <cstring>

#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"
#include "plugins/sdk/PITextOut.h"

namespace dxf {
namespace {
constexpr uint32_t kFileType = uint32_t(PIFourCC("TEXT"));
constexpr const char* kComment = "999\nDXF file exported from Talmore Quelvaris. v1\n0\n";

// "\n<10 + k>\n<X>\n<20 + k>\n<Y>\n<30 + k>\n<Z>" for the host position p.
void PutPoint(PITextOut& out, int32_t k, const PIVector3f& p) {
    // The host point (1, 2, 3) comes out as X 1, Y -3, Z 2.
    const float values[3] = {p.x, -p.z, p.y};
    for (int32_t axis = 0; axis < 3; ++axis) {
        // The line break comes first because the caller leaves its last line open; for the same
        // reason none follows the last value.
        out << "\n";
        // With k = 2 the three codes are 12, 22 and 32, the third corner of a 3DFACE.
        out.Int(10 * (axis + 1) + k) << "\n";
        out.Real(values[axis], 3);
    }
}

// The host saves the object's texture beside the drawing, which does not name it.
int32_t SaveTexture(PIExport3DParams* block, void* object) {
    PIString path{};
    return PISaveObjectTexture(block->callback, object, &block->file->path, &path, nullptr, nullptr,
                               nullptr) != 0;
}

// One 3DFACE per triangle, its fourth corner repeating the third; 1 when a corner names a
// vertex the object does not have.
int32_t PutFaces(PITextOut& out, const PIString& layer, const PIVector3f* points, int32_t n,
                 const int32_t* words, int32_t faces) {
    for (int32_t f = 0; f < faces && !out.err; ++f) {
        // A face takes four words; the corners are words 1 to 3, and word 0 is not used here.
        const int32_t* t = words + 4 * f;
        // All three corners are checked before the face's first line goes out, since they index
        // points below.
        for (int32_t k = 1; k <= 3; ++k)
            if (t[k] < 0 || t[k] >= n) return 1;
        out << "3DFACE\n8\n" << layer << "\n62\n1";
        // k runs 0, 1, 2, 3 and picks words 1, 2, 3, 3.
        for (int32_t k = 0; k < 4; ++k)
            PutPoint(out, k, points[t[k < 3 ? k + 1 : 3]]);
        // This "0" is the group code of the next entity or of ENDSEC, so what follows must begin
        // with a name.
        out << "\n0\n";
    }
    return out.Result();
}

// Completes the "0" code left open by the caller, then sets the file's end only if all the text
// was written.
int32_t Finish(PITextOut& out) {
    out << "ENDSEC\n0\nEOF\n";
    if (out.err) return 1;
    return PISetFileEOF(out.file) != 0;
}
} // namespace

void LayerName(const PIString* name, PIString* layer) {
    if (name->length == 0) {
        layer->length = 1;
        layer->text[0] = '0';
        return;
    }
    layer->length = name->length;
    for (int32_t i = 0; i < name->length; ++i) {
        // The unsigned value keeps bytes from 0x80 up from comparing below 0x20, so accented
        // letters are not taken for control characters.
        const auto c = uint8_t(name->text[i]);
        const bool control = c < 0x20 || c == 0x7F;
        layer->text[i] = control || std::strchr("<>/\\\":;?*|=`", c) ? '_' : char(c);
    }
}

namespace faces {

int32_t ExportFile(PIFileRef* file, PIExport3DParams* block) {
    const PIHostCallback cb = block->callback;
    PITextOut out{file};
    out << kComment << "SECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\n";
    if (out.err) return 1;
    for (void* o = block->object; o; o = PIObjectInfo_NextLinearObject(cb, o)) {
        // The result is ignored: a name left empty puts the faces on layer "0".
        PIString name{}, layer{};
        (void)PIObjectInfo_Name(cb, o, &name);
        LayerName(&name, &layer);
        if (SaveTexture(block, o)) return 1;
        // The triangles are fetched inside the points' callback because PutFaces needs both at
        // once. An object's failure comes out through both calls as a nonzero code.
        const int32_t err = PIWithElements(
            cb, o, PIGetObjectElement_Coords, [&](const PIVector3f* points, int32_t n) {
                return PIWithElements(cb, o, PIGetObjectElement_FIndexes,
                                      [&](const int32_t* words, int32_t faces) {
                                          return PutFaces(out, layer, points, n, words, faces);
                                      });
            });
        if (err) return 1;
    }
    return Finish(out);
}

int32_t OnExport3D(int32_t, PIExport3DParams* block) {
    return PIRunExporter(block->file, kFileType, block, [](PIFileRef* f, void* b) {
        return ExportFile(f, static_cast<PIExport3DParams*>(b));
    });
}

} // namespace faces

namespace polyface {

int32_t ExportFile(PIFileRef* file, PIExport3DParams* block) {
    const PIHostCallback cb = block->callback;
    // Summed in 64 bits so that a long object list cannot wrap round and slip under the limit.
    int64_t vertices = 0, faces = 0;
    for (void* o = block->object; o; o = PIObjectInfo_NextLinearObject(cb, o)) {
        vertices += PIObjectInfo_NrOfVertices(cb, o);
        faces += PIObjectInfo_NrOfFaces(cb, o);
    }
    // Counts and vertex numbers are 16-bit in the file: a bigger mesh cannot be written.
    if (vertices < 0 || faces < 0 || vertices > kMaxPolyfaceCount || faces > kMaxPolyfaceCount)
        return kPIErrContentRefused;
    for (void* o = block->object; o; o = PIObjectInfo_NextLinearObject(cb, o))
        if (SaveTexture(block, o)) return 1;

    PITextOut out{file};
    // Group 66 announces the vertices that follow, flag 64 marks a polyface mesh, and 71 and 72
    // carry the two totals.
    out << kComment << "SECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n0\n66\n1\n70\n64\n71\n";
    out.Int(int32_t(vertices)) << "\n72\n";
    out.Int(int32_t(faces)) << "\n0\n";
    if (out.err) return 1;
    for (void* o = block->object; o; o = PIObjectInfo_NextLinearObject(cb, o)) {
        const int32_t err = PIWithElements(cb, o, PIGetObjectElement_Coords,
                                           [&](const PIVector3f* points, int32_t n) {
                                               for (int32_t i = 0; i < n && !out.err; ++i) {
                                                   out << "VERTEX\n8\n0";
                                                   PutPoint(out, 0, points[i]);
                                                   // 192 is 128 + 64, which marks a position of the
                                                   // mesh; the triangles below carry 128 alone.
                                                   out << "\n70\n192\n0\n";
                                               }
                                               return out.Result();
                                           });
        if (err) return 1;
    }
    // Mesh vertex numbers start at 1 and run on through the whole list. After a first object of 8
    // vertices base is 9, so corners 0, 1, 2 of the second object are written as 9, 10, 11.
    int32_t base = 1;
    for (void* o = block->object; o; o = PIObjectInfo_NextLinearObject(cb, o)) {
        const int32_t err = PIWithElements(
            cb, o, PIGetObjectElement_FIndexes, [&](const int32_t* words, int32_t n) {
                for (int32_t f = 0; f < n && !out.err; ++f) {
                    const int32_t* t = words + 4 * f;
                    // A triangle is also a VERTEX, with a dummy position at the origin; its corner
                    // numbers follow in groups 71 to 74, the last repeating the third.
                    out << "VERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n70\n128";
                    for (int32_t k = 0; k < 4; ++k) {
                        out << "\n";
                        out.Int(71 + k) << "\n";
                        out.Int(base + t[k < 3 ? k + 1 : 3]);
                    }
                    out << "\n0\n";
                }
                return out.Result();
            });
        if (err) return 1;
        // Must advance by as many vertices as the pass above wrote for this object, or later
        // triangles would name the wrong points.
        base += PIObjectInfo_NrOfVertices(cb, o);
    }
    // SEQEND closes the vertex list opened by POLYLINE and has a layer of its own.
    out << "SEQEND\n8\n0\n0\n";
    return Finish(out);
}

int32_t OnExport3D(int32_t, PIExport3DParams* block) {
    return PIRunExporter(block->file, kFileType, block, [](PIFileRef* f, void* b) {
        return ExportFile(f, static_cast<PIExport3DParams*>(b));
    });
}

} // namespace polyface
} // namespace dxf

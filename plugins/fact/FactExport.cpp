/*
 * Writes the host's chain of objects as nested tagged chunks: an outer form with a header form of
 * totals, then one group form for each object. The Save functions return 0 or an error code, which
 * is passed up to ExportFile. They share a Writer, whose texture fields SaveGRUP must renew before
 * the group's chunks are written, since these fields decide which chunks appear and how texture
 * coordinates scale. Positions, normals and bounds are mirrored in z, and the vertex order of the
 * faces is turned to match.
 */
#include "plugins/fact/FactExport.h"

#include <cstring>
#include <initializer_list>

#include "plugins/fact/FactFormat.h"
#include "plugins/sdk/PIChunks.h"
#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"
#include "plugins/sdk/PIStrings.h"

namespace fact {
namespace {
constexpr uint32_t kFileType = uint32_t(PIFourCC("FACT"));
constexpr int32_t kVersionStamp = int32_t(0xAFD394F1);

// What one export call writes with: the file, the host, and the texture of the group being
// written (set by its texture request before it is used).
struct Writer {
    PIFileRef* file;
    PIHostCallback cb;
    const PIFile* target;
    // Belongs to the current object only, as do the three fields below. Width and height are 0
    // when the object has no saved texture.
    PIString texturePath{};
    bool textured = false;
    int32_t width = 0;
    int32_t height = 0;
};

// Writes in blocks of at most 64 bytes, so 100 becomes 64 and 36. A count of 0 or less writes
// nothing.
int32_t SaveZeros(PIFileRef* f, int32_t count) {
    static const uint8_t zeros[64] = {};
    for (; count > 0; count -= 64)
        if (int32_t err = PISaveBytes(f, zeros, count < 64 ? count : 64)) return err;
    return 0;
}

// Each value takes 12 bytes, so a vector takes 36 and a matrix 192.
int32_t SaveExtended(PIFileRef* f, float value) {
    uint8_t bytes[12];
    FloatToExtended(value, bytes);
    return PISaveBytes(f, bytes, 12);
}

int32_t SaveVector3Extended(PIFileRef* f, const PIVector3f* v) {
    for (const float c : {v->x, v->y, v->z})
        if (int32_t err = SaveExtended(f, c)) return err;
    return 0;
}

// S·M·S with S = diag(1, 1, -1, 1), column by column.
int32_t SaveMatrix4Extended(PIFileRef* f, const PIMatrix4f* matrix) {
    const float* m = matrix->m;
    // The sign changes where exactly one of row and column is the z index 2. m[10] has both and
    // keeps its sign.
    const float values[16] = {m[0],  m[4],  -m[8], m[12],  m[1], m[5], -m[9],  m[13],
                              -m[2], -m[6], m[10], -m[14], m[3], m[7], -m[11], m[15]};
    for (const float v : values)
        if (int32_t err = SaveExtended(f, v)) return err;
    return 0;
}

int32_t SaveIdentity(PIFileRef* f) {
    PIMatrix4f m;
    return SaveMatrix4Extended(f, PIInitMatrix4(&m));
}

// Most significant byte first: 0x1234 with width 2 gives 0x12, 0x34. Width may be at most 4, the
// size of the buffer, and higher bytes of the value are dropped.
int32_t SaveIndex(PIFileRef* f, int32_t value, int32_t width) {
    uint8_t bytes[4];
    for (int32_t i = 0; i < width; ++i)
        bytes[i] = uint8_t(uint32_t(value) >> (8 * (width - 1 - i)));
    return PISaveBytes(f, bytes, width);
}

// The 32-byte name field: a length byte of at most 31 and the characters, zeros after them.
int32_t SaveName(PIFileRef* f, const PIString* name) {
    uint8_t field[kNameField] = {};
    const int32_t n = name->length < kNameChars ? name->length : kNameChars;
    field[0] = uint8_t(n);
    std::memcpy(field + 1, name->text, size_t(n));
    return PISaveBytes(f, field, kNameField);
}

template <class Body> int32_t SaveChunk(PIFileRef* f, int32_t tag, Body body) {
    return PISaveChunkMac(f, tag, body);
}

template <class Body> int32_t SaveForm(PIFileRef* f, int32_t type, Body body) {
    // The type comes first inside the chunk, and whatever body writes follows it within the same
    // chunk.
    return SaveChunk(f, kFORM, [&]() -> int32_t {
        if (int32_t err = PISaveIntMac(f, type)) return err;
        return body();
    });
}

int32_t SaveFINF(const Writer& w, void* first) {
    int32_t vertices = 0, faces = 0, groups = 0;
    // A separate walk over the chain, because the totals stand ahead of the groups. Objects with 8
    // and 4 vertices and 12 and 2 faces give 12, 14 and 2.
    for (void* o = first; o; o = PIObjectInfo_NextLinearObject(w.cb, o)) {
        vertices += PIObjectInfo_NrOfVertices(w.cb, o);
        faces += PIObjectInfo_NrOfFaces(w.cb, o);
        ++groups;
    }
    for (const int32_t v : {vertices, faces, groups})
        if (int32_t err = PISaveIntMac(w.file, v)) return err;
    return SaveZeros(w.file, 24 + 4 + 12);
}

int32_t SaveTVER(const Writer& w) {
    if (int32_t err = PISaveIntMac(w.file, 0)) return err;
    return PISaveIntMac(w.file, kVersionStamp);
}

int32_t SaveGINF(const Writer& w, void* o) {
    PIFileRef* f = w.file;
    // Zeroed because the result of the extent call is ignored; if it stores nothing, the box is
    // written as zeros.
    PIVector3f min{}, max{};
    (void)PIObjectInfo_Extent(w.cb, o, &min, &max);
    PIString name{};
    (void)PIObjectInfo_Name(w.cb, o, &name);
    const int32_t head[3] = {PIObjectInfo_NrOfVertices(w.cb, o), PIObjectInfo_NrOfFaces(w.cb, o),
                             0};
    for (const int32_t v : head)
        if (int32_t err = PISaveIntMac(f, v)) return err;
    // Mirroring swaps the z bounds: a range of 2 to 5 becomes -5 to -2, so the lower bound comes
    // from max.z.
    for (const float v : {min.x, min.y, -max.z, max.x, max.y, -min.z})
        if (int32_t err = PISaveFloatMac(f, v)) return err;
    // Follows the same flag as the TMAP, TMEI and TVRT chunks, so the flags and the chunks present
    // agree.
    if (int32_t err = PISaveIntMac(f, w.textured ? kGroupFlagsTextured : kGroupFlagsPlain))
        return err;
    if (int32_t err = SaveName(f, &name)) return err;
    if (int32_t err = SaveZeros(f, 4 + 2)) return err;
    // The matrices are constant; no transform is asked of the object.
    for (int i = 0; i < 4; ++i)
        if (int32_t err = SaveIdentity(f)) return err;
    const int32_t tail[3] = {PIObjectInfo_NrOfChildren(w.cb, o),
                             PIObjectInfo_NrOfTotalChildren(w.cb, o), 0};
    for (const int32_t v : tail)
        if (int32_t err = PISaveIntMac(f, v)) return err;
    return 0;
}

// The same attributes for each group, with nothing taken from the object. After the first error
// the remaining writes are skipped.
int32_t SaveGATR(const Writer& w) {
    PIFileRef* f = w.file;
    int32_t err = PISaveShortMac(f, 0x2200);
    for (int i = 0; i < 3 && !err; ++i)
        err = PISaveIntMac(f, -1);
    if (!err) err = PISaveFloatMac(f, 200.0f);
    if (!err) err = PISaveIntMac(f, int32_t(0xFF000000));
    if (!err) err = PISaveFloatMac(f, 1.0f);
    if (!err) err = PISaveIntMac(f, int32_t(0xFF000000));
    if (!err) err = SaveZeros(f, 4 + 8);
    if (!err) err = PISaveIntMac(f, int32_t(0xFF000000));
    if (!err) err = PISaveIntMac(f, -1);
    if (!err) err = PISaveFloatMac(f, 1.0f);
    if (!err) err = PISaveFloatMac(f, 1.0f);
    return err;
}

// Alternates (0,0,0) and (1,1,1): a count of 2 gives one such pair, 10 gives five.
int32_t SaveVectors01(PIFileRef* f, int32_t count) {
    const PIVector3f zero{0, 0, 0}, one{1, 1, 1};
    for (int32_t i = 0; i < count; ++i)
        if (int32_t err = SaveVector3Extended(f, i % 2 ? &one : &zero)) return err;
    return 0;
}

int32_t SaveTMAP(const Writer& w) {
    PIFileRef* f = w.file;
    PIString name{};
    // Only the file name is stored, without its folder, and SaveName shortens it to the field.
    PIGetFilename(&w.texturePath, &name);
    int32_t err = PISaveShortMac(f, 0xE860);
    if (!err) err = PISaveShortMac(f, 0x0202);
    if (!err) err = SaveZeros(f, 32);
    if (!err) err = PISaveShortMac(f, 1);
    if (!err) err = SaveZeros(f, 32);
    if (!err) err = SaveIdentity(f);
    if (!err) err = SaveName(f, &name);
    if (!err) err = SaveZeros(f, 4);
    // Height goes before width, here and in SaveTMEI.
    if (!err) err = PISaveShortMac(f, w.height);
    if (!err) err = PISaveShortMac(f, w.width);
    if (!err) err = SaveVectors01(f, 2);
    if (!err) err = SaveZeros(f, 4 + 32);
    if (!err) err = SaveExtended(f, 1.0f);
    if (!err) err = SaveIdentity(f);
    if (!err) err = PISaveIntMac(f, 1);
    if (!err) err = PISaveFloatMac(f, 0.0f);
    if (!err) err = PISaveFloatMac(f, 1.0f);
    if (!err) err = PISaveShortMac(f, 0);
    if (!err) err = SaveVectors01(f, 10);
    return err;
}

int32_t SaveTMEI(const Writer& w) {
    PIFileRef* f = w.file;
    int32_t err = PISaveIntMac(f, int32_t(0x80000000));
    // The loop runs on after an error, but the guard makes its remaining rounds do nothing.
    for (const int32_t v : {0, 0, w.height, w.width})
        if (!err) err = PISaveShortMac(f, v);
    const PIVector3f zero{0, 0, 0};
    for (int i = 0; i < 3 && !err; ++i)
        err = SaveVector3Extended(f, &zero);
    if (!err) err = SaveZeros(f, 2 + 4);
    for (const float v : {1.0f, 1.0f, 1.0f, 0.0f})
        if (!err) err = SaveExtended(f, v);
    return err;
}

// One element array of the object, written entry by entry and given back on every path.
template <class T, class Get, class Put>
int32_t SaveElements(const Writer& w, void* o, Get get, Put put) {
    // get stores the number of entries here. put receives the plain entry index and applies the
    // stride itself, such as 3 bytes for a colour or 4 integers for a face.
    int32_t count = 0;
    T* array = get(w.cb, o, &count);
    // An array the host does not deliver is an error and ends the export; no empty chunk stands in
    // for it.
    if (!array) return 1;
    int32_t err = 0;
    // A failed put ends the loop, not the function, so the array is still freed below.
    for (int32_t i = 0; i < count && !err; ++i)
        err = put(array, i);
    (void)PIFreeObjectElement(w.cb, array);
    return err;
}

int32_t SaveMirrored(PIFileRef* f, const PIVector3f& v) {
    int32_t err = PISaveFloatMac(f, v.x);
    if (!err) err = PISaveFloatMac(f, v.y);
    if (!err) err = PISaveFloatMac(f, -v.z);
    return err;
}

int32_t SaveCORD(const Writer& w, void* o) {
    return SaveElements<PIVector3f>(w, o, PIGetObjectElement_Coords, [&](PIVector3f* a, int32_t i) {
        return SaveMirrored(w.file, a[i]);
    });
}

int32_t SaveNVRT(const Writer& w, void* o) {
    return SaveElements<PIVector3f>(
        w, o, PIGetObjectElement_VNormals,
        [&](PIVector3f* a, int32_t i) { return SaveMirrored(w.file, a[i]); });
}

int32_t SaveTVRT(const Writer& w, void* o) {
    return SaveElements<PIVector2f>(w, o, PIGetObjectElement_VUV, [&](PIVector2f* a, int32_t i) {
        // Texture coordinates are stored in units of the texture size: u of 0.5 with width 256
        // gives 128. SaveGRUP calls this only for textured objects, as the sizes are otherwise 0.
        int32_t err = PISaveFloatMac(w.file, a[i].u * float(w.width));
        if (!err) err = PISaveFloatMac(w.file, a[i].v * float(w.height));
        if (!err) err = PISaveFloatMac(w.file, 0.0f);
        return err;
    });
}

int32_t SaveCVRT(const Writer& w, void* o) {
    return SaveElements<uint8_t>(w, o, PIGetObjectElement_VColor, [&](uint8_t* a, int32_t i) {
        // The host's array has three bytes per vertex; the file gets four, with a constant 255 in
        // front.
        const uint8_t bytes[4] = {255, a[3 * i], a[3 * i + 1], a[3 * i + 2]};
        return PISaveBytes(w.file, bytes, 4);
    });
}

int32_t SaveELEM(const Writer& w, void* o) {
    // Chosen once per object, so all face records have one size. Indices are written from 1, so
    // the largest can equal the vertex count itself.
    const int32_t width = IndexWidth(PIObjectInfo_NrOfVertices(w.cb, o));
    return SaveElements<int32_t>(w, o, PIGetObjectElement_FIndexes, [&](int32_t* a, int32_t i) {
        // A face is four integers, and t[0] is not used here.
        const int32_t* t = a + 4 * i;
        const uint8_t head[6] = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        int32_t err = PISaveBytes(w.file, head, 6);
        // The last two corners change places because mirroring z reverses the winding: corners 0,
        // 1, 2 are written as 1, 3, 2. The closing 0 cannot be mistaken for a vertex, as numbering
        // starts at 1.
        for (const int32_t index : {t[1] + 1, t[3] + 1, t[2] + 1, 0})
            if (!err) err = SaveIndex(w.file, index, width);
        return err;
    });
}

int32_t SaveGHDR(const Writer& w, void* o) {
    PIFileRef* f = w.file;
    int32_t err = SaveChunk(f, kTVER, [&] { return SaveTVER(w); });
    if (!err) err = SaveChunk(f, kGINF, [&] { return SaveGINF(w, o); });
    if (!err) err = SaveChunk(f, kGATR, [&] { return SaveGATR(w); });
    if (!err && w.textured) err = SaveChunk(f, kTMAP, [&] { return SaveTMAP(w); });
    if (!err && w.textured) err = SaveChunk(f, kTMEI, [&] { return SaveTMEI(w); });
    return err;
}

int32_t SaveGRUP(Writer& w, void* o) {
    PIFileRef* f = w.file;
    int32_t saved = 0;
    // The Writer is reused for the next object, so the previous path has to be cleared before the
    // request.
    w.texturePath = PIString{};
    // The call must return 0 and also set saved. Otherwise the object is written as untextured and
    // the export goes on.
    w.textured = PISaveObjectTexture(w.cb, o, &w.target->path, &w.texturePath, &saved, &w.width,
                                     &w.height) == 0 &&
                 saved != 0;
    // Clears whatever sizes a request without a saved texture may have left.
    if (!w.textured) w.width = w.height = 0;
    int32_t err = SaveForm(f, kGHDR, [&] { return SaveGHDR(w, o); });
    if (!err) err = SaveChunk(f, kCORD, [&] { return SaveCORD(w, o); });
    if (!err && w.textured) err = SaveChunk(f, kTVRT, [&] { return SaveTVRT(w, o); });
    if (!err) err = SaveChunk(f, kNVRT, [&] { return SaveNVRT(w, o); });
    if (!err) err = SaveChunk(f, kCVRT, [&] { return SaveCVRT(w, o); });
    if (!err) err = SaveChunk(f, kELEM, [&] { return SaveELEM(w, o); });
    return err;
}
} // namespace

int32_t ExportFile(PIFileRef* file, PIExport3DParams* block) {
    Writer w{file, block->callback, block->file};
    return SaveForm(file, k3DFL, [&]() -> int32_t {
        int32_t err = SaveForm(file, kFHDR, [&] {
            int32_t e = SaveChunk(file, kFINF, [&] { return SaveFINF(w, block->object); });
            if (!e) e = SaveChunk(file, kTVER, [&] { return SaveTVER(w); });
            return e;
        });
        // Walks the same chain that SaveFINF counted, so the groups match the totals. A null first
        // object gives zero totals and no groups; an error ends the loop.
        for (void* o = block->object; o && !err; o = PIObjectInfo_NextLinearObject(w.cb, o))
            err = SaveForm(file, kGRUP, [&] { return SaveGRUP(w, o); });
        return err;
    });
}

// The first argument is not read; ExportFile is handed over as a template argument.
int32_t OnExport3D(int32_t, PIExport3DParams* block) {
    return PIRunExporter3D<ExportFile>(kFileType, block);
}

} // namespace fact

/*
 * Writes the host's object tree as one LWO2 FORM. ExportFile checks the length of the object list,
 * SaveObjects walks the tree, SaveObject writes each object's chunks, and one SURF chunk closes
 * the FORM before the textures are saved. The savers return 0 or an error, and an error stops what
 * would follow it. Points go out with z negated and triangle corners reordered to match, so these
 * two must change together.
 */
#include "plugins/lwo/Lwo2Export.h"

#include <new>
#include <vector>

#include "plugins/lwo/LwoExportCommon.h"
#include "plugins/lwo/LwoFormat.h"
#include "plugins/sdk/PIChunks.h"
#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"
#include "plugins/sdk/PIStrings.h"

namespace lwo2 {
namespace {
using namespace lwo;

constexpr char kSurfaceName[] = "WhiteSurface";
constexpr int32_t kSmoothingAngleBits = 0x3FC7F1DB; // just under 89.5 degrees

struct Writer {
    PIHostCallback cb;
    PIFileRef* f;
};

int32_t SaveCString(PIFileRef* f, const char* text) {
    PIString s{};
    CStringToPIString(text, &s);
    return SavePaddedString(f, &s);
}

int32_t SaveTAGS(const Writer& w) {
    return SaveCString(w.f, kSurfaceName);
}

// The fixed fields take 2 + 2 + 12 = 16 bytes: layer number, a zero flags word and a zero pivot.
// The layer number is the object's linear index, the same number its children write as their
// parent.
int32_t SaveLAYR(const Writer& w, void* parent, void* o) {
    PIString name{};
    (void)PIObjectInfo_Name(w.cb, o, &name);
    int32_t err = PISaveShortMac(w.f, PIObjectInfo_ObjectLinearIndex(w.cb, o));
    if (!err) err = PISaveShortMac(w.f, 0);
    for (int i = 0; i < 3 && !err; ++i)
        err = PISaveFloatMac(w.f, 0.0f);
    if (!err) err = SavePaddedString(w.f, &name);
    // A root's chunk ends at its name, which reads as no parent; a 0 written here would name layer
    // 0 instead.
    if (!err && parent) err = PISaveShortMac(w.f, PIObjectInfo_ObjectLinearIndex(w.cb, parent));
    return err;
}

int32_t SavePNTS(const Writer& w, void* o) {
    return SaveElements<PIVector3f>(
        w.cb, o, PIGetObjectElement_Coords,
        [&](const PIVector3f* a, int32_t i) { return SaveMirroredPoint(w.f, a[i]); });
}

// A VMAP's type, dimension and name; the records follow.
int32_t SaveMapHead(const Writer& w, int32_t type, int32_t dimension, const char* name) {
    int32_t err = PISaveIntMac(w.f, type);
    if (!err) err = PISaveShortMac(w.f, dimension);
    if (!err) err = SaveCString(w.f, name);
    return err;
}

// The colour array holds 3 bytes per vertex, scaled to 0.0 .. 1.0, so 51 becomes 0.2. The constant
// 1.0 is the alpha, the fourth value that dimension 4 promises.
int32_t SaveRGBA(const Writer& w, void* o) {
    if (int32_t err = SaveMapHead(w, kRGBA, 4, "VertexPaint")) return err;
    return SaveElements<uint8_t>(
        w.cb, o, PIGetObjectElement_VColor, [&](const uint8_t* a, int32_t i) {
            int32_t err = SaveIndex(w.f, i);
            for (int c = 0; c < 3 && !err; ++c)
                err = PISaveFloatMac(w.f, float(a[3 * i + c] * (1.0 / 255.0)));
            if (!err) err = PISaveFloatMac(w.f, 1.0f);
            return err;
        });
}

int32_t SaveTXUV(const Writer& w, void* o) {
    if (int32_t err = SaveMapHead(w, kTXUV, 2, "TextureUV")) return err;
    return SaveElements<PIVector2f>(w.cb, o, PIGetObjectElement_VUV,
                                    [&](const PIVector2f* a, int32_t i) {
                                        int32_t err = SaveIndex(w.f, i);
                                        if (!err) err = PISaveFloatMac(w.f, a[i].u);
                                        if (!err) err = PISaveFloatMac(w.f, a[i].v);
                                        return err;
                                    });
}

// Each face takes four words of the array, and word 0 is passed over. Corners go out as 1, 3, 2,
// so the words 3, 7, 8, 9 give 7, 9, 8: negating z mirrors the mesh, and the swap keeps its faces
// turned the same way.
int32_t SavePOLS(const Writer& w, void* o) {
    if (int32_t err = PISaveIntMac(w.f, kFACE)) return err;
    return SaveElements<int32_t>(w.cb, o, PIGetObjectElement_FIndexes,
                                 [&](const int32_t* a, int32_t i) {
                                     const int32_t* t = a + 4 * i;
                                     int32_t err = PISaveShortMac(w.f, 3);
                                     for (const int32_t c : {t[1], t[3], t[2]})
                                         if (!err) err = SaveIndex(w.f, c);
                                     return err;
                                 });
}

// Gives each face, by its position in SavePOLS's order, tag 0: the surface name that SaveTAGS
// writes.
int32_t SavePTAG(const Writer& w, void* o) {
    int32_t err = PISaveIntMac(w.f, kSURF);
    const int32_t faces = PIObjectInfo_NrOfFaces(w.cb, o);
    for (int32_t k = 0; k < faces && !err; ++k) {
        err = SaveIndex(w.f, k);
        if (!err) err = PISaveShortMac(w.f, 0);
    }
    return err;
}

// The sub-chunk lengths are written by hand and must follow any change of fields: COLR is three
// floats and a 2-byte envelope index, 12 + 2 = 14; DIFF is 4 + 2 = 6; SMAN is one 4-byte angle.
int32_t SaveSURF(const Writer& w) {
    PIFileRef* f = w.f;
    int32_t err = SaveCString(f, kSurfaceName);
    if (!err) err = SaveCString(f, "");
    if (!err) err = PISaveIntMac(f, kCOLR);
    if (!err) err = PISaveShortMac(f, 14);
    for (int i = 0; i < 3 && !err; ++i)
        err = PISaveFloatMac(f, 1.0f);
    if (!err) err = PISaveShortMac(f, 0);
    if (!err) err = PISaveIntMac(f, kDIFF);
    if (!err) err = PISaveShortMac(f, 6);
    if (!err) err = PISaveFloatMac(f, 1.0f);
    if (!err) err = PISaveShortMac(f, 0);
    if (!err) err = PISaveIntMac(f, kSMAN);
    if (!err) err = PISaveShortMac(f, 4);
    if (!err) err = PISaveIntMac(f, kSmoothingAngleBits);
    return err;
}

// LAYR must precede the points, and the points must precede the maps and polygons, which name them
// by index within the current layer.
int32_t SaveObject(const Writer& w, void* parent, void* o) {
    PIFileRef* f = w.f;
    int32_t err = PISaveChunkMac(f, kTAGS, [&] { return SaveTAGS(w); });
    if (!err) err = PISaveChunkMac(f, kLAYR, [&] { return SaveLAYR(w, parent, o); });
    if (!err) err = PISaveChunkMac(f, kPNTS, [&] { return SavePNTS(w, o); });
    if (!err) err = PISaveChunkMac(f, kVMAP, [&] { return SaveRGBA(w, o); });
    if (!err) err = PISaveChunkMac(f, kVMAP, [&] { return SaveTXUV(w, o); });
    if (!err) err = PISaveChunkMac(f, kPOLS, [&] { return SavePOLS(w, o); });
    if (!err) err = PISaveChunkMac(f, kPTAG, [&] { return SavePTAG(w, o); });
    return err;
}

// Depth first, each object before its children, on a stack of its own: a deep tree never
// drives the machine's stack. The order is the linear list's, whose indices name the layers.
int32_t SaveObjects(const Writer& w, void* first) {
    struct Pending {
        void* parent;
        void* object;
    };
    std::vector<Pending> stack;
    try {
        if (first) stack.push_back({nullptr, first});
        while (!stack.empty()) {
            const Pending at = stack.back();
            stack.pop_back();
            if (int32_t err = SaveObject(w, at.parent, at.object)) return err;
            // The sibling is pushed before the child so that the child is popped first: if A has
            // child B and sibling C, the order is A, B, C.
            if (void* next = PIObjectInfo_NextObject(w.cb, at.object))
                stack.push_back({at.parent, next});
            if (void* child = PIObjectInfo_ChildObject(w.cb, at.object))
                stack.push_back({at.object, child});
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

int32_t ExportThrough(PIFileRef* file, void* block) {
    return ExportFile(file, static_cast<PIExport3DParams*>(block));
}
} // namespace

int32_t ExportFile(PIFileRef* file, PIExport3DParams* block) {
    const Writer w{block->callback, file};
    // Counting to one past the limit is enough: 65535 objects pass, while at 65536 the walk stops
    // and the export is refused before the FORM is begun.
    if (CountObjects(w.cb, block->object, kMaxObjects + 1) > kMaxObjects)
        return kPIErrContentRefused;
    int32_t err = PISaveChunkMac(file, kFORM, [&]() -> int32_t {
        int32_t e = PISaveIntMac(file, kLWO2);
        if (!e) e = SaveObjects(w, block->object);
        if (!e) e = PISaveChunkMac(file, kSURF, [&] { return SaveSURF(w); });
        return e;
    });
    if (!err) err = SaveAllTextures(block);
    return err;
}

int32_t OnExport3D(int32_t, PIExport3DParams* block) {
    return PIRunExporter(block->file, kTextFileType, block, ExportThrough);
}

} // namespace lwo2

/*
 * Writes the host's object list as a single LWOB FORM in two passes. MeasureForm records the
 * counts and name of each object in Writer and derives the FORM's length, which has to be known
 * before the first byte goes out. ExportFile then writes points, surface names, polygons and
 * surfaces from the same entries in the same order; that shared order is what ties point bases and
 * surface numbers to their objects. The first error stops all further writing.
 */
#include "plugins/lwo/LwobExport.h"

#include <climits>
#include <new>
#include <vector>

#include "plugins/lwo/LwoExportCommon.h"
#include "plugins/lwo/LwoFormat.h"
#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"

namespace lwob {
namespace {
using namespace lwo;

// What the size pass learns of one object; the write pass holds the host to it.
struct Entry {
    void* object;
    PIString name;
    int32_t vertices;
    int32_t faces;
};

struct Writer {
    PIHostCallback cb;
    PIFileRef* f;
    std::vector<Entry> entries;
    int64_t points = 0;
    int64_t faces = 0;
    int64_t names = 0; // the S0 sizes of all names
};

// The 42 bytes are four sub-chunks of 8 (id, length, one short) plus a COLR of 10 (id, length,
// four bytes). It must change together with SaveSURF. The 8-byte chunk header is not included.
int64_t SurfBody(const Entry& e) {
    return 42 + PaddedStringSize(e.name.length);
}

int32_t SaveHeader(PIFileRef* f, int32_t id, int64_t length) {
    int32_t err = PISaveIntMac(f, id);
    if (!err) err = PISaveIntMac(f, int32_t(length));
    return err;
}

int32_t SavePNTS(Writer& w) {
    int32_t err = SaveHeader(w.f, kPNTS, 12 * w.points);
    for (const Entry& e : w.entries) {
        int32_t n = 0;
        if (!err)
            err = SaveElements<PIVector3f>(
                w.cb, e.object, PIGetObjectElement_Coords,
                [&](const PIVector3f* a, int32_t i) { return SaveMirroredPoint(w.f, a[i]); }, &n);
        // The chunk length already written promises the measured count, so an object that now
        // yields another number of points fails the export.
        if (!err && n != e.vertices) err = 1;
    }
    return err;
}

// A surface's number is its 1-based place in this list. Saving turns control bytes in the entry's
// own name into spaces, so the SURF chunk written later carries the identical name.
int32_t SaveSRFS(Writer& w) {
    int32_t err = SaveHeader(w.f, kSRFS, w.names);
    for (Entry& e : w.entries)
        if (!err) err = SavePaddedString(w.f, &e.name);
    return err;
}

// A polygon takes 10 bytes: the corner count 3, three corners and the surface number, all shorts.
// Corners count from zero within their object, so base moves them into the merged point list:
// after an object of 8 vertices, corner 2 of the next becomes 10. kMaxPoints keeps the sum within
// 16 bits.
int32_t SavePOLS(Writer& w) {
    int32_t err = SaveHeader(w.f, kPOLS, 10 * w.faces);
    int32_t base = 0, surface = 0;
    for (const Entry& e : w.entries) {
        ++surface;
        int32_t n = 0;
        if (!err)
            err = SaveElements<int32_t>(
                w.cb, e.object, PIGetObjectElement_FIndexes,
                [&](const int32_t* a, int32_t i) {
                    const int32_t* t = a + 4 * i;
                    int32_t e2 = PISaveShortMac(w.f, 3);
                    // Taking the third corner before the second reverses the winding.
                    for (const int32_t c : {t[1], t[3], t[2]})
                        if (!e2) e2 = PISaveShortMac(w.f, base + c);
                    if (!e2) e2 = PISaveShortMac(w.f, surface);
                    return e2;
                },
                &n);
        if (!err && n != e.faces) err = 1;
        base += e.vertices;
    }
    return err;
}

// The object's average vertex colour as 0x00RRGGBB; black without vertices.
int32_t AveragePaint(PIHostCallback cb, void* object, uint32_t* colour) {
    uint64_t sum[3] = {0, 0, 0};
    int32_t n = 0;
    if (int32_t err = SaveElements<uint8_t>(
            cb, object, PIGetObjectElement_VColor,
            [&](const uint8_t* a, int32_t i) {
                for (int c = 0; c < 3; ++c)
                    sum[c] += a[3 * i + c];
                return 0;
            },
            &n))
        return err;
    *colour = 0;
    for (int c = 0; c < 3; ++c) {
        // The division rounds down, so 255 and 0 average to 127; the test on n avoids dividing by
        // zero.
        uint64_t v = n > 0 ? sum[c] / uint64_t(n) : 0;
        if (v > 255) v = 255;
        *colour |= uint32_t(v) << (16 - 8 * c);
    }
    return 0;
}

int32_t SaveSURF(Writer& w, Entry& e) {
    uint32_t colour = 0;
    PIFileRef* f = w.f;
    int32_t err = AveragePaint(w.cb, e.object, &colour);
    if (!err) err = SaveHeader(f, kSURF, SurfBody(e));
    if (!err) err = SavePaddedString(f, &e.name);
    const struct {
        int32_t id;
        int32_t value;
    } shorts[] = {{kFLAG, 4}, {kDIFF, 256}, {kSPEC, 256}, {kGLOS, 128}};
    for (const auto& s : shorts) {
        if (!err) err = PISaveIntMac(f, s.id);
        if (!err) err = PISaveShortMac(f, 2);
        if (!err) err = PISaveShortMac(f, s.value);
        // COLR goes out straight after FLAG, with a length of 4 where the others have 2.
        if (s.id == kFLAG) {
            if (!err) err = PISaveIntMac(f, kCOLR);
            if (!err) err = PISaveShortMac(f, 4);
            // Shifting moves red into the first byte and leaves the last one zero: 0x00102030 is
            // stored as 10 20 30 00.
            if (!err) err = PISaveIntMac(f, int32_t(colour << 8));
        }
    }
    return err;
}

// The size pass: the list within the limits, and the FORM's length; 0 when an object's counts
// cannot be read, -1 when the list passes a limit of the format.
int64_t MeasureForm(Writer& w, void* first) {
    if (CountObjects(w.cb, first, kMaxObjects + 1) > kMaxObjects) return -1;
    int64_t surfaces = 0;
    for (void* o = first; o; o = PIObjectInfo_NextLinearObject(w.cb, o)) {
        Entry e{o, {}, PIObjectInfo_NrOfVertices(w.cb, o), PIObjectInfo_NrOfFaces(w.cb, o)};
        (void)PIObjectInfo_Name(w.cb, o, &e.name);
        if (e.vertices < 0 || e.faces < 0) return 0;
        w.points += e.vertices;
        w.faces += e.faces;
        w.names += PaddedStringSize(e.name.length);
        surfaces += SurfBody(e) + 8;
        w.entries.push_back(e);
    }
    if (w.points > kMaxPoints) return -1;
    // One object with 3 vertices, 1 face and the name "Cube" gives 4 + 44 + 14 + 18 + 56 = 136.
    // All chunk bodies are even in length, so no pad bytes need counting.
    const int64_t length = 4 + (12 * w.points + 8) + (w.names + 8) + (10 * w.faces + 8) + surfaces;
    // The 8 bytes held back are the FORM's own id and length, which its length leaves out.
    return length > INT32_MAX - 8 ? -1 : length;
}

int32_t ExportThrough(PIFileRef* file, void* block) {
    return ExportFile(file, static_cast<PIExport3DParams*>(block));
}
} // namespace

int32_t ExportFile(PIFileRef* file, PIExport3DParams* block) {
    try {
        Writer w{block->callback, file, {}};
        const int64_t length = MeasureForm(w, block->object);
        if (length <= 0) return length < 0 ? kPIErrContentRefused : 1;
        int32_t err = SaveHeader(file, kFORM, length);
        if (!err) err = PISaveIntMac(file, kLWOB);
        if (!err) err = SavePNTS(w);
        if (!err) err = SaveSRFS(w);
        if (!err) err = SavePOLS(w);
        for (Entry& e : w.entries)
            if (!err) err = SaveSURF(w, e);
        if (!err) err = SaveAllTextures(block);
        return err;
    } catch (const std::bad_alloc&) {
        // Growing the entry list can run out of memory; that becomes an ordinary error here.
        return 1;
    }
}

int32_t OnExport3D(int32_t, PIExport3DParams* block) {
    return PIRunExporter(block->file, kTextFileType, block, ExportThrough);
}

} // namespace lwob

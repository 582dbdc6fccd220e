// The MWIN and CWIN sub-records of the document's workspace-state chunk: big-endian, floats as
// their IEEE single bits, written after a size pass and read into new records.
#include <memory>

#include "app/views/WorkSpaceWindowParams.h"
#include "scene/object/ChunkIO.h"

namespace {
// Top, left, bottom, right is the stored order, and ReadRect has to keep to it.
[[nodiscard]] OSIErr WriteRect(OSIFile* f, const OSIRect& r) {
    for (int16_t v : {r.top, r.left, r.bottom, r.right})
        if (OSIErr err = f->WriteShort(v)) return err;
    return kOSINoErr;
}

// A failure part way leaves some sides already changed, so the callers read into a local
// rectangle.
[[nodiscard]] OSIErr ReadRect(OSIFile* f, OSIRect* r) {
    for (int16_t* v : {&r->top, &r->left, &r->bottom, &r->right})
        if (OSIErr err = f->ReadShort(v)) return err;
    return kOSINoErr;
}

[[nodiscard]] OSIErr WriteFloats(OSIFile* f, const float* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (OSIErr err = f->WriteFloat(v[i])) return err;
    return kOSINoErr;
}

// Each value is fetched as a 32-bit long that holds the float's bits. An error stops the loop with
// the earlier values already stored.
[[nodiscard]] OSIErr ReadFloats(OSIFile* f, float* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (OSIErr err = f->ReadLong(&v[i])) return err;
    return kOSINoErr;
}

// A new record at the head of its list filled by `read`: a short payload makes none, and a
// failed read deletes it again.
template <class Params, class Read>
[[nodiscard]] OSIErr ReadNewRecord(int32_t size, int32_t payload, Read&& read) {
    // Tested before Create, so a short chunk never adds a record to the list.
    if (size < payload) return kOSIErrOpen;
    std::unique_ptr<Params> record(Params::Create());
    if (!record) return kOSIErrMemory;
    if (OSIErr err = read(*record)) return err;
    record.release(); // the list holds it now
    return kOSINoErr;
}
} // namespace

// Serves both passes: a null file only counts the size, and a null size only writes. The header
// announces kModelWindowPayload before any field goes out, so the constant must match the fields:
// 8 bytes of rectangle, 4 * 64 of matrices, 4 of mode, 4 of vertical speed and 12 of axis speeds,
// 284 in all.
OSIErr ModelWindowParams::Write(OSIFile* f, int32_t* size) {
    // Added rather than assigned, because the caller sums many records in one variable.
    if (size) *size += kChunkHeaderSize + kModelWindowPayload;
    if (!f) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kModelWindowTag, kModelWindowPayload)) return err;
    if (OSIErr err = WriteRect(f, rect)) return err;
    // This order is part of the format; Read takes the matrices back by position.
    for (const OSIMatrix* m : {&viewRotation, &viewPan, &viewZoom, &lightRotation})
        if (OSIErr err = WriteFloats(f, m->m, 16)) return err;
    if (OSIErr err = f->WriteLong(TurntableMode())) return err;
    if (OSIErr err = f->WriteFloat(verticalSpeed)) return err;
    return WriteFloats(f, allAxesSpeeds, 3);
}

// Reads everything into locals and assigns only after the last read succeeded, so an error leaves
// the record as it was. A payload longer than expected is accepted, and its extra bytes are left
// unread here.
OSIErr ModelWindowParams::Read(OSIFile* f, int32_t size) {
    if (size < kModelWindowPayload) return kOSIErrOpen;
    OSIRect r;
    OSIMatrix m[4];
    int32_t mode = 0;
    float speed = 0.0f, speeds[3] = {};
    if (OSIErr err = ReadRect(f, &r)) return err;
    for (OSIMatrix& each : m)
        if (OSIErr err = ReadFloats(f, each.m, 16)) return err;
    if (OSIErr err = f->ReadLong(&mode)) return err;
    if (OSIErr err = f->ReadLong(&speed)) return err;
    if (OSIErr err = ReadFloats(f, speeds, 3)) return err;
    rect = r;
    viewRotation = m[0];
    viewPan = m[1];
    viewZoom = m[2];
    lightRotation = m[3];
    SetTurntableModeField(mode);
    verticalSpeed = speed;
    for (int i = 0; i < 3; ++i)
        allAxesSpeeds[i] = speeds[i];
    return kOSINoErr;
}

// Follows the same two passes as the model record, with 8 + 4 + 4 = 16 bytes of fields.
OSIErr CameraWindowParams::Write(OSIFile* f, int32_t* size) {
    if (size) *size += kChunkHeaderSize + kCameraWindowPayload;
    if (!f) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kCameraWindowTag, kCameraWindowPayload)) return err;
    if (OSIErr err = WriteRect(f, rect)) return err;
    // Written back just as it was read, so a load and save keeps the value.
    if (OSIErr err = f->WriteLong(reserved)) return err;
    return f->WriteLong(viewIndex);
}

OSIErr CameraWindowParams::Read(OSIFile* f, int32_t size) {
    if (size < kCameraWindowPayload) return kOSIErrOpen;
    OSIRect r;
    int32_t stored = 0, index = 0;
    if (OSIErr err = ReadRect(f, &r)) return err;
    if (OSIErr err = f->ReadLong(&stored)) return err;
    if (OSIErr err = f->ReadLong(&index)) return err;
    // Reached only when all reads succeeded, so the record is never half updated.
    rect = r;
    reserved = stored;
    viewIndex = index;
    return kOSINoErr;
}

// Model records go first, then camera records, and the first error ends the walk. The size pass
// and the writing pass must see the same lists, or the counted size would not fit what is written.
OSIErr WriteAllWindowParams(OSIFile* f, int32_t* size) {
    for (ModelWindowParams* p = ModelWindowParams::First(); p; p = p->Next())
        if (OSIErr err = p->Write(f, size)) return err;
    for (CameraWindowParams* p = CameraWindowParams::First(); p; p = p->Next())
        if (OSIErr err = p->Write(f, size)) return err;
    return kOSINoErr;
}

OSIErr ReadModelWindowRecord(OSIFile* f, int32_t size) {
    // The lambda can capture by reference because it runs before ReadNewRecord returns.
    return ReadNewRecord<ModelWindowParams>(size, kModelWindowPayload,
                                            [&](ModelWindowParams& p) { return p.Read(f, size); });
}

OSIErr ReadCameraWindowRecord(OSIFile* f, int32_t size) {
    return ReadNewRecord<CameraWindowParams>(
        size, kCameraWindowPayload, [&](CameraWindowParams& p) { return p.Read(f, size); });
}

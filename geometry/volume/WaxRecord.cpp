// The 'WAX ' record: the grid chunk (counts and mesh size) around the chunks every object
// shares. The field itself travels in the keyframes. Counts and size are checked before a grid
// is made; a key whose value count differs from the grid is kept, and the Wax then does not blend
// its keys (see Wax::SetTime).
#include <cmath>

#include "geometry/volume/Wax.h"
#include "geometry/volume/WaxKF.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"
#include "scene/object/ChunkIO.h"

namespace {
int64_t gMaxValues = kFieldGridMaxValues;
} // namespace

bool Wax::GridSizeUsable(const int32_t n[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        if (n[axis] < kWaxMinGridCount || n[axis] > kWaxMaxGridCount) return false;
    }
    return int64_t(n[0]) * n[1] * n[2] <= gMaxValues;
}

void Wax::SetRecordLimit(int32_t maxValues) {
    gMaxValues = maxValues;
    WaxKF::SetValueLimit(maxValues);
}

OSIErr Wax::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteRecord<Wax>(this, f, outSize, mask,
                            {&Wax::WriteGridChunk, &Object::WriteIdChunk, &Object::WriteFlagsChunk,
                             &Object::WriteNameChunk, &Object::WriteKeyFrameChunks,
                             &Object::WriteColourChunk, &Object::WriteShaderChunk,
                             &Object::WriteChildChunks});
}

OSIErr Wax::WriteGridChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kWaxChunkGrid) || !ChunkSizeOrWrite(outSize, 24)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kWaxChunkGrid, 24)) return err;
    const int32_t counts[3] = {grid ? grid->nx : 0, grid ? grid->ny : 0, grid ? grid->nz : 0};
    for (int32_t n : counts) {
        if (OSIErr err = f->WriteLong(n)) return err;
    }
    for (float s : {size.x, size.y, size.z}) {
        if (OSIErr err = f->WriteFloat(s)) return err;
    }
    return kOSINoErr;
}

OSIErr Wax::ReadGridChunk(OSIFile* f, int32_t chunkSize) {
    if (chunkSize < 24) return kChunkErrDamaged;
    int32_t n[3] = {0, 0, 0};
    for (int32_t& c : n) {
        if (OSIErr err = f->ReadLong(&c)) return err;
    }
    OSIVector3 s{};
    for (float* c : {&s.x, &s.y, &s.z}) {
        if (OSIErr err = f->ReadLong(c)) return err;
    }
    // The mesh spans -size/2..size/2: an axis of no, negative or no finite extent is damage.
    for (float c : {s.x, s.y, s.z}) {
        if (!(std::isfinite(c) && c > 0.0f)) return kChunkErrDamaged;
    }
    if (!GridSizeUsable(n)) return kChunkErrDamaged;
    FieldGrid* fresh = FieldGrid::Create(n[0], n[1], n[2]);
    if (!fresh) return kOSIErrMemory;
    delete grid;
    grid = fresh;
    size = s;
    return kOSINoErr;
}

OSIErr Wax::Read(OSIFile* f, int32_t bodySize) {
    const int32_t before[3] = {grid ? grid->nx : 0, grid ? grid->ny : 0, grid ? grid->nz : 0};
    const OSIErr err = ReadBody(f, bodySize, [&](uint32_t tag, int32_t n, bool* known) {
        *known = tag == kWaxChunkGrid;
        return *known ? ReadGridChunk(f, n) : kOSINoErr;
    });
    if (err) return err;
    if (!grid) return kChunkErrDamaged;
    // A record without its grid chunk leaves a new Wax without a size.
    for (float c : {size.x, size.y, size.z}) {
        if (!(std::isfinite(c) && c > 0.0f)) return kChunkErrDamaged;
    }
    const bool resized = before[0] != grid->nx || before[1] != grid->ny || before[2] != grid->nz;
    if (polygonizer && resized) {
        EndEditing();
        const OSIErr status = BeginEditing();
        const Project* p = Project::Instance();
        (void)SetTime(p ? p->GetTime() : 0.0f, kKeyPartsAll);
        if (polygonizer)
            polygonizer->PolygonizeAll(grid->Values());
        else if (status)
            DocumentReportError(status);
    }
    return kOSINoErr;
}

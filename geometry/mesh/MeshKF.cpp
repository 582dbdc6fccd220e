// Mesh keyframes: creation and the keyframe chunk with its matrix, position, colour and u, v
// sub-chunks.
#include "geometry/mesh/MeshKF.h"

#include <new>

#include "platform/types/OSICreate.h"
#include "scene/object/ChunkIO.h"

MeshKF* MeshKF::Create(int32_t n) {
    return OSICreate<MeshKF>(n);
}

MeshKF::MeshKF(int32_t n) {
    matrix.SetIdentity();
    if (n >= 1) {
        records = MeshKeyRecordListAllocate(n);
        if (!records) throw std::bad_alloc();
        count_ = n;
    }
}

MeshKF::~MeshKF() {
    MeshKeyRecordListFree(&records);
}

OSIErr MeshKF::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteBody<MeshKF>(this, f, outSize, mask,
                             {&MeshKF::WriteIdChunk, &MeshKF::WriteTimeChunk,
                              &MeshKF::WriteMatrixChunk, &MeshKF::WriteGlowChunk,
                              &MeshKF::WriteSmoothingChunk, &MeshKF::WritePositionsChunk,
                              &MeshKF::WriteColoursChunk, &MeshKF::WriteUVChunk});
}

OSIErr MeshKF::WriteMatrixChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshKFChunkMatrix) || !ChunkSizeOrWrite(outSize, 64)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kMeshKFChunkMatrix, 64)) return err;
    for (float e : matrix.m) {
        if (OSIErr err = f->WriteFloat(e)) return err;
    }
    return kOSINoErr;
}

OSIErr MeshKF::WritePositionsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshKFChunkPositions) || !ChunkSizeOrWrite(outSize, 12 * count_))
        return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kMeshKFChunkPositions, 12 * count_)) return err;
    for (const MeshKeyVertex* r = records; r; r = r->next) {
        if (OSIErr err = f->WriteFloat(r->x)) return err;
        if (OSIErr err = f->WriteFloat(r->y)) return err;
        if (OSIErr err = f->WriteFloat(r->z)) return err;
    }
    return kOSINoErr;
}

OSIErr MeshKF::WriteColoursChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshKFChunkColours) || !ChunkSizeOrWrite(outSize, 4 * count_)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kMeshKFChunkColours, 4 * count_)) return err;
    for (const MeshKeyVertex* r = records; r; r = r->next) {
        if (OSIErr err = f->WriteLong(int32_t(r->colour))) return err;
    }
    return kOSINoErr;
}

OSIErr MeshKF::WriteUVChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshKFChunkUV) || !ChunkSizeOrWrite(outSize, 8 * count_)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kMeshKFChunkUV, 8 * count_)) return err;
    for (const MeshKeyVertex* r = records; r; r = r->next) {
        if (OSIErr err = f->WriteFloat(r->u)) return err;
        if (OSIErr err = f->WriteFloat(r->v)) return err;
    }
    return kOSINoErr;
}

OSIErr MeshKF::Read(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kMeshKFChunkMatrix:
            if (n < 64) return kChunkErrDamaged;
            for (float& e : matrix.m) {
                if (OSIErr err = f->ReadLong(&e)) return err;
            }
            return kOSINoErr;
        case kMeshKFChunkPositions:
            if (n != 12 * count_) return kChunkErrDamaged;
            for (MeshKeyVertex* r = records; r; r = r->next) {
                if (OSIErr err = f->ReadLong(&r->x)) return err;
                if (OSIErr err = f->ReadLong(&r->y)) return err;
                if (OSIErr err = f->ReadLong(&r->z)) return err;
            }
            return kOSINoErr;
        case kMeshKFChunkColours:
            if (n != 4 * count_) return kChunkErrDamaged;
            for (MeshKeyVertex* r = records; r; r = r->next) {
                if (OSIErr err = f->ReadLong(&r->colour)) return err;
            }
            return kOSINoErr;
        case kMeshKFChunkUV:
            if (n != 8 * count_) return kChunkErrDamaged;
            for (MeshKeyVertex* r = records; r; r = r->next) {
                if (OSIErr err = f->ReadLong(&r->u)) return err;
                if (OSIErr err = f->ReadLong(&r->v)) return err;
            }
            return kOSINoErr;
        default:
            return ReadBaseChunk(f, tag, n, known);
        }
    });
}

// Tin keyframes: creation and the keyframe chunk with its matrix and cage-position sub-chunks.
#include "geometry/tin/TinKF.h"

#include <new>

#include "platform/types/OSICreate.h"
#include "scene/object/ChunkIO.h"

// Builds, saves and loads one key of the surface. The constructor gives each key a cage of its
// own, Write hands the chunk writers to WriteBody, and Read dispatches each sub-chunk by its tag,
// leaving tags it does not handle to the base class.
TinKF* TinKF::Create() {
    return OSICreate<TinKF>();
}

TinKF::TinKF() {
    cage = TinCage::Create();
    if (!cage) throw std::bad_alloc();
    // TinCage::Create delivers an octahedron, which is removed so that the key starts without
    // vertices.
    cage->Clear();
    matrix.SetIdentity();
}

TinKF::~TinKF() {
    delete cage;
    cage = nullptr;
}

OSIErr TinKF::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteBody<TinKF>(this, f, outSize, mask,
                            {&TinKF::WriteIdChunk, &TinKF::WriteTimeChunk, &TinKF::WriteMatrixChunk,
                             &TinKF::WriteGlowChunk, &TinKF::WriteSmoothingChunk,
                             &TinKF::WriteCageChunk});
}

OSIErr TinKF::WriteMatrixChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kTinKFChunkMatrix) || !ChunkSizeOrWrite(outSize, 64)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kTinKFChunkMatrix, 64)) return err;
    for (float e : matrix.m) {
        if (OSIErr err = f->WriteFloat(e)) return err;
    }
    return kOSINoErr;
}

OSIErr TinKF::WriteCageChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kTinKFChunkCage)) return kOSINoErr;
    int32_t payload = 0;
    // The header needs the payload size, so the cage is asked for it first, with the same
    // selection as the real write. 0xFFFF keeps the positions bit and drops the corners bit
    // 0x10000, so six vertices make 84 bytes.
    if (OSIErr err = cage->Write(nullptr, &payload, 0xFFFF)) return err;
    if (!ChunkSizeOrWrite(outSize, payload)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kTinKFChunkCage, payload)) return err;
    return cage->Write(f, nullptr, 0xFFFF);
}

OSIErr TinKF::Read(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kTinKFChunkMatrix:
            // A longer chunk passes, but only the matrix is read from it.
            if (n < 64) return kChunkErrDamaged;
            for (float& e : matrix.m) {
                if (OSIErr err = f->ReadLong(&e)) return err;
            }
            return kOSINoErr;
        case kTinKFChunkCage:
            return cage->Read(f, n);
        default:
            return ReadBaseChunk(f, tag, n, known);
        }
    });
}

// The 'TIN ' record: the cage topology chunk around the chunks every object shares. The cage
// positions travel in the keyframes.
#include "geometry/tin/Tin.h"
#include "geometry/tin/TinKF.h"
#include "scene/object/ChunkIO.h"

OSIErr Tin::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteRecord<Tin>(this, f, outSize, mask,
                            {&Object::WriteIdChunk, &Object::WriteFlagsChunk,
                             &Object::WriteNameChunk, &Tin::WriteCageChunk,
                             &Object::WriteKeyFrameChunks, &Object::WriteColourChunk,
                             &Object::WriteShaderChunk, &Object::WriteChildChunks});
}

OSIErr Tin::WriteCageChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kTinChunkCage)) return kOSINoErr;
    int32_t payload = 0;
    if (OSIErr err = cage->Write(nullptr, &payload, 0xFFFF0000u)) return err;
    if (!ChunkSizeOrWrite(outSize, payload)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kTinChunkCage, payload)) return err;
    return cage->Write(f, nullptr, 0xFFFF0000u);
}

OSIErr Tin::Read(OSIFile* f, int32_t bodySize) {
    const OSIErr err = ReadBody(f, bodySize, [&](uint32_t tag, int32_t size, bool* known) {
        *known = tag == kTinChunkCage;
        return *known ? cage->Read(f, size) : kOSINoErr;
    });
    if (err) return err;
    // Keys are matched to the cage by list position: a key of another length is damaged.
    const int32_t nv = cage->CountVertices();
    for (const ObjectKF* k = keyFrames_; k; k = k->next) {
        if (static_cast<const TinKF*>(k)->cage->CountVertices() != nv) return kChunkErrDamaged;
    }
    return kOSINoErr;
}

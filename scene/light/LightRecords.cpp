// The light's object record: only the chunks every object shares. The settings travel in the
// keys and reach the light at its next evaluation.
#include "scene/light/Light.h"

OSIErr Light::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteRecord<Light>(this, f, outSize, mask,
                              {&Object::WriteIdChunk, &Object::WriteFlagsChunk,
                               &Object::WriteNameChunk, &Object::WriteKeyFrameChunks,
                               &Object::WriteChildChunks});
}

OSIErr Light::Read(OSIFile* f, int32_t bodySize) {
    // The chunks a light writes; colour and material chunks are foreign here and skipped.
    return ReadChunkList(f, bodySize, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kChunkId:
            return ReadIdChunk(f, n);
        case kChunkFlags:
            return ReadFlagsChunk(f, n);
        case kChunkName:
            return ReadNameChunk(f, n);
        case kChunkKeyFrame:
            return ReadKeyFrameChunk(f, n);
        case kChunkChild:
            return ReadChildChunk(f, n);
        default:
            *known = false;
            return kOSINoErr;
        }
    });
}

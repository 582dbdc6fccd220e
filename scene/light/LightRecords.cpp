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
    const auto none = [](uint32_t, int32_t, bool*) { return kOSINoErr; };
    return ReadBody(f, bodySize, none, kBaseChunksNoMaterial);
}

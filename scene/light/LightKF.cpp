// The light keyframe record: id, time, the placement chunk (position and target) and the
// settings chunk, each setting in a sub-chunk of its own.
#include "scene/light/LightKF.h"

#include "platform/types/OSICreate.h"
#include "scene/object/ChunkIO.h"

namespace {
// Six 4-byte floats, three of position and three of target: 6 * 4 = 24 bytes, the same six that
// WritePlacementChunk sends.
constexpr int32_t kPlacementPayload = 24;
// Five sub-chunks, each with a header: the colour's three floats take 12 bytes and the four single
// floats 4 * 4, so 28 bytes of data plus five headers. The size goes into the chunk header before
// the sub-chunks are written, so a setting added to WriteSettingsChunk must be counted here too.
constexpr int32_t kSettingsPayload = 5 * kChunkHeaderSize + 12 + 4 * 4;

} // namespace

LightKF* LightKF::Create() {
    return OSICreate<LightKF>();
}

OSIErr LightKF::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteBody<LightKF>(this, f, outSize, mask,
                              {&LightKF::WriteIdChunk, &LightKF::WriteTimeChunk,
                               &LightKF::WritePlacementChunk, &LightKF::WriteSettingsChunk});
}

OSIErr LightKF::WritePlacementChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    // Cleared before the mask is tested, so a chunk the mask leaves out counts as 0 instead of
    // whatever the caller's variable held.
    if (outSize) *outSize = 0;
    // A false result from ChunkSizeOrWrite ends the call with success and nothing written here.
    if (!(mask & kLightKFChunkPlacement) || !ChunkSizeOrWrite(outSize, kPlacementPayload))
        return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kLightKFChunkPlacement, kPlacementPayload)) return err;
    // ReadPlacementChunk unpacks the same order, position first, so the two must change together.
    const float points[6] = {position.x, position.y, position.z, target.x, target.y, target.z};
    return f->WriteLongs(points, 6);
}

OSIErr LightKF::WriteSettingsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kLightKFChunkSettings) || !ChunkSizeOrWrite(outSize, kSettingsPayload))
        return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kLightKFChunkSettings, kSettingsPayload)) return err;
    const float rgb[3] = {colour.r, colour.g, colour.b};
    if (OSIErr err = WriteFloatChunk(f, kLightKFColour, rgb, 3)) return err;
    if (OSIErr err = WriteFloatChunk(f, kLightKFIntensity, &intensity, 1)) return err;
    if (OSIErr err = WriteFloatChunk(f, kLightKFOuterCone, &outerConeAngle, 1)) return err;
    if (OSIErr err = WriteFloatChunk(f, kLightKFInnerCone, &innerConeAngle, 1)) return err;
    return WriteFloatChunk(f, kLightKFSoftShadow, &softShadowRadius, 1);
}

// Chunks are dispatched by tag, so their order in the record does not matter. A part without a
// chunk keeps the value the key already had, and an unrecognised tag is handed back as not known
// without an error.
OSIErr LightKF::Read(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kKFChunkId:
            return ReadIdChunk(f, n);
        case kKFChunkTime:
            return ReadTimeChunk(f, n);
        case kLightKFChunkPlacement:
            return ReadPlacementChunk(f, n);
        case kLightKFChunkSettings:
            return ReadSettingsChunk(f, n);
        default:
            *known = false; // glow and smoothing are no part of a light key
            return kOSINoErr;
        }
    });
}

// The points are read into a local array first, so a failed read leaves both position and target
// as they were.
OSIErr LightKF::ReadPlacementChunk(OSIFile* f, int32_t size) {
    float points[6];
    if (OSIErr err = ReadFloatChunk(f, size, points, 6)) return err;
    position = {points[0], points[1], points[2]};
    target = {points[3], points[4], points[5]};
    return kOSINoErr;
}

// The settings chunk is itself a chunk list: size covers all of it, n one sub-chunk. An error part
// way through keeps the settings already read.
OSIErr LightKF::ReadSettingsChunk(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kLightKFColour: {
            float rgb[3];
            // The colour goes through a local array and changes only after a full read; the single
            // floats below are read straight into their fields.
            if (OSIErr err = ReadFloatChunk(f, n, rgb, 3)) return err;
            colour = {rgb[0], rgb[1], rgb[2]};
            return kOSINoErr;
        }
        case kLightKFIntensity:
            return ReadFloatChunk(f, n, &intensity, 1);
        case kLightKFOuterCone:
            return ReadFloatChunk(f, n, &outerConeAngle, 1);
        case kLightKFInnerCone:
            return ReadFloatChunk(f, n, &innerConeAngle, 1);
        case kLightKFSoftShadow:
            return ReadFloatChunk(f, n, &softShadowRadius, 1);
        default:
            *known = false;
            return kOSINoErr;
        }
    });
}

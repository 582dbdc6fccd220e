// The World's keyframe: its record and the tagged values of the animated settings.
#include "scene/world/WorldKF.h"

#include <cstddef>

#include "scene/object/ChunkIO.h"

namespace {
// A single table ties each sub-tag to a place in WorldSettings, and both the writer and the reader
// of the settings chunk run from it. WorldKF wraps these two functions with the identity and time
// chunks to form a keyframe record. Adding a setting means adding a table row and raising the
// fixed payload size, which the writer puts in the header without computing it: the 24 floats take
// 96 of its 192 bytes, and the 12 sub-chunk headers share the rest.
struct WorldSlot {
    uint32_t subTag;
    size_t offset;
    int32_t count;
};

// Taking the offset from the member name keeps the rows right if WorldSettings is reordered; the
// tags are what files depend on.
#define WORLD_SLOT(tag, member, n)                                                                 \
    { tag, offsetof(WorldSettings, member), n }

// In writing order.
const WorldSlot kSlots[] = {
    WORLD_SLOT(0x00010000, solidColour, 3),      WORLD_SLOT(0x00010001, skyColour, 3),
    WORLD_SLOT(0x00010002, groundColour, 3),     WORLD_SLOT(0x00020000, cloudColour, 3),
    WORLD_SLOT(0x00020001, cloudShadeColour, 3), WORLD_SLOT(0x00020002, cloudScale, 1),
    WORLD_SLOT(0x00020005, cloudCover, 1),       WORLD_SLOT(0x00020003, cloudOffsetX, 1),
    WORLD_SLOT(0x00020004, cloudOffsetZ, 1),     WORLD_SLOT(0x00030000, hazeColour, 3),
    WORLD_SLOT(0x00030001, hazeAmount, 1),       WORLD_SLOT(0x00030002, hazeFalloff, 1),
};

#undef WORLD_SLOT

// The offset is in bytes, hence the step through char*. A slot of count 3 covers three consecutive
// floats from here.
float* Field(WorldSettings* s, const WorldSlot& slot) {
    return reinterpret_cast<float*>(reinterpret_cast<char*>(s) + slot.offset);
}
} // namespace

[[nodiscard]] OSIErr WriteWorldSettingsChunk(OSIFile* f, const WorldSettings& s) {
    if (OSIErr err = WriteChunkHeader(f, kWorldKFChunkSettings, kWorldKFSettingsPayload))
        return err;
    // Field needs a mutable WorldSettings, so the writer works on a copy and the caller's stays
    // const.
    WorldSettings copy = s;
    for (const WorldSlot& slot : kSlots) {
        if (OSIErr err = WriteChunkHeader(f, slot.subTag, 4 * slot.count)) return err;
        if (OSIErr err = f->WriteLongs(Field(&copy, slot), slot.count)) return err;
    }
    return kOSINoErr;
}

[[nodiscard]] OSIErr ReadWorldSettingsChunk(OSIFile* f, int32_t size, WorldSettings* s) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        for (const WorldSlot& slot : kSlots) {
            if (slot.subTag != tag) continue;
            *known = true;
            // A longer payload is accepted and only the first count values are read. Settings
            // whose tag is absent keep the value already in *s.
            if (n < 4 * slot.count) return kChunkErrDamaged;
            return f->ReadLongs(Field(s, slot), slot.count);
        }
        return kOSINoErr;
    });
}

OSIErr WorldKF::WriteSettingsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    // A masked-out chunk reports 0 bytes.
    if (outSize) *outSize = 0;
    if (!(mask & kWorldKFChunkSettings) || !ChunkSizeOrWrite(outSize, kWorldKFSettingsPayload))
        return kOSINoErr;
    return WriteWorldSettingsChunk(f, settings);
}

OSIErr WorldKF::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteBody<WorldKF>(
        this, f, outSize, mask,
        {&WorldKF::WriteIdChunk, &WorldKF::WriteTimeChunk, &WorldKF::WriteSettingsChunk});
}

OSIErr WorldKF::Read(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        // The settings tag is taken here first; other tags go to the base reader, which also
        // decides whether they are known.
        if (tag == kWorldKFChunkSettings) {
            *known = true;
            return ReadWorldSettingsChunk(f, n, &settings);
        }
        return ReadBaseChunk(f, tag, n, known);
    });
}

// ObjectKF: the keyframe base class (a snapshot of an object's animated state at one time), its
// list operations and chunks; KeyFrameWeights: four keys and their weights for a time.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "platform/io/OSIFile.h"
#include "scene/object/ChunkIO.h"
#include "platform/types/OSITypes.h"

// Tags of the chunks inside a keyframe body (their own tag space).
constexpr uint32_t kKFChunkId = 0x1;
constexpr uint32_t kKFChunkTime = 0x2;
constexpr uint32_t kKFChunkGlow = 0x20000;
constexpr uint32_t kKFChunkSmoothing = 0x40000;

class ObjectKF {
public:
    ObjectKF(); // takes its id from the counter shared with objects
    virtual ~ObjectKF() = default;
    ObjectKF(const ObjectKF&) = delete;
    ObjectKF& operator=(const ObjectKF&) = delete;

    // Writes the keyframe as one 0x1000 chunk of its object's record (header included); with an
    // out size, stores that size and writes nothing. The base has nothing to write.
    [[nodiscard]] virtual OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask);
    // Reads a keyframe body of `size` bytes. The base reads nothing.
    [[nodiscard]] virtual OSIErr Read(OSIFile* f, int32_t size);

    // Bubble sort by ascending time; equal times keep their order. Returns the new head.
    static ObjectKF* SortByTime(ObjectKF* head);
    static void DeleteList(ObjectKF** head);

    // Chunk writers follow the mask rule (tag = mask bit); readers take the payload size.
    [[nodiscard]] OSIErr WriteIdChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteTimeChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteGlowChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteSmoothingChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr ReadIdChunk(OSIFile* f, int32_t size); // sets the loaded id, not the id
    [[nodiscard]] OSIErr ReadTimeChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr ReadGlowChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr ReadSmoothingChunk(OSIFile* f, int32_t size);

    float time = 0.0f;
    int32_t id;
    int32_t loadedId = 0;
    float glowColour[3] = {1.0f, 1.0f, 1.0f};
    float glowIntensity = 0.0f;
    float smoothingCos = 0.0f;
    ObjectKF* next = nullptr;

protected:
    // The keyframe record protocol: a size pass over the writers, then, when writing, the 0x1000
    // chunk header and the writers again in the same order, stopping at the first error.
    template <class K>
    [[nodiscard]] OSIErr
    WriteBody(K* self, OSIFile* f, int32_t* outSize, uint32_t mask,
              std::initializer_list<OSIErr (K::*)(OSIFile*, int32_t*, uint32_t)> writers);
    // Reads the base chunks (id, time, glow, smoothing); `known` tells whether the tag was one.
    [[nodiscard]] OSIErr ReadBaseChunk(OSIFile* f, uint32_t tag, int32_t size, bool* known);
};

// The keys around a time and their Catmull-Rom weights (before, current, next, after).
struct KeyFrameWeights {
    ObjectKF* before = nullptr;
    ObjectKF* current = nullptr; // null when the object has no keyframes
    ObjectKF* next = nullptr;
    ObjectKF* after = nullptr;
    float w0 = 0.0f, w1 = 0.0f, w2 = 0.0f, w3 = 0.0f;
    float s = 0.0f;
};

[[nodiscard]] OSIErr WriteKeyFrameChunkHeader(OSIFile* f, int32_t bodySize);

template <class K>
OSIErr
ObjectKF::WriteBody(K* self, OSIFile* f, int32_t* outSize, uint32_t mask,
                    std::initializer_list<OSIErr (K::*)(OSIFile*, int32_t*, uint32_t)> writers) {
    int32_t body = 0;
    for (auto w : writers) {
        int32_t part = 0;
        if (OSIErr err = (self->*w)(f, &part, mask)) return err;
        if (OSIErr err = AddChunkBytes(&body, part)) return err;
    }
    if (outSize) {
        *outSize = body;
        return AddChunkBytes(outSize, 8);
    }
    if (OSIErr err = WriteKeyFrameChunkHeader(f, body)) return err;
    for (auto w : writers) {
        if (OSIErr err = (self->*w)(f, nullptr, mask)) return err;
    }
    return kOSINoErr;
}

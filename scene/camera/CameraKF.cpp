// The camera keyframe record: id, time, the transform chunk (eye, target, bank) and the
// projection chunk (orthographic scale, field of view), each value in a sub-chunk of its own.
#include "scene/camera/CameraKF.h"

#include <new>

#include "platform/types/OSICreate.h"
#include "scene/object/ChunkIO.h"

namespace {
// Eye, target and bank each have a header, followed by 12, 12 and 4 bytes of floats, 28 in all.
// This goes into the chunk header before the data, so it must change together with the writes in
// WriteTransformChunk.
constexpr int32_t kTransformPayload = 3 * kChunkHeaderSize + 12 + 12 + 4;
// Two headers and one 4-byte float each, matching the two writes in WriteProjectionChunk.
constexpr int32_t kProjectionPayload = 2 * kChunkHeaderSize + 4 + 4;
} // namespace

CameraKF* CameraKF::Create() {
    return OSICreate<CameraKF>();
}

OSIErr CameraKF::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    // Read picks its reader by tag, so it does not depend on this order.
    return WriteBody<CameraKF>(this, f, outSize, mask,
                               {&CameraKF::WriteIdChunk, &CameraKF::WriteTimeChunk,
                                &CameraKF::WriteTransformChunk, &CameraKF::WriteProjectionChunk});
}

OSIErr CameraKF::WriteTransformChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    // Cleared first, so that a chunk the mask leaves out reports size 0.
    if (outSize) *outSize = 0;
    // The mask bits are the chunk tags themselves: 0xC selects both transform and projection, 0x8
    // the transform alone. A false result from ChunkSizeOrWrite also ends the call before anything
    // is written.
    if (!(mask & kCameraKFChunkTransform) || !ChunkSizeOrWrite(outSize, kTransformPayload))
        return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kCameraKFChunkTransform, kTransformPayload)) return err;
    // Passing the address of x with a count of 3 relies on x, y and z lying next to each other in
    // that order.
    if (OSIErr err = WriteFloatChunk(f, kCameraKFEye, &eye.x, 3)) return err;
    if (OSIErr err = WriteFloatChunk(f, kCameraKFTarget, &target.x, 3)) return err;
    return WriteFloatChunk(f, kCameraKFBank, &bank, 1);
}

OSIErr CameraKF::WriteProjectionChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kCameraKFChunkProjection) || !ChunkSizeOrWrite(outSize, kProjectionPayload))
        return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kCameraKFChunkProjection, kProjectionPayload)) return err;
    if (OSIErr err = WriteFloatChunk(f, kCameraKFOrthoScale, &orthoScale, 1)) return err;
    return WriteFloatChunk(f, kCameraKFFieldOfView, &fieldOfView, 1);
}

OSIErr CameraKF::Read(OSIFile* f, int32_t size) {
    // A chunk absent from the record leaves the key's present values alone.
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        switch (tag) {
        case kCameraKFChunkTransform:
            *known = true;
            return ReadTransformChunk(f, n);
        case kCameraKFChunkProjection:
            *known = true;
            return ReadProjectionChunk(f, n);
        // This override does not call the base class's Read, so the inherited id and time chunks
        // need cases here.
        case kKFChunkId:
            *known = true;
            return ReadIdChunk(f, n);
        case kKFChunkTime:
            *known = true;
            return ReadTimeChunk(f, n);
        default:
            return kOSINoErr; // glow and smoothing are no part of a camera key
        }
    });
}

OSIErr CameraKF::ReadTransformChunk(OSIFile* f, int32_t size) {
    // The chunk body is itself a chunk list, and size is what Read received for the enclosing
    // chunk. Each tag counts as known unless the default case takes that back.
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kCameraKFEye:
            return ReadFloatChunk(f, n, &eye.x, 3);
        case kCameraKFTarget:
            return ReadFloatChunk(f, n, &target.x, 3);
        case kCameraKFBank:
            return ReadFloatChunk(f, n, &bank, 1);
        default:
            *known = false;
            return kOSINoErr;
        }
    });
}

OSIErr CameraKF::ReadProjectionChunk(OSIFile* f, int32_t size) {
    // Scale and field of view are read independently, so a record with only one of them leaves the
    // other as it was.
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kCameraKFOrthoScale:
            return ReadFloatChunk(f, n, &orthoScale, 1);
        case kCameraKFFieldOfView:
            return ReadFloatChunk(f, n, &fieldOfView, 1);
        default:
            *known = false;
            return kOSINoErr;
        }
    });
}

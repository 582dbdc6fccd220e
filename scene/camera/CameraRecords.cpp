// The camera's object record: the camera chunk (projection kind and work plane), then the
// chunks every object shares. The placement travels in the keys only.
#include "scene/camera/Camera.h"

namespace {
constexpr int32_t kWorkPlaneFloats = 6;
// Bytes after the camera chunk's own header: two inner headers, one 4-byte word and six 4-byte
// floats, so 28 bytes beyond the headers. It must change together with what WriteCameraChunk
// writes.
constexpr int32_t kCameraPayload = 2 * kChunkHeaderSize + 4 + 4 * kWorkPlaneFloats;
} // namespace

OSIErr Camera::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteRecord<Camera>(this, f, outSize, mask,
                               {&Camera::WriteCameraChunk, &Object::WriteIdChunk,
                                &Object::WriteFlagsChunk, &Object::WriteNameChunk,
                                &Object::WriteKeyFrameChunks, &Object::WriteChildChunks});
}

// The size is zeroed first, so a mask without the camera bit reports 0. When ChunkSizeOrWrite
// answers false, the method ends before it touches the file.
OSIErr Camera::WriteCameraChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kChunkCamera) || !ChunkSizeOrWrite(outSize, kCameraPayload)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kChunkCamera, kCameraPayload)) return err;
    if (OSIErr err = WriteChunkHeader(f, kCameraChunkPerspective, 4)) return err;
    if (OSIErr err = f->WriteLong(perspective)) return err;
    if (OSIErr err = WriteChunkHeader(f, kCameraChunkWorkPlane, 4 * kWorkPlaneFloats)) return err;
    // Point first, then normal; ReadCameraChunk takes the six floats apart in this same order.
    const float plane[kWorkPlaneFloats] = {workPlanePoint.x,  workPlanePoint.y,  workPlanePoint.z,
                                           workPlaneNormal.x, workPlaneNormal.y, workPlaneNormal.z};
    return f->WriteLongs(plane, kWorkPlaneFloats);
}

OSIErr Camera::Read(OSIFile* f, int32_t bodySize) {
    // Only the chunks a camera writes are read; a colour or material chunk is skipped like any
    // other foreign chunk.
    const auto camera = [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = tag == kChunkCamera;
        return *known ? ReadCameraChunk(f, n) : kOSINoErr;
    };
    return ReadBody(f, bodySize, camera, kBaseChunksNoMaterial);
}

OSIErr Camera::ReadCameraChunk(OSIFile* f, int32_t size) {
    // The lambda handles one inner chunk per call, so the two may come in either order, and one
    // that is absent leaves its field as it was.
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        if (tag == kCameraChunkPerspective) {
            *known = true;
            // A shorter chunk is refused before the read; a longer one passes and only its first
            // word is used.
            if (n < 4) return kChunkErrDamaged;
            return f->ReadLong(&perspective);
        }
        if (tag == kCameraChunkWorkPlane) {
            *known = true;
            if (n < 4 * kWorkPlaneFloats) return kChunkErrDamaged;
            float plane[kWorkPlaneFloats];
            // Read into a local array, so a failed read leaves the old work plane whole.
            if (OSIErr err = f->ReadLongs(plane, kWorkPlaneFloats)) return err;
            workPlanePoint = {plane[0], plane[1], plane[2]};
            workPlaneNormal = {plane[3], plane[4], plane[5]};
        }
        // A tag matching neither inner chunk gets here with *known untouched and is no error.
        return kOSINoErr;
    });
}

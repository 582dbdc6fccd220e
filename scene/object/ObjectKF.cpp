// The keyframe base class: ids, list sort and delete, and the chunks every keyframe shares.
#include "scene/object/ObjectKF.h"

#include "scene/object/ChunkIO.h"
#include "scene/object/Object.h"

// Gives keyframes their ids, sorts and frees their linked lists, and reads and writes the four
// chunks that keyframes share. The chunk writers fit the two passes of WriteBody: a call with an
// out size reports the bytes, a later one with null writes the header and payload. For loading,
// ReadBaseChunk picks the reader by tag and leaves other tags to its caller.
ObjectKF::ObjectKF() : id(Object::TakeNextId()) {}

OSIErr ObjectKF::Write(OSIFile*, int32_t* outSize, uint32_t) {
    if (outSize) *outSize = 0;
    return kOSINoErr;
}

OSIErr ObjectKF::Read(OSIFile*, int32_t) {
    return kOSINoErr;
}

ObjectKF* ObjectKF::SortByTime(ObjectKF* head) {
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (ObjectKF** link = &head; *link && (*link)->next; link = &(*link)->next) {
            ObjectKF* a = *link;
            ObjectKF* b = a->next;
            // The comparison is strict because swapping equal times would set exchanged on every
            // pass and never end. Times 3, 1, 2 become 1, 2, 3 in the first pass, and a second
            // pass without swaps ends the loop.
            if (b->time < a->time) {
                a->next = b->next;
                b->next = a;
                *link = b;
                exchanged = true;
            }
        }
    }
    return head;
}

void ObjectKF::DeleteList(ObjectKF** head) {
    ObjectKF* k = *head;
    while (k) {
        // Read before the delete, since k can't be used afterwards.
        ObjectKF* next = k->next;
        delete k;
        k = next;
    }
    *head = nullptr;
}

[[nodiscard]] OSIErr WriteKeyFrameChunkHeader(OSIFile* f, int32_t bodySize) {
    return WriteChunkHeader(f, kChunkKeyFrame, bodySize);
}

OSIErr ObjectKF::WriteIdChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    // Zeroed first, so a chunk left out by the mask adds nothing to WriteBody's total.
    if (outSize) *outSize = 0;
    if (!(mask & kKFChunkId) || !ChunkSizeOrWrite(outSize, 4)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kKFChunkId, 4)) return err;
    return f->WriteLong(id);
}

OSIErr ObjectKF::WriteTimeChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kKFChunkTime) || !ChunkSizeOrWrite(outSize, 4)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kKFChunkTime, 4)) return err;
    return f->WriteFloat(time);
}

OSIErr ObjectKF::WriteGlowChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    // Three colour floats and the intensity at 4 bytes each make 16; ReadGlowChunk takes them in
    // the same order.
    if (!(mask & kKFChunkGlow) || !ChunkSizeOrWrite(outSize, 16)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kKFChunkGlow, 16)) return err;
    for (float c : glowColour) {
        if (OSIErr err = f->WriteFloat(c)) return err;
    }
    return f->WriteFloat(glowIntensity);
}

OSIErr ObjectKF::WriteSmoothingChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kKFChunkSmoothing) || !ChunkSizeOrWrite(outSize, 4)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kKFChunkSmoothing, 4)) return err;
    return f->WriteFloat(smoothingCos);
}

OSIErr ObjectKF::ReadIdChunk(OSIFile* f, int32_t size) {
    // A longer payload passes, but only its first 4 bytes are read here.
    if (size < 4) return kChunkErrDamaged;
    return f->ReadLong(&loadedId);
}

OSIErr ObjectKF::ReadTimeChunk(OSIFile* f, int32_t size) {
    if (size < 4) return kChunkErrDamaged;
    return f->ReadLong(&time);
}

OSIErr ObjectKF::ReadGlowChunk(OSIFile* f, int32_t size) {
    if (size < 16) return kChunkErrDamaged;
    for (float& c : glowColour) {
        if (OSIErr err = f->ReadLong(&c)) return err;
    }
    return f->ReadLong(&glowIntensity);
}

OSIErr ObjectKF::ReadSmoothingChunk(OSIFile* f, int32_t size) {
    if (size < 4) return kChunkErrDamaged;
    return f->ReadLong(&smoothingCos);
}

OSIErr ObjectKF::ReadBaseChunk(OSIFile* f, uint32_t tag, int32_t size, bool* known) {
    *known = true;
    switch (tag) {
    case kKFChunkId:
        return ReadIdChunk(f, size);
    case kKFChunkTime:
        return ReadTimeChunk(f, size);
    case kKFChunkGlow:
        return ReadGlowChunk(f, size);
    case kKFChunkSmoothing:
        return ReadSmoothingChunk(f, size);
    default:
        *known = false;
        // An unknown tag is no error: nothing has been read, so the caller can still handle the
        // payload.
        return kOSINoErr;
    }
}

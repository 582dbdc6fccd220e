// BioSphere keyframes: creation and the keyframe chunk with its matrix and element sub-chunks.
#include "geometry/blob/BioSphereKF.h"

#include "platform/types/OSICreate.h"
#include "scene/object/ChunkIO.h"

// Saves and restores one blob key as a list of tagged chunks. Write hands the chunk writers to
// WriteBody; each returns its size through outSize and leaves early when its mask bit is clear or
// ChunkSizeOrWrite says there is nothing to write. Read dispatches on the same tags and passes
// those it does not handle to ReadBaseChunk. The elements form a nested chunk list, read back in
// the order they were written.
BioSphereKF* BioSphereKF::Create() {
    return OSICreate<BioSphereKF>();
}

BioSphereKF::BioSphereKF() {
    matrix.SetIdentity();
}

BioSphereKF::~BioSphereKF() {
    OvalElement::DeleteList(&elements);
}

OSIErr BioSphereKF::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteBody<BioSphereKF>(this, f, outSize, mask,
                                  {&BioSphereKF::WriteIdChunk, &BioSphereKF::WriteTimeChunk,
                                   &BioSphereKF::WriteMatrixChunk, &BioSphereKF::WriteGlowChunk,
                                   &BioSphereKF::WriteSmoothingChunk,
                                   &BioSphereKF::WriteElementsChunk});
}

OSIErr BioSphereKF::WriteMatrixChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    // The payload is 16 floats of 4 bytes, 64 in all; Read refuses a shorter chunk.
    if (!(mask & kBioSphereKFChunkMatrix) || !ChunkSizeOrWrite(outSize, 64)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kBioSphereKFChunkMatrix, 64)) return err;
    for (float e : matrix.m) {
        if (OSIErr err = f->WriteFloat(e)) return err;
    }
    return kOSINoErr;
}

OSIErr BioSphereKF::WriteElementsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kBioSphereKFChunkElements)) return kOSINoErr;
    // The header comes before the records and carries their total size, so a first pass adds up
    // the sizes without a file and the loop below writes the data.
    int32_t payload = 0;
    for (const OvalElement* e = elements; e; e = e->next) {
        int32_t one = 0;
        if (OSIErr err = e->Write(nullptr, &one)) return err;
        payload += one;
    }
    if (!ChunkSizeOrWrite(outSize, payload)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kBioSphereKFChunkElements, payload)) return err;
    for (const OvalElement* e = elements; e; e = e->next) {
        if (OSIErr err = e->Write(f, nullptr)) return err;
    }
    return kOSINoErr;
}

OSIErr BioSphereKF::Read(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kBioSphereKFChunkMatrix:
            if (n < 64) return kChunkErrDamaged;
            for (float& e : matrix.m) {
                if (OSIErr err = f->ReadLong(&e)) return err;
            }
            return kOSINoErr;
        case kBioSphereKFChunkElements:
            return ReadElementsChunk(f, n);
        default:
            return ReadBaseChunk(f, tag, n, known);
        }
    });
}

OSIErr BioSphereKF::ReadElementsChunk(OSIFile* f, int32_t size) {
    // Emptying the list first means a second elements chunk in the same key replaces the first
    // instead of adding to it.
    OvalElement::DeleteList(&elements);
    OvalElement** tail = &elements;
    // Each record is a chunk of its own: the type code as its tag.
    return ReadChunkList(f, size, [&](uint32_t type, int32_t n, bool* known) -> OSIErr {
        *known = type == kOvalElementType;
        if (!*known) return kOSINoErr;
        OvalElement* e = OvalElement::Create(type);
        if (!e) return kOSIErrMemory;
        *tail = e;
        // The element is linked before it is read, so if Read fails it already belongs to the key
        // and goes with its list.
        tail = &e->next;
        return e->Read(f, n);
    });
}

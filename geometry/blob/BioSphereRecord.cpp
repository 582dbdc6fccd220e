// The 'BSPH' record: the lattice size around the chunks every object shares. The elements and
// the matrix travel in the keyframes; a record must bring keys that agree on their element
// count, and the object then holds that many default elements until it is evaluated.
#include "geometry/blob/BioSphere.h"
#include "geometry/blob/BioSphereKF.h"
#include "scene/object/ChunkIO.h"

namespace {
int64_t gMaxValues = kFieldGridMaxValues;
} // namespace

bool BioSphere::GridSizeUsable(const int32_t n[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        if (n[axis] < kBioSphereMinGridSize || n[axis] > kBioSphereMaxGridSize) return false;
    }
    return int64_t(n[0]) * n[1] * n[2] <= gMaxValues;
}

void BioSphere::SetRecordLimit(int64_t maxValues) {
    gMaxValues = maxValues;
}

OSIErr BioSphere::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteRecord<BioSphere>(this, f, outSize, mask,
                                  {&BioSphere::WriteGridSizeChunk, &Object::WriteIdChunk,
                                   &Object::WriteFlagsChunk, &Object::WriteNameChunk,
                                   &Object::WriteKeyFrameChunks, &Object::WriteColourChunk,
                                   &Object::WriteShaderChunk, &Object::WriteChildChunks});
}

OSIErr BioSphere::WriteGridSizeChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kBioSphereChunkGridSize) || !ChunkSizeOrWrite(outSize, 12)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kBioSphereChunkGridSize, 12)) return err;
    for (int32_t n : gridSize) {
        if (OSIErr err = f->WriteLong(n)) return err;
    }
    return kOSINoErr;
}

OSIErr BioSphere::ReadGridSizeChunk(OSIFile* f, int32_t size) {
    if (size < 12) return kChunkErrDamaged;
    int32_t n[3] = {0, 0, 0};
    for (int32_t& c : n) {
        if (OSIErr err = f->ReadLong(&c)) return err;
    }
    if (!GridSizeUsable(n)) return kChunkErrDamaged;
    for (int a = 0; a < 3; ++a)
        gridSize[a] = n[a];
    return kOSINoErr;
}

OSIErr BioSphere::Read(OSIFile* f, int32_t bodySize) {
    const OSIErr err = ReadBody(f, bodySize, [&](uint32_t tag, int32_t n, bool* known) {
        *known = tag == kBioSphereChunkGridSize;
        return *known ? ReadGridSizeChunk(f, n) : kOSINoErr;
    });
    if (err) return err;
    OvalElement::DeleteList(&elements);
    if (!keyFrames_) return kChunkErrDamaged;
    const int32_t count = static_cast<const BioSphereKF*>(keyFrames_)->CountElements();
    for (const ObjectKF* k = keyFrames_->next; k; k = k->next) {
        if (static_cast<const BioSphereKF*>(k)->CountElements() != count) return kChunkErrDamaged;
    }
    for (int32_t i = 0; i < count; ++i) {
        OvalElement* e = OvalElement::Create();
        if (!e) {
            OvalElement::DeleteList(&elements);
            return kOSIErrMemory;
        }
        e->next = elements;
        elements = e;
    }
    // An editing grid of another size is rebuilt at the next refill.
    return kOSINoErr;
}

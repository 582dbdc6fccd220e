// Mesh keyframes: creation and the keyframe chunk with its matrix, position, colour and u, v
// sub-chunks.
#include "geometry/mesh/MeshKF.h"

#include <cstring>
#include <new>

#include "platform/types/OSICreate.h"
#include "scene/object/ChunkIO.h"

MeshKF* MeshKF::Create(int32_t n) {
    return OSICreate<MeshKF>(n);
}

MeshKF::MeshKF(int32_t n) {
    matrix.SetIdentity();
    if (n >= 1) {
        records = MeshKeyRecordListAllocate(n);
        if (!records) throw std::bad_alloc();
        count_ = n;
    }
}

MeshKF::~MeshKF() {
    MeshKeyRecordListFree(&records);
}

OSIErr MeshKF::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteBody<MeshKF>(this, f, outSize, mask,
                             {&MeshKF::WriteIdChunk, &MeshKF::WriteTimeChunk,
                              &MeshKF::WriteMatrixChunk, &MeshKF::WriteGlowChunk,
                              &MeshKF::WriteSmoothingChunk, &MeshKF::WritePositionsChunk,
                              &MeshKF::WriteColoursChunk, &MeshKF::WriteUVChunk});
}

OSIErr MeshKF::WriteMatrixChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshKFChunkMatrix) || !ChunkSizeOrWrite(outSize, 64)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kMeshKFChunkMatrix, 64)) return err;
    for (float e : matrix.m) {
        if (OSIErr err = f->WriteFloat(e)) return err;
    }
    return kOSINoErr;
}

namespace {
// Walks a key's records field by field in file order: `fields` floats or words per record.
class RecordCursor {
public:
    RecordCursor(MeshKeyVertex* first, int fields) : r_(first), fields_(fields) {}
    // The field's slot, then on to the next; null past the end of a list shorter than its count.
    uint32_t* Next() {
        if (!r_) return nullptr;
        uint32_t* slot = Slot(r_, field_);
        if (++field_ == fields_) {
            field_ = 0;
            r_ = r_->next;
        }
        return slot;
    }

private:
    // Positions are x, y, z; u, v follow the colour; one field alone is the colour.
    uint32_t* Slot(MeshKeyVertex* r, int field) const {
        if (fields_ == 1) return &r->colour;
        float* const slots[5] = {&r->x, &r->y, &r->z, &r->u, &r->v};
        return reinterpret_cast<uint32_t*>(slots[(fields_ == 3 ? 0 : 3) + field]);
    }
    MeshKeyVertex* r_;
    int fields_;
    int field_ = 0;
};

[[nodiscard]] OSIErr WriteFields(OSIFile* f, MeshKeyVertex* records, int32_t count, int fields) {
    RecordCursor cursor(records, fields);
    return WriteWords(f, fields * count, [&] {
        uint32_t w = 0;
        if (const uint32_t* slot = cursor.Next()) std::memcpy(&w, slot, 4);
        return w;
    });
}

[[nodiscard]] OSIErr ReadFields(OSIFile* f, MeshKeyVertex* records, int32_t count, int fields) {
    RecordCursor cursor(records, fields);
    return ReadWords(f, fields * count, [&](uint32_t w) {
        if (uint32_t* slot = cursor.Next()) std::memcpy(slot, &w, 4);
    });
}
} // namespace

OSIErr MeshKF::WritePositionsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshKFChunkPositions) || !ChunkSizeOrWrite(outSize, 12 * count_))
        return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kMeshKFChunkPositions, 12 * count_)) return err;
    return WriteFields(f, records, count_, 3);
}

OSIErr MeshKF::WriteColoursChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshKFChunkColours) || !ChunkSizeOrWrite(outSize, 4 * count_)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kMeshKFChunkColours, 4 * count_)) return err;
    return WriteFields(f, records, count_, 1);
}

OSIErr MeshKF::WriteUVChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshKFChunkUV) || !ChunkSizeOrWrite(outSize, 8 * count_)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kMeshKFChunkUV, 8 * count_)) return err;
    return WriteFields(f, records, count_, 2);
}

OSIErr MeshKF::Read(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kMeshKFChunkMatrix:
            if (n < 64) return kChunkErrDamaged;
            for (float& e : matrix.m) {
                if (OSIErr err = f->ReadLong(&e)) return err;
            }
            return kOSINoErr;
        case kMeshKFChunkPositions:
            if (n != 12 * count_) return kChunkErrDamaged;
            return ReadFields(f, records, count_, 3);
        case kMeshKFChunkColours:
            if (n != 4 * count_) return kChunkErrDamaged;
            return ReadFields(f, records, count_, 1);
        case kMeshKFChunkUV:
            if (n != 8 * count_) return kChunkErrDamaged;
            return ReadFields(f, records, count_, 2);
        default:
            return ReadBaseChunk(f, tag, n, known);
        }
    });
}

// Mesh keyframes: creation and the keyframe chunk with its matrix, position, colour and u, v
// sub-chunks.
#include "geometry/mesh/MeshKF.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/types/OSICreate.h"
#include "scene/object/ChunkIO.h"

// Mesh::NewKeyFrame passes the mesh's vertex count as n and takes a null result as out of memory.
MeshKF* MeshKF::Create(int32_t n) {
    return OSICreate<MeshKF>(n);
}

// With n below 1 no records are allocated. When the allocation fails, the throw leaves before
// ~MeshKF could ever run, and records is still null then, so nothing is left behind. count_ is set
// only once the list exists; every chunk size below is computed from it.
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

// The matrix is 16 floats of 4 bytes, hence 64. With an outSize the call only reports the size;
// zeroing it first makes a chunk the mask leaves out count as nothing.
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
// Key fields go through the file in blocks of records: `fields` words per record (3 the
// position, 2 u and v, 1 the colour), big-endian, one file call per block.
constexpr int32_t kRecordBlock = 16384;

void GatherFields(const MeshKeyVertex* r, int fields, uint32_t* out) {
    if (fields == 3) {
        out[0] = FloatWord(r->x);
        out[1] = FloatWord(r->y);
        out[2] = FloatWord(r->z);
    } else if (fields == 2) {
        out[0] = FloatWord(r->u);
        out[1] = FloatWord(r->v);
    } else {
        out[0] = r->colour;
    }
}

void ScatterFields(const uint32_t* in, int fields, MeshKeyVertex* r) {
    if (fields == 3) {
        r->x = WordFloat(in[0]);
        r->y = WordFloat(in[1]);
        r->z = WordFloat(in[2]);
    } else if (fields == 2) {
        r->u = WordFloat(in[0]);
        r->v = WordFloat(in[1]);
    } else {
        r->colour = in[0];
    }
}

// Calls step(words, k) for each block of up to kRecordBlock records, in order; the block has
// room for their k * fields words (and no more than the records need).
template <class Step> [[nodiscard]] OSIErr InFieldBlocks(int32_t count, int fields, Step&& step) {
    // One buffer serves all the blocks, so a step must be done with its words before it returns.
    // For 40000 records the steps get 16384, 16384 and 7232; a count of 0 or less gives an empty
    // buffer and no step at all.
    std::vector<uint32_t> block;
    try {
        block.resize(size_t(std::clamp(count, 0, kRecordBlock)) * size_t(fields));
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    for (int32_t done = 0; done < count;) {
        const int32_t k = std::min(count - done, kRecordBlock);
        // The first failing step ends the walk, and blocks already handled stay written or read.
        if (OSIErr err = step(block.data(), k)) return err;
        done += k;
    }
    return kOSINoErr;
}

// The lambda holds r by reference, so each block goes on at the record where the last one stopped.
[[nodiscard]] OSIErr WriteFields(OSIFile* f, const MeshKeyVertex* r, int32_t count, int fields) {
    return InFieldBlocks(count, fields, [&](uint32_t* block, int32_t k) {
        uint32_t* out = block;
        // A list shorter than its count is written out with zeros.
        for (int32_t i = 0; i < k; ++i, out += fields) {
            if (r) {
                GatherFields(r, fields, out);
                r = r->next;
            } else {
                std::fill(out, out + fields, 0u);
            }
        }
        OSISwapLongs(block, k * fields);
        return f->Write(block, k * fields * 4);
    });
}

// The fields of every record, `fields` words each, big-endian, in one walk of the records for
// all three chunks (a list shorter than its count gives zeros).
void GatherAll(const MeshKeyVertex* r, int32_t count, std::vector<uint32_t>* out) {
    // Words per record in slot order: positions, colours, u and v. The slot numbers that the three
    // chunk writers pass to WriteFieldChunk must follow this order.
    constexpr int kFields[3] = {3, 1, 2};
    for (int c = 0; c < 3; ++c)
        out[c].resize(size_t(count) * size_t(kFields[c]));
    // Taken only after all three tables have their final size, since a later resize could move the
    // words these pointers refer to.
    uint32_t* at[3] = {out[0].data(), out[1].data(), out[2].data()};
    for (int32_t i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            if (r)
                GatherFields(r, kFields[c], at[c]);
            else
                std::fill(at[c], at[c] + kFields[c], 0u);
            at[c] += kFields[c];
        }
        if (r) {
            PrefetchAhead(r);
            r = r->next;
        }
    }
    for (int c = 0; c < 3; ++c)
        OSISwapLongs(out[c].data(), int32_t(out[c].size()));
}

// Each block is read in full even when the list has run out, so the file still moves past the
// whole chunk. An error midway leaves the earlier blocks' values in the records.
[[nodiscard]] OSIErr ReadFields(OSIFile* f, MeshKeyVertex* r, int32_t count, int fields) {
    return InFieldBlocks(count, fields, [&](uint32_t* block, int32_t k) {
        if (OSIErr err = f->Read(block, k * fields * 4)) return err;
        OSISwapLongs(block, k * fields);
        const uint32_t* in = block;
        for (int32_t i = 0; i < k && r; ++i, in += fields, r = r->next)
            ScatterFields(in, fields, r);
        return kOSINoErr;
    });
}
} // namespace

// Costs 24 bytes a record (6 words) while the tables are held. They are a snapshot: a record
// changed after this call is still written with its old values until the tables are dropped or
// prepared again.
void MeshKF::PrepareFieldWords() noexcept {
    try {
        GatherAll(records, count_, prepared_);
    } catch (const std::bad_alloc&) {
        // GatherAll sizes the tables before it fills them. If the second resize fails, the first
        // table already has its full length but holds only zeros, and WriteFieldChunk, which
        // checks nothing but the length, would write those as positions.
        DropFieldWords(); // the chunks are then made as they are written
    }
}

void MeshKF::DropFieldWords() noexcept {
    for (std::vector<uint32_t>& words : prepared_)
        words = {};
}

// The header announces 4 * fields * count_ bytes, 12000 for the positions of 1000 records, and
// both ways of writing the body must give exactly that many.
OSIErr MeshKF::WriteFieldChunk(OSIFile* f, uint32_t tag, int fields, int slot) {
    if (OSIErr err = WriteChunkHeader(f, tag, 4 * fields * count_)) return err;
    const std::vector<uint32_t>& words = prepared_[slot];
    // A dropped or never prepared table is empty and fails this test, unless count_ is 0, when
    // there is nothing to write either way.
    if (words.size() == size_t(fields) * size_t(count_))
        return f->Write(words.data(), 4 * fields * count_);
    return WriteFields(f, records, count_, fields);
}

OSIErr MeshKF::WritePositionsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshKFChunkPositions) || !ChunkSizeOrWrite(outSize, 12 * count_))
        return kOSINoErr;
    return WriteFieldChunk(f, kMeshKFChunkPositions, 3, 0);
}

OSIErr MeshKF::WriteColoursChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshKFChunkColours) || !ChunkSizeOrWrite(outSize, 4 * count_)) return kOSINoErr;
    return WriteFieldChunk(f, kMeshKFChunkColours, 1, 1);
}

OSIErr MeshKF::WriteUVChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshKFChunkUV) || !ChunkSizeOrWrite(outSize, 8 * count_)) return kOSINoErr;
    return WriteFieldChunk(f, kMeshKFChunkUV, 2, 2);
}

// The key must already have been made for the right number of vertices, as reading never resizes
// the records. Chunks that were read before an error keep their effect.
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
            // The size must match exactly, so a chunk made for another vertex count is refused
            // before any record changes. With 100 records only 1200 bytes will do.
            if (n != 12 * count_) return kChunkErrDamaged;
            return ReadFields(f, records, count_, 3);
        case kMeshKFChunkColours:
            if (n != 4 * count_) return kChunkErrDamaged;
            return ReadFields(f, records, count_, 1);
        case kMeshKFChunkUV:
            if (n != 8 * count_) return kChunkErrDamaged;
            return ReadFields(f, records, count_, 2);
        default:
            // Tags not handled here go to the base reader, which gets the known pointer too and so
            // can give its own answer on them.
            return ReadBaseChunk(f, tag, n, known);
        }
    });
}

// MeshKF: one keyframe of a Mesh: the local matrix and every vertex's position, colour word and
// u, v at one time, in vertex-list order.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSIMatrix.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/ObjectKF.h"

// Keyframe sub-chunk tags of a mesh key (each also its mask bit).
constexpr uint32_t kMeshKFChunkMatrix = 0x8;
constexpr uint32_t kMeshKFChunkPositions = 0x20;
constexpr uint32_t kMeshKFChunkColours = 0x40;
constexpr uint32_t kMeshKFChunkUV = 0x80;

class MeshKF : public ObjectKF {
public:
    // A key of n records (none for n < 1), or null when memory runs out.
    static MeshKF* Create(int32_t n);
    explicit MeshKF(int32_t n); // throws std::bad_alloc
    ~MeshKF() override;

    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    // The position, colour and u, v chunks must hold exactly one entry per record; anything
    // else is a damaged record (status 1).
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size) override;

    [[nodiscard]] OSIErr WriteMatrixChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WritePositionsChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteColoursChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteUVChunk(OSIFile* f, int32_t* outSize, uint32_t mask);

    int32_t RecordCount() const { return count_; }
    // Before a long write: the position, colour and u, v chunks serialised ahead (the work may
    // run on another thread while this key is otherwise left alone); the next write uses them.
    // Without memory for them nothing is kept and the chunks are made as they are written.
    void PrepareFieldWords() noexcept;
    void DropFieldWords() noexcept;

    OSIMatrix matrix;
    MeshKeyVertex* records = nullptr;

private:
    [[nodiscard]] OSIErr WriteFieldChunk(OSIFile* f, uint32_t tag, int fields, int slot);

    int32_t count_ = 0;
    std::vector<uint32_t> prepared_[3]; // positions, colours, u and v
};

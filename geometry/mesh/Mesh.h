// Mesh: the scene object of a plain triangle mesh ('MESH'): its placement, material and snap
// points over the Object's vertex and face lists, its record, its keyframes and the stock meshes.
#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types/OSIBulk.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIParallel.h"
#include "platform/types/OSIVector.h"
#include "plugins/sdk/PIMeshLimit.h"
#include "scene/object/Object.h"

// Mesh chunk tags (each also its mask bit).
constexpr uint32_t kMeshChunkCounts = 0x4;
constexpr uint32_t kMeshChunkFaces = 0x10;
constexpr uint32_t kMeshChunkMask = 0x100;
constexpr uint32_t kMeshChunkSnaps = 0x10000;

// Snap point flags.
constexpr int32_t kSnapActive = 0x1;
constexpr int32_t kSnapDisabled = int32_t(0x80000000u);

// Stock meshes: DATA 100 + n holds the positions, DATA 200 the face table they share.
constexpr int32_t kStockSphere = 0;
constexpr int32_t kStockCylinder = 1;
constexpr int32_t kStockBox = 2;
constexpr int32_t kStockCone = 5;
constexpr int32_t kStockVertices = 8194;
constexpr int32_t kStockFaces = 16384;
constexpr float kStockModelScale = 0.0078125f; // stock data is modelled at size 128
// The stock shapes' stored half extent (buildtools/meshgen): the sphere's radius, the
// cylinder's and the cone's radius and half height, the box's half side. A size s gives a
// shape of half extent s x kStockModelScale x kStockHalfExtent, half of s.
constexpr float kStockHalfExtent = 64.0f;

// The one limit on a mesh (MeshRecordBytes) stands in plugins/sdk/PIMeshLimit.h, where the
// importers' node arrays are checked against it too.
// The most bytes the rule lets a mesh's record take: kMeshRecordMaxBytes, unless a test has
// lowered it (a value of 0 or less puts it back).
int64_t MeshRecordLimit();
void SetMeshRecordLimitForTesting(int64_t bytes);
[[nodiscard]] inline bool MeshRecordFits(const MeshRecordCounts& c) {
    return MeshRecordBytes(c) <= MeshRecordLimit();
}
// A mesh of these counts as one is made: one key, nothing else. What is made is checked with
// its key (Mesh::NewKeyFrame); this spares the work of making what could never be keyed.
[[nodiscard]] inline bool MeshCountsFit(int64_t vertices, int64_t faces) {
    return MeshRecordFits({vertices, faces, 0, 1, 0});
}
// The fewest bytes each counted item takes in the rest of its record: a face its three corner
// indices, a vertex at least its mask byte, a key every vertex's position. A count above
// kMeshUnbackedCount that the record's remaining bytes cannot back is refused before anything
// is allocated; counts up to it are taken as they stand (a counts chunk may be the only chunk),
// which costs about what backed counts do per byte of the record.
constexpr int32_t kMeshFaceMinBytes = 12;
constexpr int32_t kMeshVertexMinBytes = 1;
constexpr int32_t kMeshKeyMinBytesPerVertex = 12;
constexpr int32_t kMeshUnbackedCount = 16;

class Mesh : public Object {
public:
    // A new mesh of n vertices and m faces at the end of the root list, or null when memory
    // runs out (nothing stays in the scene).
    static Mesh* Create(int32_t n, int32_t m);
    // A stock mesh (kStockSphere, ...) scaled per axis by size; null when its resources are
    // missing, short or damaged, or memory runs out.
    static Mesh* CreateFromDataResource(int32_t n, const OSIVector3& size);
    // Makes 'MESH' objects through the factory (done when this library is linked in).
    static void RegisterType();

    Mesh(int32_t n, int32_t m); // throws std::bad_alloc
    ~Mesh() override;

    void Update() override;
    void Transform(const OSIMatrix& matrix, int32_t mode) override;
    OSIMatrix GetLocalMatrix() override { return localMatrix; }
    Object* GetShader() override { return shader; }
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t bodySize) override;
    [[nodiscard]] OSIErr NewKeyFrame(ObjectKF** out) override;
    // A key chunk holds at least every vertex's position.
    int64_t KeyFrameMinBytes() override {
        return int64_t(kMeshKeyMinBytesPerVertex) * RecordVertices();
    }
    [[nodiscard]] OSIErr StoreInKeyFrame(ObjectKF* key, uint32_t mask) override;
    [[nodiscard]] OSIErr SetTime(float t, uint32_t mask) override;
    [[nodiscard]] OSIErr CopyFrom(Object* other) override;
    // Takes the other mesh's faces, vertices and key frames in place of its own (freed, with
    // the face tree and edge list built from them), leaving the other's lists empty. Nothing
    // is copied.
    void TakeGeometryFrom(Mesh* other);

    // What the limit counts of the record as it stands, with `newKeys` keys more. While a
    // record is read: the counts read so far, without the material (it may not have come yet,
    // and takes little; a reader may take more than a writer makes, never less).
    MeshRecordCounts RecordCountsWith(int64_t newKeys);

    // Chunk writers of the record (size pass with an out size, else writing).
    [[nodiscard]] OSIErr WriteCountsChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteFacesChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteMaskChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteSnapsChunk(OSIFile* f, int32_t* outSize, uint32_t mask);

    OSIMatrix localMatrix;
    ListNode* snapPoints = nullptr; // item = MeshVertex of this mesh, value = snap flags
    Object* shader = nullptr;       // owned; made when a material class is registered

private:
    // A record's big payloads, serialised in one walk of each list before it is written: the
    // counts, the corner indices (big-endian, when faces are written) and the mask weights
    // (when the mask is written). Walking numbers the vertices.
    struct RecordPayloads {
        int32_t vertices = 0, faces = 0;
        std::vector<uint32_t, OSIBulkAllocator<uint32_t>> corners; // three a face, all written
        std::vector<uint8_t> weights;
    };
    [[nodiscard]] OSIErr PreparePayloads(RecordPayloads* p, uint32_t mask);
    // The record's counts beside its vertices and faces (left 0 for the caller, who has them
    // or walks the lists anyway): the snap points, the keys and `newKeys` more, and the
    // material when asked.
    MeshRecordCounts CountsBesideLists(int64_t newKeys, bool withMaterial);
    // The payloads Write prepared, or ones prepared now into `local` (a chunk written alone).
    [[nodiscard]] OSIErr Payloads(uint32_t mask, RecordPayloads* local, const RecordPayloads** out);
    const RecordPayloads* payloads_ = nullptr;

    // The list lengths while a record is read, walked once per record instead of once per
    // chunk; -1 outside (the chunk functions then count for themselves).
    struct RecordCounts {
        int32_t vertices = -1, faces = -1;
    };
    int32_t RecordVertices() {
        return counts_.vertices >= 0 ? counts_.vertices : CountVertices(false);
    }
    int32_t RecordFaces() { return counts_.faces >= 0 ? counts_.faces : CountFaces(false); }
    RecordCounts counts_;
    // While a record is read: faces counted whose corners have not come yet, and whether the
    // counts chunk made the geometry.
    int32_t pendingFaces_ = 0;
    bool madeByCounts_ = false;
    // The record's vertices in list order, once a chunk has needed them.
    std::vector<MeshVertex*> readTable_;
    // The low-detail faces of new faces are clustered from the vertex table and the corner
    // numbers (many on a thread of their own while the rest of the record is read); nothing may
    // change either until FinishLowDetail has taken the list.
    std::unique_ptr<uint32_t[]> readCorners_;
    std::unique_ptr<OSIBackgroundTask> lowDetailTask_;
    ProxyFace* lowDetailMade_ = nullptr;
    void FinishLowDetail();

    // `rest`: the bytes of the record after this chunk.
    [[nodiscard]] OSIErr ReadCountsChunk(OSIFile* f, int32_t size, int64_t rest);
    [[nodiscard]] OSIErr ReadFacesChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr ReadMaskChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr ReadSnapsChunk(OSIFile* f, int32_t size);
};

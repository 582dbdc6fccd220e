// The one limit on a mesh, shared by the program and the importers that hand it meshes: what
// either side makes must fit the record a document stores it in.
#pragma once
#include <climits>
#include <cstdint>
#include <initializer_list>

// The one limit on a mesh, wherever it is made, keyed, written, journalled or read: its record
// must fit the 32-bit byte counts of chunks, records and files, with a megabyte to spare for the
// document around it. The record counted is the whole of the mesh's own (its children are
// records of their own): every chunk, each key with one record a vertex, the snap points and the
// material. Memory is the other limit, met when it runs out.
constexpr int64_t kMeshRecordMaxBytes = int64_t(INT32_MAX) - (int64_t(1) << 20);
// What a mesh's record holds, counted; `materialBytes` is its material's chunk (header and
// record), 0 without one.
struct MeshRecordCounts {
    int64_t vertices = 0, faces = 0, snaps = 0, keys = 0, materialBytes = 0;
};
// The bytes the writer gives each part: the record's type and size, the counts, id, flags,
// name and colour chunks and the headers of the faces, mask and snaps chunks; a vertex its mask
// byte, a face its three corners, a snap point its index and flags. A key is a chunk of the id,
// time, matrix, glow and smoothing chunks and the headers of its position, colour and u, v
// chunks, and gives each vertex 12 + 4 + 8 bytes of those.
constexpr int64_t kMeshRecordFixedBytes = 8 + 16 + 16 + 12 + 264 + 12 + 3 * 8;
constexpr int64_t kMeshRecordVertexBytes = 1;
constexpr int64_t kMeshRecordFaceBytes = 12;
constexpr int64_t kMeshRecordSnapBytes = 8;
constexpr int64_t kMeshRecordKeyBytes = 8 + 12 + 12 + 72 + 24 + 12 + 3 * 8;
constexpr int64_t kMeshRecordKeyVertexBytes = 12 + 4 + 8;
// The record's size in bytes; INT64_MAX for counts no record holds (negative, or past 32 bits).
[[nodiscard]] constexpr int64_t MeshRecordBytes(const MeshRecordCounts& c) {
    for (int64_t n : {c.vertices, c.faces, c.snaps, c.keys, c.materialBytes})
        if (n < 0 || n > INT32_MAX) return INT64_MAX;
    const int64_t perKey = kMeshRecordKeyBytes + kMeshRecordKeyVertexBytes * c.vertices;
    // Every other term stays below 2^37: their sum cannot overflow past this bound.
    if (c.keys > (int64_t(1) << 61) / perKey) return INT64_MAX;
    return kMeshRecordFixedBytes + c.materialBytes + kMeshRecordVertexBytes * c.vertices +
           kMeshRecordFaceBytes * c.faces + kMeshRecordSnapBytes * c.snaps + c.keys * perKey;
}
// A mesh of these counts as an importer hands it over: one key, nothing else. The program checks
// the mesh it builds again, with everything its record holds.
[[nodiscard]] constexpr bool PIMeshCountsFit(int64_t vertices, int64_t faces) {
    return MeshRecordBytes({vertices, faces, 0, 1, 0}) <= kMeshRecordMaxBytes;
}

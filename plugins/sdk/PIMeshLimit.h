// The one limit on a mesh, shared by the program and the importers that hand it meshes: what
// either side makes must fit the record a document stores it in.
#pragma once
#include <climits>
#include <cstdint>

// The one limit on a mesh, wherever it is made, imported, written, journalled or read: its record
// must fit the 32-bit byte counts of chunks, records and files. A vertex takes its mask weight and
// one key's position, colour and UV; a face its three corner indices. Some room is left for the
// rest of the record and of the document around it. Memory is the other limit, met when it runs
// out.
constexpr int64_t kMeshRecordVertexBytes = 1 + 12 + 4 + 8;
constexpr int64_t kMeshRecordFaceBytes = 12;
constexpr int64_t kMeshRecordMaxBytes = int64_t(INT32_MAX) - (int64_t(1) << 20);
[[nodiscard]] constexpr bool MeshCountsFit(int64_t vertices, int64_t faces) {
    return vertices >= 0 && faces >= 0 &&
           vertices <= kMeshRecordMaxBytes / kMeshRecordVertexBytes &&
           faces <= kMeshRecordMaxBytes / kMeshRecordFaceBytes &&
           vertices * kMeshRecordVertexBytes + faces * kMeshRecordFaceBytes <= kMeshRecordMaxBytes;
}

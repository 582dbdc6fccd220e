// The chunk ids of the 3D Studio (3DS) files the exporter sollum writes and the importer
// calvenn reads: little-endian chunks of a 16-bit id and a 32-bit length that counts the
// chunk's own 6-byte header.
#pragma once
#include <cstdint>

namespace tds {

constexpr int32_t kChunkHeader = 6;
// The most bytes of a name kept before its zero byte.
constexpr int32_t kNameChars = 255;
// U16 counts and corner indices.
constexpr int32_t kMaxCount = 65535;

constexpr uint16_t kMain = 0x4D4D;
constexpr uint16_t kFileVersion = 0x0002;
constexpr uint16_t kEditor = 0x3D3D;
constexpr uint16_t kMeshVersion = 0x3D3E;
constexpr uint16_t kMasterScale = 0x0100;
constexpr uint16_t kNamedObject = 0x4000;
constexpr uint16_t kTriangleMesh = 0x4100;
constexpr uint16_t kVertexList = 0x4110;
constexpr uint16_t kFaceList = 0x4120;
constexpr uint16_t kMappingList = 0x4140;
constexpr uint16_t kKeyframer = 0xB000;
constexpr uint16_t kObjectNode = 0xB002;
constexpr uint16_t kKeyframerFrames = 0xB008;
constexpr uint16_t kKeyframerCurrent = 0xB009;
constexpr uint16_t kKeyframerHeader = 0xB00A;
constexpr uint16_t kNodeHierarchy = 0xB010;

} // namespace tds

// The system's own IMG image format, shared by its writer and its reader: a big-endian header
// and frame record, a colour map of RGB entries, and the pixel lines, raw or run-length coded
// in packets of a control byte and 1 to 128 units.
#pragma once
#include <cstdint>

namespace img {

constexpr uint32_t kFileType = 0x5A554B4F; // "ZUKO"
constexpr int32_t kHeaderBytes = 6;
constexpr int32_t kFrameBytes = 32;
// A packet's control byte: up to this, one unit repeated c + 1 times; above, c - 127 units.
constexpr int32_t kRunMax = 127;
constexpr int32_t kPacketUnits = 128;

// The header as read: a version (5) and the number of frame records (1); neither is used.
struct NVImageHeader {
    int16_t version = 0;
    int32_t frames = 0;
};

// The frame record as read; each rectangle held as left, top, right, bottom (the file stores
// top, left, bottom, right).
struct NVImageFrame {
    uint32_t unused = 0; // an IEEE single in the file
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    uint8_t colourDepth = 0;
    uint8_t spare = 0;
    int16_t left2 = 0, top2 = 0, right2 = 0, bottom2 = 0;
    uint8_t lineCoding = 0; // 0: raw rows; else run-length coded lines
    uint8_t alphaDepth = 0;
    int32_t reserved = 0;
    uint16_t mapCount = 0;
    int16_t reserved2 = 0;
};

} // namespace img

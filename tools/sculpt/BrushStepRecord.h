// The records of a recorded brush stroke in a task stream: one 188-byte step header, then one
// 100-byte bCON record per accepted event and a closing bEND record of the same layout. All
// big-endian; the recorder, the replay and the step editor read and write them through here.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"
#include "platform/types/OSIVector.h"

class OSIFile;

struct BrushStepHeader {
    static constexpr int32_t kBytes = 188;       // tool id, size and a 180-byte payload
    static constexpr int32_t kPayloadSize = 180; // what the size field says
    static constexpr int32_t kProfileValues = 32;

    OSIType tool = 0;
    int32_t size = kPayloadSize;
    float profile[kProfileValues] = {}; // the brush's 16 (x, y) control points in order
    int32_t segments = 0;
    int32_t depthMode = 0;
    int32_t symmetry = 0;
    float spacing = 0.0f;
    int32_t lineStroke = 0;
    uint32_t colour = 0; // 0x00RRGGBB in the low 24 bits
    int32_t targetSelection = 0;
    uint32_t channelMask = 0;
    float brightness = 0.0f;
    float contrast = 0.0f;
    OSIVector3 start{0, 0, 0};

    // The whole header, from the tool id on.
    [[nodiscard]] OSIErr Read(OSIFile& f);
    // What follows the tool id and size (the task player has read those).
    [[nodiscard]] OSIErr ReadPayload(OSIFile& f);
    [[nodiscard]] OSIErr Write(OSIFile& f) const;
};

struct BrushStepContinue {
    static constexpr int32_t kBytes = 100;
    static constexpr int32_t kPayloadSize = 92;
    static constexpr OSIType kContinueTag = "bCON"_4cc;
    static constexpr OSIType kEndTag = "bEND"_4cc;

    OSIType tag = kContinueTag;
    int32_t size = kPayloadSize;
    float viewMatrix[16] = {};
    float tiltH = 0.0f;
    float tiltV = 0.0f;
    float effectiveStrength = 0.0f;
    float brushSize = 0.0f;
    OSIVector3 point{0, 0, 0};

    [[nodiscard]] OSIErr Read(OSIFile& f);
    [[nodiscard]] OSIErr ReadPayload(OSIFile& f);
    [[nodiscard]] OSIErr Write(OSIFile& f) const;
};

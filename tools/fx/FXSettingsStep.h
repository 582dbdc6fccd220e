// The task step of the FX that record a few settings after their frame: the id, the payload
// size, the frame matrix (16 floats), then N 32-bit words (integers or floats), all big-endian.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/types/OSIMatrix.h"
#include "tools/fx/FXStep.h"

template <int32_t N> struct FXSettingsStep {
    static constexpr int32_t kWords = N;
    static constexpr int32_t kPayloadSize = 64 + 4 * N;

    // Bit i set: word i is a float, which a usable step holds finite.
    explicit FXSettingsStep(uint32_t floatWords) : floats(floatWords) {}

    OSIMatrix matrix{};
    uint32_t words[N]{};
    uint32_t floats = 0;

    int32_t Int(int32_t i) const { return int32_t(words[i]); }
    float Float(int32_t i) const { return std::bit_cast<float>(words[i]); }

    [[nodiscard]] OSIErr ReadPayload(OSIFile& f) {
        if (OSIErr err = f.ReadLongs(matrix.m, 16)) return err;
        for (uint32_t& w : words)
            if (OSIErr err = f.ReadLong(&w)) return err;
        return kOSINoErr;
    }
    // A usable frame and finite float words.
    bool IsUsable() const {
        for (int32_t i = 0; i < N; ++i)
            if (floats >> i & 1u && !std::isfinite(Float(i))) return false;
        return FXFrameUsable(matrix, {});
    }
};

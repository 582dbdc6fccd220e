// What the passes of one frame tell whoever drives them: which pass begins, how far a counted
// pass has come (every 32 steps, and after each height-map row), when it ends and when a band
// is in the image. The render window draws its progress bar and the bands from it, and takes
// its safe points there.
#pragma once
#include <cstdint>

class RenderPassWatcher {
public:
    enum class Pass {
        kGlow,
        kVisibility,
        kAdaptive,
        kCoarseBackground,
        kShading,
        kBackground,
        kHeightRows
    };
    virtual ~RenderPassWatcher() = default;
    virtual void PassBegins(Pass pass) = 0;
    virtual void Progress(int32_t done, int32_t total) = 0;
    virtual void PassEnds() = 0;
    virtual void BandDone() = 0;
};

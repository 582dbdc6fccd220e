// SwiftvaneDisplay: the window a vector-movie render runs in, a small titled window whose title
// counts the frames while a worker thread traces frame after frame into one SWF file. When the
// file is complete the window closes and the movie opens in a movie window; closed early, the
// file keeps no movie data (the movie is held in memory until it is finished). While it exists
// the desk is busy; one render of either kind runs at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/events/OSIThread.h"
#include "platform/types/OSITypes.h"
#include "platform/windows/OSIWindow.h"

class SWFWriter;
class VectorFrame;
struct RegionMap;
struct VectorFrameLists;

class SwiftvaneDisplay : public OSIWindow {
public:
    // A title bar and close box, content clicks, and 0x1000, as the image and movie windows.
    static constexpr uint32_t kFlags = 0x1408;
    // Priority level 2, normal.
    static constexpr uint32_t kThreadFlags = 2;
    static constexpr int32_t kWidth = 320;
    static constexpr int32_t kHeight = 16;

    // The window for the Project's settings, its thread started; null when memory runs out,
    // when construction fails (257 reported) and, with a beep, while another render runs.
    static SwiftvaneDisplay* Create();
    SwiftvaneDisplay(); // throws after reporting
    ~SwiftvaneDisplay() override;

    // The content is never drawn; only the title changes.
    void Draw(OSIEvent&) override {}

    static uint32_t RenderThread(void* window);
    // "Rendering i of N" into the title (under the global mutex).
    void UpdateProgress();
    // The frame's records made afresh, empty (under the global mutex).
    void ClearFrameLists();
    void FreeFrameLists();

    // Frames of the movie: 1 for a single frame (output kind 2), else the time range's.
    int32_t FrameCount() const;
    // The time of frame `index` (0-based): the start time for kind 2.
    float FrameTime(int32_t index) const;

    // The vector render window that exists, or null.
    static SwiftvaneDisplay* Running();
    // Tests: called on the render thread when frame `index` is written, with its time, outside
    // the global mutex.
    static void SetFrameDoneHookForTesting(std::function<void(int32_t index, float time)> hook);

    int32_t done = 0;       // 1 once the file is finished and closed without error
    int32_t frameIndex = 0; // frames begun
    float startTime = 0.0f;
    int32_t outputKind = 0;
    std::unique_ptr<OSIThread> thread;
    std::unique_ptr<RegionMap> map;
    std::unique_ptr<SWFWriter> writer;
    std::unique_ptr<VectorFrame> frame;      // the clip corners and the frame's faces
    std::unique_ptr<VectorFrameLists> lists; // the tracer's seven lists

private:
    // The loop: 0, or the first failing step's status.
    [[nodiscard]] OSIErr Render();
    [[nodiscard]] OSIErr RenderFrame(float t);
    // The destructor's work, also run on a half-made window.
    void Finish();
};

// While a render of either kind runs, nothing else may start one.
bool AnyRenderRunning();

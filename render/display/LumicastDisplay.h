// LumicastDisplay: the window a render runs in. It owns the image being rendered, shows it
// scaled to fit the screen above a progress bar, and runs one worker thread: frames of a still
// or a movie band by band, or a height map row by row. While it exists the desk is busy and the
// empty workspace current; when it goes, the finished image or movie moves to a result window,
// or the desk goes back to the Composer. One render runs at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/events/OSIClock.h"
#include "platform/events/OSIThread.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSIPoint.h"
#include "platform/windows/OSIWindow.h"
#include "render/core/LumicastRenderer.h"

// Where the window and the image in it go, for an image of a size on a screen of a size.
struct LumicastLayout {
    OSIPoint available;   // the screen less 64 across and 80 down
    int32_t displayShift; // the image is shown at 1 / 2^shift of its size
    OSIPoint area;        // the image area
    OSIPoint imageOrigin; // top-left of the shown image in the content
    OSIPoint content;     // the content's width and height
    OSIRect barRect;      // the progress bar, in content coordinates
};
LumicastLayout LumicastLayoutFor(int32_t imageWidth, int32_t imageHeight, OSIPoint screen);

// Frames of a movie: trunc((end - start) x rate), doubled with ping-pong, then 1..30000.
int32_t LumicastFrameCount(float start, float end, float rate, bool pingPong);
// The time of frame `index` of `count`: start + (end - start) x t with t = index / count; with
// ping-pong t runs up to 1 at the middle frame and back down.
float LumicastFrameTime(int32_t index, int32_t count, bool pingPong, float start, float end);

class LumicastDisplay : public OSIWindow {
public:
    // Kind 0 with a title bar and close box, content clicks, and 0x1000.
    static constexpr uint32_t kFlags = 0x1408;
    // Priority level 3, one above normal.
    static constexpr uint32_t kThreadFlags = 3;
    static constexpr int32_t kBarWidth = 256;
    static constexpr int32_t kBarHeight = 16;

    // The window for the Project's settings, its thread started; null when memory runs out or
    // the window cannot be made (reported, 257), and, with one beep, while another render runs.
    static LumicastDisplay* Create();
    LumicastDisplay(); // throws after reporting
    ~LumicastDisplay() override;

    void Draw(OSIEvent& event) override;

    static uint32_t RenderThread(void* window);
    static uint32_t DepthRenderThread(void* window);

    // The content rectangle centred on the screen; sets imageOrigin, displayShift and barRect.
    void ComputeLayout(OSIRect* content);
    void UpdateTitle();
    // Under the global mutex: a movie frame's time into the Project, then the frame's renderer.
    void PrepareFrame();
    // Grows the bar to done / total of its width in the pass's colour; never shrinks it.
    void ShowProgress(int32_t done, int32_t total);

    // The render window that exists, or null.
    static LumicastDisplay* Running();
    // Tests: called on the render thread when a frame is done (a movie's frame added), with
    // the frame's index, outside the global mutex.
    static void SetFrameDoneHookForTesting(std::function<void(int32_t frame)> hook);

    int32_t resultKind = 0; // 0 nothing, 1 the image, 2 the movie file
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
    int32_t outputKind = 0;
    float startTime = 0.0f;
    std::unique_ptr<LumicastRenderer> renderer;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    OSIStopwatch frameTimer{};
    std::unique_ptr<OSIImage> image;
    std::unique_ptr<OSIThread> thread;
    OSIPoint imageOrigin;
    int32_t displayShift = 0;
    OSIRect barRect;
    int32_t barDrawn = 0;
    OSIColor barColour;

private:
    class Watcher;
    // The destructor's work, also run on a half-made window.
    void Finish();
    // The whole image into the window as Draw shows it, under the global mutex.
    void DrawImageNow();
    // Has the screen show what the thread drew.
    void ShowDrawing();
    // A movie frame's renderer steps; false when the render ends early.
    bool RenderFrame();
    void StartPass(const OSIColor& colour);
    void EndRender();
};

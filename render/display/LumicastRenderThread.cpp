// The render window's worker threads: the frames of a still or a movie, and a height map. The
// thread holds the global mutex only for its short locked steps; it is stopped only at a safe
// point (taking the mutex, or the yield after each progress report), by unwinding, so the
// renderer and the image stay in the window's owners and go with the window.
#include <utility>

#include "app/desk/AppDeskWindow.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/movie/MovieExportSettings.h"
#include "render/display/LumicastDisplay.h"
#include "scene/document/Project.h"

namespace {

std::function<void(int32_t)>& FrameDoneHook() {
    static std::function<void(int32_t)> hook;
    return hook;
}

OSIColor Grey(uint8_t level) {
    OSIColor c;
    c.Set(level, level, level);
    return c;
}

} // namespace

void LumicastDisplay::SetFrameDoneHookForTesting(std::function<void(int32_t)> hook) {
    FrameDoneHook() = std::move(hook);
}

// The passes' reports become the progress bar, the band drawing and the thread's safe points.
class LumicastDisplay::Watcher : public RenderPassWatcher {
public:
    explicit Watcher(LumicastDisplay& window) : w_(window) {}
    void PassBegins(Pass pass) override {
        static constexpr uint8_t kLevels[] = {255, 220, 180, 140, 100, 0, 0};
        w_.StartPass(Grey(kLevels[int(pass)]));
    }
    void Progress(int32_t done, int32_t total) override {
        w_.ShowProgress(done, total);
        OSIThreadYield();
    }
    void PassEnds() override { w_.ShowProgress(1, 1); }
    void BandDone() override { w_.DrawImageNow(); }

private:
    LumicastDisplay& w_;
};

void LumicastDisplay::StartPass(const OSIColor& colour) {
    barDrawn = 0;
    barColour = colour;
}

void LumicastDisplay::PrepareFrame() {
    OSIGlobalLock lock;
    Project* p = Project::Instance();
    if (!p) return;
    if (outputKind == 1)
        p->currentTime =
            LumicastFrameTime(frameIndex, frameCount, p->pingPong != 0, p->startTime, p->endTime);
    renderer.reset(LumicastRenderer::Create(image.get()));
}

bool LumicastDisplay::RenderFrame() {
    frameTimer.Start();
    UpdateTitle();
    PrepareFrame();
    if (!renderer) return false;
    Watcher watcher(*this);
    if (renderer->RenderStill(&watcher)) return false;
    DrawImageNow();
    {
        OSIGlobalLock lock;
        renderer.reset();
    }
    OSIString seconds, message("Rendering time: ^0 secs");
    seconds.SetFloat(frameTimer.Elapsed(), 3);
    message.ReplaceParam(0, seconds);
    if (gAppDesk) gAppDesk->SetMessage(message); // takes the desk's lock itself
    if (outputKind == 1) {
        OSIGlobalLock lock;
        Project* p = Project::Instance();
        if (!p || !p->movieSettings || p->movieSettings->AddFrame(image.get())) return false;
    }
    if (const auto& hook = FrameDoneHook()) hook(frameIndex);
    return true;
}

uint32_t LumicastDisplay::RenderThread(void* window) {
    auto* w = static_cast<LumicastDisplay*>(window);
    if (w->outputKind == 1) {
        OSIGlobalLock lock;
        Project* p = Project::Instance();
        MovieExportSettings* movie = p ? p->movieSettings.get() : nullptr;
        OSIErr err = kOSIErrMemory;
        if (movie) {
            movie->SetFrameSize(w->imageWidth, w->imageHeight);
            movie->SetFrameRate(p->frameRate);
            movie->SetCodecByIndex(p->movieCodecIndex);
            movie->SetQualityByIndex(p->movieQualityIndex);
            err = movie->Begin(p->renderOutputFile);
        }
        if (err) {
            OSIPostCloseWindow(w);
            return 0;
        }
    }
    for (w->frameIndex = 0;;) {
        if (!w->RenderFrame()) {
            OSIPostCloseWindow(w); // without a result; the destructor completes the movie
            return 0;
        }
        if (++w->frameIndex >= w->frameCount) break;
    }
    w->EndRender();
    return 0;
}

void LumicastDisplay::EndRender() {
    {
        OSIGlobalLock lock;
        if (outputKind == 1) {
            Project* p = Project::Instance();
            if (p && p->movieSettings && p->movieSettings->End() == kOSINoErr) resultKind = 2;
        } else {
            resultKind = 1;
        }
    }
    OSIPostCloseWindow(this);
}

uint32_t LumicastDisplay::DepthRenderThread(void* window) {
    auto* w = static_cast<LumicastDisplay*>(window);
    w->PrepareFrame();
    if (w->renderer) {
        Watcher watcher(*w);
        w->renderer->RenderHeightMap(w->outputKind, &watcher);
        w->resultKind = 1;
    }
    OSIPostCloseWindow(w);
    return 0;
}

// The render window: its making, layout, drawing, progress bar and title, and its end, which
// hands the result on or gives the desk back to the Composer. The threads are in
// LumicastRenderThread.cpp.
#include "render/display/LumicastDisplay.h"

#include <algorithm>
#include <stdexcept>

#include "app/desk/AppDeskWindow.h"
#include "app/desk/ErrorReport.h"
#include "app/workspace/WorkSpace.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/movie/MovieExportSettings.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIScreen.h"
#include "render/display/LumicastResultWindows.h"
#include "render/swiftvane/SwiftvaneDisplay.h"
#include "scene/document/Project.h"
#include "scene/document/SceneWorkers.h"

namespace {

LumicastDisplay* sRunning = nullptr;

// Closing the document ends a running render of either kind first: its thread reads the scene.
class RenderSceneWorkers final : public SceneWorkers {
public:
    void EndBeforeSceneCloses() override {
        delete LumicastDisplay::Running();
        delete SwiftvaneDisplay::Running();
    }
};
RenderSceneWorkers gRenderSceneWorkers;

constexpr int32_t kMaxFrames = 30000;
constexpr uint8_t kUnrenderedGrey = 160;

} // namespace

LumicastLayout LumicastLayoutFor(int32_t imageWidth, int32_t imageHeight, OSIPoint screen) {
    LumicastLayout l{};
    l.available.Set(int16_t(screen.h - 64), int16_t(screen.v - 80));
    int32_t s = 0;
    while (s < 31 && ((imageWidth >> s) > l.available.h || (imageHeight >> s) > l.available.v))
        ++s;
    l.displayShift = s;
    const int32_t shownW = imageWidth >> s, shownH = imageHeight >> s;
    const int32_t areaW = std::max(shownW, 300), areaH = std::max(shownH, 64);
    l.area.Set(int16_t(areaW), int16_t(areaH));
    l.imageOrigin.Set(int16_t((areaW - shownW) / 2), int16_t((areaH - shownH) / 2));
    l.content.Set(int16_t(areaW), int16_t(areaH + 20));
    const int32_t barLeft = (areaW - LumicastDisplay::kBarWidth) / 2;
    const int32_t barTop = areaH + 20 - 18;
    l.barRect.Set(barLeft, barTop, barLeft + LumicastDisplay::kBarWidth,
                  barTop + LumicastDisplay::kBarHeight);
    return l;
}

int32_t LumicastFrameCount(float start, float end, float rate, bool pingPong) {
    const float product = (end - start) * rate;
    // Compared before any conversion: a product past the integers limits as any large one.
    if (!(product >= 1.0f)) return 1; // also NaN
    double frames = double(int64_t(std::min(product, 1e9f)));
    if (pingPong) frames *= 2.0;
    return frames > kMaxFrames ? kMaxFrames : int32_t(frames);
}

float LumicastFrameTime(int32_t index, int32_t count, bool pingPong, float start, float end) {
    float t = count > 0 ? float(index) / float(count) : 0.0f;
    if (pingPong) {
        if (t >= 0.5f) t = 1.0f - t;
        t = 2.0f * t;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    return start + (end - start) * t;
}

void RegisterRenderSceneWorkers() {
    SetSceneWorkers(&gRenderSceneWorkers);
}

LumicastDisplay* LumicastDisplay::Running() {
    return sRunning;
}

LumicastDisplay* LumicastDisplay::Create() {
    // The passes share working storage: a second render would spoil both images.
    if (AnyRenderRunning()) {
        OSIBeep();
        return nullptr;
    }
    return OSICreate<LumicastDisplay>();
}

LumicastDisplay::LumicastDisplay() : OSIWindow(0, kFlags) {
    sRunning = this;
    Project* p = Project::Instance();
    outputKind = p ? p->outputKind : -1;
    if (p && outputKind == 1)
        frameCount = LumicastFrameCount(p->startTime, p->endTime, p->frameRate, p->pingPong != 0);
    startTime = p ? p->GetTime() : 0.0f;
    imageWidth = p ? p->outputWidth : 0;
    imageHeight = p ? p->outputHeight : 0;
    if (p && imageWidth > 0 && imageHeight > 0)
        image.reset(OSIImage::Create(imageWidth, imageHeight));
    if (image) {
        OSIColor grey;
        grey.Set(kUnrenderedGrey, kUnrenderedGrey, kUnrenderedGrey);
        image->SetColor(grey);
        OSIRect all;
        all.Set(0, 0, imageWidth, imageHeight);
        image->FillRect(all);
    }
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kEmpty));
    if (gAppDesk) {
        gAppDesk->SetBarMode(2);
        gAppDesk->SetSelectedItem(-1);
    }
    if (image) {
        OSIRect content;
        ComputeLayout(&content);
        OSIPoint size;
        size.Set(int16_t(content.right - content.left), int16_t(content.bottom - content.top));
        SetSize(size);
        OSIPoint topLeft;
        topLeft.Set(content.left, content.top);
        MoveTo(topLeft);
        Show(true);
        OSIUpdateWindow(nullptr);
        if (outputKind == 0 || outputKind == 1)
            thread.reset(OSIThread::Create(&LumicastDisplay::RenderThread, this, kThreadFlags));
        else if (outputKind >= 4 && outputKind <= 6)
            thread.reset(
                OSIThread::Create(&LumicastDisplay::DepthRenderThread, this, kThreadFlags));
    }
    if (!image || !thread) {
        ReportError(kOSIErrMemory);
        Finish();
        throw std::runtime_error("the render window cannot be made");
    }
}

LumicastDisplay::~LumicastDisplay() {
    Finish();
}

void LumicastDisplay::Finish() {
    {
        // Held while the thread goes: it is never stopped inside one of its locked steps.
        OSIGlobalLock lock;
        thread.reset();
    }
    renderer.reset();
    Project* p = Project::Instance();
    if (p && p->movieSettings) (void)p->movieSettings->End();
    if (p) p->SetTime(startTime);
    if (resultKind == 1) {
        // The window owns the image from now on; without one it is gone too.
        if (!LumicastDisplayImage::Create(std::move(image))) resultKind = 0;
    } else if (resultKind == 2) {
        if (!p || !LumicastDisplayMovie::Create(p->renderOutputFile)) resultKind = 0;
    }
    image.reset();
    if (resultKind == 0) RestoreComposerDesk();
    if (sRunning == this) sRunning = nullptr;
}

void LumicastDisplay::ComputeLayout(OSIRect* content) {
    const LumicastLayout l = LumicastLayoutFor(imageWidth, imageHeight, OSIGetScreenSize());
    displayShift = l.displayShift;
    imageOrigin = l.imageOrigin;
    barRect = l.barRect;
    content->Set(0, 0, l.content.h, l.content.v);
    OSICenterRectOnScreen(*content);
}

void LumicastDisplay::Draw(OSIEvent&) {
    if (!image) return;
    OSIRect source, dest;
    source.Set(0, 0, imageWidth, imageHeight);
    dest.Set(0, 0, imageWidth >> displayShift, imageHeight >> displayShift);
    dest.Offset(imageOrigin.h, imageOrigin.v);
    DrawImage(image.get(), source, dest);
}

void LumicastDisplay::DrawImageNow() {
    {
        OSIGlobalLock lock;
        OSIEvent e;
        e.what = kOSIUpdateEvent;
        e.window = this;
        BeginDraw();
        Draw(e);
        EndDraw();
    }
    ShowDrawing();
}

void LumicastDisplay::ShowDrawing() {
    // The screen shows what was drawn when the user-interface thread next waits: a note to
    // the window (dropped while one is still queued) has it do so now.
    OSIPostNotification(this, 0);
}

void LumicastDisplay::ShowProgress(int32_t done, int32_t total) {
    int64_t p = total < 1 ? kBarWidth : int64_t(done) * kBarWidth / total;
    p = std::clamp<int64_t>(p, 0, kBarWidth);
    if (p <= barDrawn) return;
    {
        OSIGlobalLock lock;
        OSIRect r;
        r.Set(barDrawn, 0, int32_t(p), kBarHeight);
        r.Offset(barRect.left, barRect.top);
        BeginDraw();
        SetForeColor(barColour);
        PaintRect(r);
        EndDraw();
    }
    barDrawn = int32_t(p);
    ShowDrawing();
}

void LumicastDisplay::UpdateTitle() {
    OSIString title("Rendering 1 of 1");
    if (outputKind == 1) {
        title = "Rendering ^0 of ^1";
        OSIString n;
        n.SetInt(frameIndex + 1);
        title.ReplaceParam(0, n);
        n.SetInt(frameCount);
        title.ReplaceParam(1, n);
    }
    {
        // The title is drawn in the frame: under the lock, as every drawing of the thread.
        OSIGlobalLock lock;
        SetTitle(title);
    }
    ShowDrawing();
}

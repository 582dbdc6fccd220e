// The vector render window: its making, frame count and times, title, and its end, which opens
// the finished movie or gives the desk back to the Composer. The loop is in
// SwiftvaneRenderThread.cpp.
#include "render/swiftvane/SwiftvaneDisplay.h"

#include <stdexcept>

#include "app/desk/AppDeskWindow.h"
#include "app/desk/ErrorReport.h"
#include "app/workspace/WorkSpace.h"
#include "io/swf/SWFWriter.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIScreen.h"
#include "render/display/LumicastDisplay.h"
#include "render/display/LumicastResultWindows.h"
#include "render/vector/RegionMap.h"
#include "render/vector/VectorFrame.h"
#include "render/vector/VectorPasses.h"
#include "scene/document/Project.h"

namespace {

SwiftvaneDisplay* sRunning = nullptr;

} // namespace

bool AnyRenderRunning() {
    return LumicastDisplay::Running() || SwiftvaneDisplay::Running();
}

SwiftvaneDisplay* SwiftvaneDisplay::Running() {
    return sRunning;
}

SwiftvaneDisplay* SwiftvaneDisplay::Create() {
    // The scene's render state and the ray queries' caches serve one render at a time.
    if (AnyRenderRunning()) {
        OSIBeep();
        return nullptr;
    }
    return OSICreate<SwiftvaneDisplay>();
}

SwiftvaneDisplay::SwiftvaneDisplay() : OSIWindow(0, kFlags) {
    sRunning = this;
    Project* p = Project::Instance();
    outputKind = p ? p->outputKind : -1;
    startTime = p ? p->GetTime() : 0.0f;
    Object::BuildFlatList();
    ClearFrameLists();
    writer.reset(SWFWriter::Create());
    if (writer && p) map = NewRegionMap(p->outputWidth, p->outputHeight, p->vector508 + 1);
    if (writer && map) {
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kEmpty));
        if (gAppDesk) {
            gAppDesk->SetBarMode(2);
            gAppDesk->SetSelectedItem(-1);
        }
        OSIRect content;
        content.Set(0, 0, kWidth, kHeight);
        OSICenterRectOnScreen(content);
        OSIPoint size;
        size.Set(kWidth, kHeight);
        SetSize(size);
        OSIPoint topLeft;
        topLeft.Set(content.left, content.top);
        MoveTo(topLeft);
        thread.reset(OSIThread::Create(&SwiftvaneDisplay::RenderThread, this, kThreadFlags));
        if (thread) {
            Show(true);
            OSIUpdateWindow(nullptr);
        }
    }
    if (!writer || !map || !thread) {
        ReportError(kOSIErrMemory);
        Finish();
        throw std::runtime_error("the vector render window cannot be made");
    }
}

SwiftvaneDisplay::~SwiftvaneDisplay() {
    Finish();
}

void SwiftvaneDisplay::Finish() {
    {
        // Held while the thread goes: it is never stopped inside one of its locked steps.
        OSIGlobalLock lock;
        thread.reset();
    }
    Project* p = Project::Instance();
    if (p) (void)p->renderOutputFile.Close();
    FreeFrameLists();
    if (writer) {
        SWFWriter::FreeBuffer(writer->TagBuffer());
        SWFWriter::FreeBuffer(writer->FileBuffer());
        writer.reset();
    }
    map.reset();
    if (frameIndex > 0) {
        // A frame stopped between its preparation and its end leaves render state behind.
        OSIGlobalLock lock;
        EndRenderAll(startTime);
    }
    if (p) p->SetTime(startTime);
    if (done && (!p || !LumicastDisplayMovie::Create(p->renderOutputFile))) done = 0;
    if (!done) RestoreComposerDesk();
    if (sRunning == this) sRunning = nullptr;
}

int32_t SwiftvaneDisplay::FrameCount() const {
    const Project* p = Project::Instance();
    if (!p || outputKind != 3) return 1;
    return LumicastFrameCount(p->startTime, p->endTime, p->frameRate, p->pingPong != 0);
}

float SwiftvaneDisplay::FrameTime(int32_t index) const {
    const Project* p = Project::Instance();
    if (!p || outputKind != 3) return startTime;
    return LumicastFrameTime(index, FrameCount(), p->pingPong != 0, p->startTime, p->endTime);
}

void SwiftvaneDisplay::UpdateProgress() {
    OSIString title("Rendering 1 of 1");
    if (outputKind == 3) {
        title = "Rendering ^0 of ^1";
        OSIString n;
        n.SetInt(frameIndex + 1);
        title.ReplaceParam(0, n);
        n.SetInt(FrameCount());
        title.ReplaceParam(1, n);
    }
    {
        // The title is drawn in the frame: under the lock, as every drawing of the thread.
        OSIGlobalLock lock;
        SetTitle(title);
    }
    // The screen shows it when the user-interface thread next waits: a note to the window
    // has it do so now, not at the next event that happens to come.
    OSIPostNotification(this, 0);
}

// The vector render window's worker: the file opened and its header written, then per frame the
// scene prepared at the frame's time, traced and written, its records freed and, in a movie,
// its shapes removed; at the end the movie finished into the file. Each step that touches the
// scene, the settings, the shared lists or the writer holds the global mutex for that step only.
// The thread is stopped only at a safe point (taking the mutex, or the yield between steps), by
// unwinding: the writer, the map and the frame's records stay in the window's owners.
#include <utility>

#include "app/desk/ErrorReport.h"
#include "io/swf/SWFFrameShapes.h"
#include "io/swf/SWFWriter.h"
#include "platform/events/OSIPostEvent.h"
#include "render/swiftvane/SwiftvaneDisplay.h"
#include "render/vector/RegionMap.h"
#include "render/vector/VectorFrame.h"
#include "render/vector/VectorPasses.h"
#include "scene/document/Project.h"

namespace {

std::function<void(int32_t, float)>& FrameDoneHook() {
    static std::function<void(int32_t, float)> hook;
    return hook;
}

template <class F> OSIErr Locked(F&& f) {
    OSIGlobalLock lock;
    return f();
}

} // namespace

void SwiftvaneDisplay::SetFrameDoneHookForTesting(std::function<void(int32_t, float)> hook) {
    FrameDoneHook() = std::move(hook);
}

void SwiftvaneDisplay::ClearFrameLists() {
    OSIGlobalLock lock;
    frame = std::make_unique<VectorFrame>();
    lists = std::make_unique<VectorFrameLists>();
}

void SwiftvaneDisplay::FreeFrameLists() {
    OSIGlobalLock lock;
    lists.reset();
    frame.reset();
}

OSIErr SwiftvaneDisplay::RenderFrame(float t) {
    try {
        ClearFrameLists();
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    if (OSIErr err = Locked([&] { return PrepareVectorFrame(*map, t, *frame); })) return err;
    OSIThreadYield();
    if (OSIErr err = TraceVectorFrame(*map, *frame, *lists)) return err;
    OSIThreadYield();
    if (OSIErr err = Locked([&] {
            return WriteVectorFrame(*writer, lists->fillRegions, lists->fillChains,
                                    lists->outlineChains, *map);
        }))
        return err;
    (void)Locked([&] {
        EndRenderAll(startTime);
        return kOSINoErr;
    });
    FreeFrameLists();
    if (outputKind == 3)
        if (OSIErr err = Locked([&] { return writer->RemoveFrameShapes(); })) return err;
    return kOSINoErr;
}

OSIErr SwiftvaneDisplay::Render() {
    Project* p = Project::Instance();
    if (!p) return kOSIErrOpen;
    if (OSIErr err = Locked([&] { return p->renderOutputFile.Open(1); })) return err;
    if (OSIErr err = Locked([&] {
            return writer->WriteHeader(&p->renderOutputFile, float(p->outputWidth),
                                       float(p->outputHeight), p->frameRate);
        }))
        return err;
    do {
        UpdateProgress();
        const float t = FrameTime(frameIndex);
        ++frameIndex;
        if (OSIErr err = RenderFrame(t)) return err;
        if (const auto& hook = FrameDoneHook()) hook(frameIndex - 1, t);
        OSIThreadYield();
    } while (frameIndex < FrameCount());
    if (OSIErr err = Locked([&] { return writer->Finish(); })) return err;
    if (OSIErr err = Locked([&] { return p->renderOutputFile.Close(); })) return err;
    done = 1;
    return kOSINoErr;
}

uint32_t SwiftvaneDisplay::RenderThread(void* window) {
    auto* w = static_cast<SwiftvaneDisplay*>(window);
    const OSIErr err = w->Render();
    {
        OSIGlobalLock lock;
        ReportError(err);
    }
    OSIPostCloseWindow(w);
    return 0;
}

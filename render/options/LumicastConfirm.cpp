// OK in the render settings window: every setting into the Project as one undo step, then the
// render the output kind asks for.
#include <algorithm>

#include "app/infowin/InfoControls.h"
#include "app/workspace/WorkSpace.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/io/PlugInRecord.h"
#include "platform/movie/MovieExportSettings.h"
#include "render/display/LumicastDisplay.h"
#include "render/options/LumicastOptions.h"
#include "render/swiftvane/SwiftvaneDisplay.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"

namespace {

constexpr uint32_t kSettingsChunk = kProjectChunkSettings;
// Save kinds of the movie writers.
constexpr uint32_t kGifMovieSave = 0x80000;
constexpr uint32_t kMovieSave = 0x800000;
constexpr uint32_t kVectorSave = 0x200000;

// The sampling exponents take three bits each.
uint32_t Exponent(int32_t value) {
    return uint32_t(std::clamp(value, 0, 7));
}

} // namespace

void LumicastOptions::Confirm() {
    Project* p = Project::Instance();
    if (!p) {
        OSIPostCloseWindow(this);
        return;
    }
    // A render in progress reads these settings: nothing changes under it, nothing starts, and
    // the window stays for a later OK.
    if (AnyRenderRunning()) {
        OSIBeep();
        return;
    }
    // A step the journal cannot keep (it says why) leaves the settings as they were, and the
    // window stays for a later OK.
    UndoStep step;
    if (step.Begin() || step.Record(kUndoDirection, p, kUndoChange, nullptr, kSettingsChunk) ||
        step.Changing())
        return;
    StoreSettings();
    if (step.Record(kRedoDirection, p, kUndoChange, nullptr, kSettingsChunk) || step.End()) {
        step.Cancel();
        return;
    }
    p->SetTime(p->currentTime);
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
    Show(false);
    StartRender();
    OSIPostCloseWindow(this);
}

void LumicastOptions::StoreSettings() {
    Project* p = Project::Instance();
    p->renderFlags = 0;
    p->outputWidth = InfoInt(this, kWidth);
    p->outputHeight = InfoInt(this, kHeight);
    p->renderCameraIndex = InfoInt(this, kCamera);
    p->outputKind = InfoInt(this, kOutputKind);
    p->startTime = InfoFloat(this, kStartTime);
    p->currentTime = InfoFloat(this, kCurrentTime);
    p->endTime = InfoFloat(this, kEndTime);
    if (p->endTime < p->startTime + 0.01f) p->endTime = p->startTime + 0.01f;
    p->frameRate = InfoFloat(this, kFrameRate);
    if (p->frameRate > 600.0f)
        p->frameRate = 600.0f;
    else if (p->frameRate < 1.0f)
        p->frameRate = 1.0f;
    p->pingPong = InfoInt(this, kPingPong);
    p->movieCodecIndex = InfoInt(this, kCodec);
    p->movieQualityIndex = InfoInt(this, kQuality);
    uint32_t flags = Exponent(InfoInt(this, kOversampling));
    flags |= Exponent(InfoInt(this, kShadingLevel)) << 3;
    if (!InfoInt(this, kNoAdaptive)) flags |= 0x40;
    if (InfoInt(this, kSmoothing)) flags |= 0x80;
    if (InfoInt(this, kGlow)) flags |= 0x100;
    if (InfoInt(this, kShadows)) flags |= 0x200;
    p->renderFlags = flags;
    p->vector500 = InfoInt(this, kOutlineMode);
    InfoColour(this, kOutlineColour, p->vectorColour501);
    InfoColour(this, kShadowTint, p->vectorColour502);
    InfoColour(this, kBackgroundColour, p->vectorColour503);
    p->vector504 = InfoInt(this, kFillMode);
    p->vector505 = InfoFloat(this, kSmoothness) * 0.01f;
    p->vector506 = InfoInt(this, kHighlights);
    p->vector507 = InfoFloat(this, kOutlineWidth);
    p->vector508 = InfoInt(this, kGridDetail);
}

void LumicastOptions::StartRender() {
    Project* p = Project::Instance();
    switch (p->outputKind) {
    case 0:
    case 4:
    case 5:
    case 6:
        (void)LumicastDisplay::Create();
        break;
    case 1: {
        const uint32_t codec = MovieCodecTypeFromIndex(p->movieCodecIndex);
        const bool gif = codec == kMovieCodecGif || codec == kMovieCodecGifTransparent;
        PlugInRecord* chosen = nullptr;
        if (p->renderOutputFile.SaveDialog(PlugInsOfKind(gif ? kGifMovieSave : kMovieSave),
                                           &chosen) == kOSINoErr)
            (void)LumicastDisplay::Create();
        break;
    }
    case 2:
    case 3: {
        // The file is made empty first; the render writes the movie into it when complete.
        PlugInRecord* chosen = nullptr;
        if (p->renderOutputFile.SaveDialog(PlugInsOfKind(kVectorSave), &chosen) == kOSINoErr &&
            p->renderOutputFile.Create("SWFL"_4cc) == kOSINoErr)
            (void)SwiftvaneDisplay::Create();
        break;
    }
    default:
        break;
    }
}

// The render settings window: filled from the Project, and its reactions while the user edits
// (the size preset, the frame count and rate, the notes). OK is in LumicastConfirm.cpp.
#include "render/options/LumicastOptions.h"

#include <memory>
#include <stdexcept>

#include "app/camview/CameraWindow.h"
#include "app/infowin/InfoControls.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/movie/MovieExportSettings.h"
#include "platform/types/OSICreate.h"
#include "platform/types/OSIStringList.h"
#include "scene/document/Project.h"
#include "scene/world/World.h"
#include "tools/create/RenderSettings.h"
#include "ui/controls/OSIControl.h"

namespace {

constexpr float kMinimumRange = 0.01f;
constexpr float kMinimumRate = 1.0f;
constexpr float kMaximumRate = 600.0f;
constexpr int32_t kMaximumFrames = 30000;
constexpr int32_t kLastQuality = 6;

// NaN fails both comparisons and comes back unchanged, so callers that can meet it test for it
// themselves.
float ClampRate(float rate) {
    if (rate > kMaximumRate) return kMaximumRate;
    if (rate < kMinimumRate) return kMinimumRate;
    return rate;
}

// Empties a menu the window builds, then appends one item per label, each "0<label>#".
class MenuFiller {
public:
    // When the window has no such control the pointer is null, and emptying and appending both do
    // nothing.
    MenuFiller(OSIWindow* window, int32_t id) : control_(window->GetControl(id)) {
        if (control_) control_->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, nullptr);
    }
    void Append(const OSIString& label) {
        OSIString item("0^0#");
        item.ReplaceParam(0, label);
        if (control_) control_->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &item);
    }

private:
    OSIControl* control_;
};

class MakerOfOptions : public LumicastOptionsMaker {
public:
    OSIWindow* Create(Object* camera) override { return LumicastOptions::Create(camera); }
};

// "( value )" in a note, or an empty note.
void SetNote(OSIWindow* w, int32_t id, const OSIString* value) {
    OSIString note;
    if (value) {
        note = "( ^0 )";
        note.ReplaceParam(0, *value);
    }
    InfoSetText(w, id, note);
}

} // namespace

void RegisterLumicastOptionsMaker() {
    // Static, because the render tool is given its address and the maker has to outlive this call.
    static MakerOfOptions maker;
    RegisterLumicastOptions(&maker);
}

LumicastOptions* LumicastOptions::Create(Object* camera) {
    return OSICreate<LumicastOptions>(camera);
}

// Fills the controls from the Project. The order matters where a helper reads fields back: the
// frame count needs the times and rate in place, and the size preset needs the width and height.
LumicastOptions::LumicastOptions(Object* camera) : OSIWindow(kTemplate, kCloseBox) {
    Project* p = Project::Instance();
    if (!p) throw std::runtime_error("no document");
    // FillCameraMenu walks this list, so it is built before the menu is filled.
    Object::BuildFlatList();
    BeginDraw();
    InfoSetInt(this, kWidth, p->outputWidth);
    InfoSetInt(this, kHeight, p->outputHeight);
    InfoSetInt(this, kOutputKind, p->outputKind);
    InfoSetFloat(this, kStartTime, p->startTime);
    InfoSetFloat(this, kCurrentTime, p->currentTime);
    InfoSetFloat(this, kEndTime, p->endTime);
    InfoSetFloat(this, kFrameRate, p->frameRate);
    UpdateFrameCount();
    InfoSetInt(this, kPingPong, p->pingPong);
    SelectSizePreset();
    const uint32_t flags = p->renderFlags;
    // The two exponents sit side by side, three bits each: flags 0x1D show 5 for oversampling and
    // 3 for the shading level.
    InfoSetInt(this, kOversampling, int32_t(flags & 7));
    InfoSetInt(this, kShadingLevel, int32_t((flags & 0x38) >> 3));
    InfoSetInt(this, kSmoothing, (flags & 0x80) ? 1 : 0);
    // The bit and the control have opposite senses: a set 0x40 shows as 0 here, and StoreSettings
    // inverts it again.
    InfoSetInt(this, kNoAdaptive, (flags & 0x40) ? 0 : 1);
    InfoSetInt(this, kGlow, (flags & 0x100) ? 1 : 0);
    InfoSetInt(this, kShadows, (flags & 0x200) ? 1 : 0);
    FillCameraMenu(camera);
    FillCodecMenu();
    // The limited index is written to the Project as well as shown.
    if (p->movieQualityIndex > kLastQuality)
        p->movieQualityIndex = kLastQuality;
    else if (p->movieQualityIndex < 0)
        p->movieQualityIndex = 0;
    InfoSetInt(this, kQuality, p->movieQualityIndex);
    InfoSetInt(this, kOutlineMode, p->vector500);
    InfoSetColour(this, kOutlineColour, p->vectorColour501);
    InfoSetColour(this, kShadowTint, p->vectorColour502);
    InfoSetColour(this, kBackgroundColour, p->vectorColour503);
    InfoSetInt(this, kFillMode, p->vector504);
    // Shown as a percentage: a stored 0.25 appears as 25, and StoreSettings multiplies by 0.01 on
    // the way back.
    InfoSetFloat(this, kSmoothness, p->vector505 * 100.0f);
    InfoSetInt(this, kHighlights, p->vector506);
    InfoSetFloat(this, kOutlineWidth, p->vector507);
    InfoSetInt(this, kGridDetail, p->vector508);
    EndDraw();
    Show(true);
}

// The stored index counts cameras only, not all objects. With a cube, camera A, a sphere and
// camera B in the flat list, opening the window for B selects index 1. If the given object is null
// or no camera, the Project's index is kept as far as it is in range.
void LumicastOptions::FillCameraMenu(Object* camera) {
    Project* p = Project::Instance();
    MenuFiller menu(this, kCamera);
    int32_t count = 0;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (!IsCameraType(o->GetType())) continue;
        if (o == camera) p->renderCameraIndex = count;
        ++count;
        menu.Append(o->name);
    }
    // An index past the cameras (the camera deleted, or none) would show and store nothing the
    // menu holds: the first camera stands in.
    if (p->renderCameraIndex < 0 || p->renderCameraIndex >= count) p->renderCameraIndex = 0;
    InfoSetInt(this, kCamera, p->renderCameraIndex);
}

void LumicastOptions::FillCodecMenu() {
    Project* p = Project::Instance();
    MenuFiller menu(this, kCodec);
    const std::unique_ptr<OSIStringList> names(BuildMovieCodecNameList());
    // Without a name list the menu stays empty and the Project's codec index is left alone.
    if (!names) return;
    const int32_t count = names->Count();
    for (int32_t i = 0; i < count; ++i)
        menu.Append(names->GetItem(i));
    // An index past the list moves to the last codec: with 5 names, 9 becomes 4.
    if (p->movieCodecIndex > count - 1)
        p->movieCodecIndex = count - 1;
    else if (p->movieCodecIndex < 0)
        p->movieCodecIndex = 0;
    InfoSetInt(this, kCodec, p->movieCodecIndex);
}

// Frame count and frame rate depend on each other, so an edit recomputes only the other one: times
// or rate update the count, and the count updates the rate. The notes come last because they
// compare the fields as they then stand.
void LumicastOptions::HandleControl(OSIEvent& event) {
    switch (event.message) {
    case kOK:
        Confirm();
        break;
    case kCancel:
        OSIPostCloseWindow(this);
        break;
    case kWorld:
        if (World* world = World::Instance()) world->OpenInfoWindow();
        break;
    case kWidth:
    case kHeight:
        SelectSizePreset();
        break;
    case kSizePreset:
        ApplySizePreset(InfoInt(this, kSizePreset));
        break;
    case kStartTime:
    case kEndTime:
    case kFrameRate:
        UpdateFrameCount();
        ShowTimingHints();
        break;
    case kFrameCount:
        UpdateFrameRate();
        ShowTimingHints();
        break;
    default:
        break;
    }
}

// Runs after each width or height edit, so the menu follows typed sizes: 400 by 300 selects item
// 3, and 500 by 300 matches nothing and selects kNoPreset, one past the last table entry.
void LumicastOptions::SelectSizePreset() {
    const int32_t width = InfoInt(this, kWidth), height = InfoInt(this, kHeight);
    int32_t preset = kNoPreset;
    for (int32_t i = 0; i < kPresetCount; ++i)
        if (kSizePresets[i].width == width && kSizePresets[i].height == height) {
            preset = i;
            break;
        }
    InfoSetInt(this, kSizePreset, preset);
}

void LumicastOptions::ApplySizePreset(int32_t index) {
    // Choosing the "no preset" item ends here, which keeps the typed size and avoids reading past
    // the table.
    if (index > kPresetCount - 1) return;
    if (index < 0) index = 0;
    InfoSetInt(this, kWidth, kSizePresets[index].width);
    InfoSetInt(this, kHeight, kSizePresets[index].height);
}

// The fraction is cut off: 0 to 2.5 at 30 gives 75, and 0 to 1.99 at 10 gives 19. Equal times
// still count as a range of 0.01, which at rate 30 is 0.3 frames and is raised to 1.
int32_t LumicastOptions::FramesOfRange(float start, float end, float rate) {
    if (end < start + kMinimumRange) end = start + kMinimumRange;
    const float product = (end - start) * ClampRate(rate);
    // The limit is tested while the product is still a float, since converting one too large for
    // int32_t is undefined.
    if (product > float(kMaximumFrames)) return kMaximumFrames;
    if (!(product >= 1.0f)) return 1; // also NaN
    return int32_t(product);
}

void LumicastOptions::UpdateFrameCount() {
    const int32_t frames = FramesOfRange(InfoFloat(this, kStartTime), InfoFloat(this, kEndTime),
                                         InfoFloat(this, kFrameRate));
    InfoSetInt(this, kFrameCount, frames);
}

// 100 frames from 0 to 4 give a rate of 25. The count field keeps what was typed even when the
// rate is limited: 1000 frames over 1 second set the rate to 600, and the count note then shows
// 600.
void LumicastOptions::UpdateFrameRate() {
    const float start = InfoFloat(this, kStartTime);
    float end = InfoFloat(this, kEndTime);
    if (end < start + kMinimumRange) end = start + kMinimumRange;
    const float rate = InfoFloat(this, kFrameCount) / (end - start);
    // If the start is so large that adding 0.01 does not change it, the division can give infinity
    // or NaN. ClampRate limits infinity; NaN, the one value unequal to itself, becomes the minimum
    // rate.
    InfoSetFloat(this, kFrameRate, rate == rate ? ClampRate(rate) : kMinimumRate);
}

void LumicastOptions::ShowTimingHints() {
    const float start = InfoFloat(this, kStartTime), end = InfoFloat(this, kEndTime);
    const float rate = InfoFloat(this, kFrameRate), frames = InfoFloat(this, kFrameCount);
    OSIString value;
    if (end < start + kMinimumRange) {
        value.SetFloat(start + kMinimumRange, 3);
        SetNote(this, kEndNote, &value);
    } else {
        SetNote(this, kEndNote, nullptr);
    }
    const float clamped = ClampRate(rate);
    if (clamped != rate) {
        value.SetFloat(clamped, 3);
        SetNote(this, kRateNote, &value);
    } else {
        SetNote(this, kRateNote, nullptr);
    }
    const int32_t counted = FramesOfRange(start, end, rate);
    // Compared as floats, so a fractional count such as 75.5 also gets a note; counts up to 30000
    // are exact in a float.
    if (float(counted) != frames) {
        value.SetInt(counted);
        SetNote(this, kCountNote, &value);
    } else {
        SetNote(this, kCountNote, nullptr);
    }
}

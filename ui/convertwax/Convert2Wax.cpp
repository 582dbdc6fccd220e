// The Convert2Wax window: its controls, the conversion with its undo step, and the progress bar.
#include "ui/convertwax/Convert2Wax.h"

#include <stdexcept>

#include "geometry/volume/Wax.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"
#include "scene/object/Object.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIWindowTemplate.h"

namespace {
// One hook for all windows of this class; null until it is registered, which Close allows for.
Convert2Wax::RedrawHook gRedraw = nullptr;
constexpr uint32_t kWindowFlags = 8;
} // namespace

void Convert2Wax::SetRedrawHook(RedrawHook hook) {
    gRedraw = hook;
}

Convert2Wax* Convert2Wax::Create(Object* source) {
    Convert2Wax* w = OSICreate<Convert2Wax>(source);
    if (!w) DocumentReportError(kOSIErrMemory);
    return w;
}

Convert2Wax::Convert2Wax(Object* source) : OSIWindow(kTemplate, kWindowFlags) {
    if (!source) throw std::invalid_argument("no object to convert");
    // The id and type are kept instead of the pointer, so a source deleted while the window is
    // open is noticed by Source and never dereferenced.
    sourceId_ = source->GetId();
    sourceType_ = source->GetType();
    hasSource_ = true;
    OSISetControlInt(this, kGridX, 24);
    OSISetControlInt(this, kGridY, 24);
    OSISetControlInt(this, kGridZ, 24);
    // Convert adds one to this value, so the default of 3 asks for k = 4.
    OSISetControlInt(this, kSamples, 3);
    Show(true);
}

void Convert2Wax::ControlChanged(OSIEvent& event) {
    if (event.message == kConvert) {
        Convert();
        // The window closes whether or not the conversion succeeded; a failure has been reported
        // by then.
        Close();
    } else if (event.message == kCancel) {
        Close();
    }
}

Object* Convert2Wax::Source() const {
    if (!hasSource_) return nullptr;
    Object* o = Object::FindById(sourceId_);
    // The type must match too, so an object of another type found under the same id is not
    // converted.
    return o && o->GetType() == sourceType_ ? o : nullptr;
}

void Convert2Wax::Close() {
    // Cleared before the close is posted, because the window still exists until the post is
    // handled, and another convert click in between must find no source.
    hasSource_ = false; // the window no longer acts on it
    OSIPostCloseWindow(this);
    if (gRedraw) gRedraw();
}

void Convert2Wax::Convert() {
    Object* source = Source();
    if (!source) return;
    WaxConversionSize size;
    size.nx = OSIGetControlInt(this, kGridX);
    size.ny = OSIGetControlInt(this, kGridY);
    size.nz = OSIGetControlInt(this, kGridZ);
    size.k = OSIGetControlInt(this, kSamples) + 1;
    source->Regenerate();
    BeginDraw(); // the bar is painted as the rows are sampled
    Wax* wax = ConvertObject(this, source, size);
    // Comes before the test for failure, so that BeginDraw is matched on both paths.
    EndDraw();
    if (!wax) {
        DocumentReportError(kOSIErrMemory);
        return;
    }
    // Replaces the source's name, which ConvertObject has just given it.
    wax->name = "WaxConverted";
    hasSource_ = false;
    // The journal reports a step it cannot keep; the source then stays.
    (void)ReplaceObjectByWax(source, wax);
}

// Once the Wax exists, each failing step deletes it before returning null, so a caller gets either
// a finished object or nothing. A step added here must do the same.
Wax* Convert2Wax::ConvertObject(WaxConversionProgress* window, Object* source,
                                const WaxConversionSize& s) {
    if (!source || !WaxConversionSizeAccepted(s)) return nullptr;
    Wax* wax = Wax::Create(s.nx, s.ny, s.nz);
    if (!wax) return nullptr;
    OSIVector3 centre{0.0f, 0.0f, 0.0f};
    if (FillWaxField(wax, source, s, window, &centre) != kOSINoErr) {
        delete wax;
        return nullptr;
    }
    // The source's placement, moved to the centre of its bounds where the grid is centred.
    OSIMatrix placement = source->GetLocalMatrix();
    placement.Translate(centre.x, centre.y, centre.z);
    wax->Transform(placement, 0);
    wax->name = source->name;
    if (Object* parent = source->GetParent()) {
        // Taken out of its present place first, then hung under the source's parent; a source at
        // the root leaves the Wax where Create put it.
        wax->Unlink();
        parent->AddChild(wax);
    }
    Object* waxShader = wax->GetShader();
    Object* sourceShader = source->GetShader();
    const Project* project = Project::Instance();
    const float now = project ? project->GetTime() : 0.0f;
    // Evaluated left to right: both shaders must exist before the copy, and the key is set only
    // after placement and material are in place.
    if (!waxShader || !sourceShader || waxShader->CopyFrom(sourceShader) != kOSINoErr ||
        wax->SetKeyFrameAt(now, 0x7FFFFFFF) != kOSINoErr) {
        delete wax;
        return nullptr;
    }
    wax->Update();
    if (wax->SetTime(now, 0x7FFFFFFF) != kOSINoErr) {
        delete wax;
        return nullptr;
    }
    return wax;
}

void Convert2Wax::Start(int32_t total) {
    OSIColor grey;
    grey.Set(50, 50, 50);
    SetForeColor(grey);
    // Without a progress area bar_ keeps its previous rectangle, which is empty at first.
    if (OSIControl* area = GetControl(kProgressArea)) bar_ = area->Rect();
    done_ = 0;
    total_ = total;
}

void Convert2Wax::StepProgress() {
    // Guards the divisions below against a total of zero.
    if (total_ <= 0) return;
    OSIRect slice;
    // Both edges come from the running count and not from a fixed slice width, so rounding leaves
    // no gaps. With a total of 3 the edges fall at 0, 42, 85 and 128. With more than 128 rows some
    // slices are empty.
    const int32_t left = bar_.left + (done_ * kBarWidth) / total_;
    ++done_;
    const int32_t right = bar_.left + (done_ * kBarWidth) / total_;
    slice.Set(left, bar_.top, right, bar_.bottom);
    PaintRect(slice);
}

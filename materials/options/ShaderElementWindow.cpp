// The options window base: placement, preview, the nested chain, the undo step and the shared
// controls.
#include "materials/options/ShaderElementWindow.h"

#include <new>

#include "materials/elements/ShaderElement.h"
#include "materials/options/ShaderEditHost.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/events/OSIThread.h"
#include "platform/image/OSIImage.h"
#include "scene/object/Object.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlValues.h"
#include "platform/windows/OSIControlLayerValues.h"

namespace {
// The undo step of the top-level windows: one at a time, for one object.
struct TopLevelStep {
    Object* object = nullptr;
    int32_t windows = 0;
    int32_t id = 0;
};
TopLevelStep gStep;

// Records the step's object as it has become and closes the step; nothing is recorded for an
// object that has gone.
void EndStep() {
    if (Object::IsInScene(gStep.object))
        (void)EndShaderUndo(gStep.object);
    else
        CancelShaderUndo(gStep.object);
    gStep.object = nullptr;
    gStep.windows = 0;
}

// The step a new top-level window on the object takes part in.
int32_t JoinStep(Object* object) {
    if (!object) return 0;
    if (gStep.windows > 0 && gStep.object != object) EndStep();
    if (gStep.windows == 0) {
        (void)BeginShaderUndo(object);
        gStep.object = object;
        ++gStep.id;
    }
    ++gStep.windows;
    return gStep.id;
}
} // namespace

ShaderElementWindow::ShaderElementWindow(uint16_t templateId, ShaderElement* element, int32_t depth,
                                         ShaderElementWindow* parent)
    : OSIWindow(templateId, kCloseBox), depth_(depth), parent_(parent), element_(element) {
    band_ = OSIImage::Create(128, 32);
    if (!band_) throw std::bad_alloc();
    nextOpen_ = sOpen;
    sOpen = this;
    if (depth_ == 0) {
        ShaderEditHost* host = GetShaderEditHost();
        undoStep_ = JoinStep(host ? host->EditedObject() : nullptr);
    }
    OSIPoint at;
    at.Set(int16_t(100 + 32 * depth_), int16_t(100 + 32 * depth_));
    MoveTo(at);
}

ShaderElementWindow::~ShaderElementWindow() {
    delete band_;
    for (ShaderElementWindow** p = &sOpen; *p; p = &(*p)->nextOpen_) {
        if (*p == this) {
            *p = nextOpen_;
            break;
        }
    }
    // Nested windows do not outlive their parent.
    for (ShaderElementWindow* w = sOpen; w; w = w->nextOpen_) {
        if (w->parent_ == this) w->LetGo();
    }
    if (depth_ == 0) {
        if (ShaderEditHost* host = GetShaderEditHost()) host->SetChannelRefreshMask(-1);
        // The step records the object it began with, when the last of its windows closes.
        if (undoStep_ && undoStep_ == gStep.id && --gStep.windows == 0) EndStep();
    }
}

void ShaderElementWindow::LetGo() {
    if (!element_ && !parent_) return;
    element_ = nullptr;
    parent_ = nullptr;
    OSIPostCloseWindow(this);
}

void ShaderElementWindow::ElementDeleted(const ShaderElement* element) {
    for (ShaderElementWindow* w = sOpen; w; w = w->nextOpen_) {
        if (w->element_ == element) {
            // Its own nested windows show parts of the same tree: they go with it.
            for (ShaderElementWindow* c = sOpen; c; c = c->nextOpen_) {
                if (c->parent_ == w) c->LetGo();
            }
            w->LetGo();
        }
    }
}

void ShaderElementWindow::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    DrawPreview();
}

void ShaderElementWindow::DrawPreview() {
    OSIControl* area = GetControl(kOptPreview);
    if (!element_ || !area) return;
    OSIRect r;
    area->GetRect(&r);
    const OSIImage* reference = ShaderReferenceImage();
    OSIRect source;
    source.Set(0, 0, 128, 32);
    for (int32_t b = 0; b < 128; b += 32) {
        for (int32_t y = b; y < b + 32; ++y) {
            uint32_t* row = band_->Row(y - b);
            for (int32_t x = 0; x < 128; ++x)
                row[x] = ShaderPreviewPixel(*element_, reference, float(x) * 0.0078125f,
                                            float(127 - y) * 0.0078125f);
        }
        OSIRect dest;
        dest.Set(r.left, int16_t(r.top + b), r.right, int16_t(r.top + b + 32));
        DrawImage(band_, source, dest);
    }
    DrawExtras();
}

void ShaderElementWindow::RedrawChain() {
    for (ShaderElementWindow* w = this; w; w = w->parent_) {
        w->BeginDraw();
        w->DrawPreview();
        w->EndDraw();
    }
}

void ShaderElementWindow::Changed() {
    RedrawChain();
    if (ShaderEditHost* host = GetShaderEditHost()) host->DrawWorkspaceWindows();
}

void ShaderElementWindow::ControlChanged(OSIEvent& event) {
    const int32_t id = event.message;
    if (id == kOptClose) {
        OSIPostCloseWindow(this);
        return;
    }
    if (!element_) return; // closing: the element has gone
    // Ids 100 + k, 200 + k and 300 + k belong to sub-element k when the element has one;
    // otherwise they are parameters of the window (a colour swatch, a curve area).
    const int32_t group = id / 100, k = id % 100;
    // A render may be evaluating the same tree: edits wait for its step to end.
    struct SceneLock {
        SceneLock() { OSILockGlobalMutex(); }
        ~SceneLock() { OSIUnlockGlobalMutex(); }
    };
    ShaderElement** slot = group >= 1 && group <= 3 && k < 3 ? SubSlot(k) : nullptr;
    if (slot && group == 1) {
        (*slot)->OpenOptions(depth_ + 1, this);
        return;
    }
    bool change = false;
    {
        SceneLock lock;
        if (slot && group == 2) {
            change = ShaderElement::ReplaceFromPopUp(event.control, slot) != nullptr;
        } else if (slot && group == 3) {
            (*slot)->amount = FloatOf(event.control) * 0.01f;
            change = true;
        } else {
            change = ParameterChanged(id, event.control);
        }
    }
    if (change) Changed();
}

void ShaderElementWindow::ShowSubElement(int32_t k) {
    ShaderElement** slot = SubSlot(k);
    if (!slot) return;
    SetIntValue(kOptPopUpSub + k, (*slot)->GetMenuIndex());
    SetFloatValue(kOptAmountSub + k, (*slot)->amount * 100.0f);
}

void ShaderElementWindow::SetIntValue(int32_t id, int32_t value) {
    OSISetControlIntValue(this, id, value);
}

void ShaderElementWindow::SetFloatValue(int32_t id, float value) {
    OSISetControlFloatValue(this, id, value);
}

int32_t ShaderElementWindow::IntValue(int32_t id) const {
    return OSIControlIntValue(this, id);
}

float ShaderElementWindow::FloatValue(int32_t id) const {
    return OSIControlFloatValue(this, id);
}

float ShaderElementWindow::FloatOf(OSIControl* control) {
    float v = 0.0f;
    if (control) control->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
    return v;
}

void ShaderElementWindow::Present(bool withTitle) {
    if (withTitle && element_) SetTitle(element_->GetName());
    Show(true);
}

// The window layer's calls into the controls layer, entered into its tables.
#include "ui/controls/OSIControlsInstall.h"

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIWindowProc.h"
#include "platform/windows/OSIControlLayer.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIWindowTemplate.h"

namespace {

OSIErr LoadHeader(uint16_t id, OSIWindowHeader& header) {
    OSIWindowTemplate t;
    const OSIErr err = OSIWindowTemplate::Load(id, t);
    if (err != kOSINoErr) return err;
    header.size = t.size;
    header.minSize = t.minSize;
    header.maxSize = t.maxSize;
    header.position = t.position;
    header.title = t.title;
    header.flags = t.flags;
    return kOSINoErr;
}

bool BuildControls(OSIWindow* window, uint16_t id, OSIControl** head) {
    OSIWindowTemplate t;
    *head = OSIWindowTemplate::CreateControls(window, id, t);
    return t.valid;
}

OSIControl* NextFocusable(OSIControl* head, OSIControl* after) {
    int16_t passed = 0;
    return head->NextFocusable(after, &passed);
}

void EditChanged(OSIWindow* window, OSIControl* control, OSIEvent& event) {
    bool changed = false;
    control->Key(&event, &changed);
    if (changed) OSINotifyControlChanged(window, control);
}

void ControlsResized(OSIWindow* window, OSIPoint delta) {
    if (!window->GetControls()) return;
    window->BeginDraw();
    window->GetControls()->WindowResized(&delta);
    window->EndDraw();
}

} // namespace

void OSIInstallControls() {
    OSIControlLayer& l = OSIGetControlLayer();
    l.loadHeader = LoadHeader;
    l.buildControls = BuildControls;
    l.deleteChain = [](OSIControl* head) { delete head; };
    l.next = [](OSIControl* c) { return c->GetNext(); };
    l.id = [](OSIControl* c) { return c->GetId(); };
    l.kind = [](OSIControl* c) { return c->GetKind(); };
    l.rect = [](OSIControl* c) { return c->Rect(); };
    l.draw = [](OSIControl* c) { c->Draw(); };
    l.findAt = [](OSIControl* head, OSIPoint p) { return head->FindAt(&p); };
    l.findById = [](OSIControl* head, int32_t id) { return head->FindById(&id); };
    l.nextFocusable = NextFocusable;
    l.show = [](OSIControl* head, bool shown) { head->Show(shown); };
    l.windowResized = [](OSIControl* head, OSIPoint d) { head->WindowResized(&d); };
    l.track = [](OSIControl* c, OSIEvent& e, bool* keep, bool* changed) {
        c->Track(&e, keep, changed);
    };
    l.key = [](OSIControl* c, OSIEvent& e) {
        bool changed = false;
        c->Key(&e, &changed);
        return changed;
    };
    l.activate = [](OSIControl* c, bool on) { c->Activate(on); };
    l.idle = [](OSIControl* c) { c->Idle(); };
    OSIWindowProcHooks& hooks = OSIGetWindowProcHooks();
    hooks.editChanged = EditChanged;
    hooks.controlsResized = ControlsResized;
}

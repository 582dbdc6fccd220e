// The layout editor's pop-up menu: "Window Info..." and one entry per control kind, which adds
// a control of that kind at the clicked point with the next free id.
#include <cstdint>
#include <iterator>

#include "platform/events/OSIEvent.h"
#include "platform/types/OSIStringList.h"
#include "resedit/OSIResFields.h"
#include "resedit/OSIResPropertyDialogs.h"
#include "resedit/OSIResWIND.h"
#include "resedit/OSIResWINDWindow.h"
#include "ui/popups/OSIPopUpHMenu.h"

namespace {
// In the order of the control kinds' index, after the window's own entry and a separator.
constexpr const char* kItems[] = {
    "0Window Info...#",
    "---",
    "0Button#",
    "0Default Button#",
    "0Color#",
    "0Group#",
    "0Check Box#",
    "0Picture#",
    "0User#",
    "0Radio Button#",
    "0Tab#",
    "0Text#",
    "0Edit#",
    "0Edit Number#",
    "0Slider#",
    "0Simple Slider#",
    "0List#",
    "0Horizontal Scroll#",
    "0Vertical Scroll#",
    "0Menu#",
    "0Picture Radio Button#",
    "0Arrow PopUp Menu#",
};
static_assert(std::size(kItems) == 2 + OSIResControl::kKindCount);
} // namespace

int32_t OSIResWINDWindow::NextControlID() const {
    int32_t next = 0;
    if (const OSIResWINDData* t = Template())
        for (const OSIResControl* c = t->controls; c; c = c->next)
            // An id of INT32_MAX leaves nothing above it; the next id stays there.
            if (c->id >= next) next = c->id == INT32_MAX ? c->id : c->id + 1;
    return next;
}

void OSIResWINDWindow::RunPopUpMenu(OSIEvent& e) {
    if (!Template()) return;
    const int32_t next = NextControlID();
    OSIStringList items;
    for (const char* item : kItems)
        items.Append(OSIString(item));
    OSIPoint at = e.where;
    LocalToGlobal(at);
    const OSIStringList* chosen = nullptr;
    const int32_t choice = OSIPopUpHMenu::Run(at, &items, &chosen);
    // The menu's tracking may have let the resource go.
    OSIResWINDData* t = Template();
    if (choice < 0 || !t) return;
    if (choice == 0) {
        OSIResEditWindow::Create(this, t);
        return;
    }
    if (choice > OSIResControl::kKindCount) return;
    OSIResControl* control = OSIResControl::Create(choice - 1);
    if (!control) return;
    control->id = next;
    control->SyncLanguages();
    t->controls = OSIResControl::Append(t->controls, control);
    control->rect = OSIResMoved(control->rect, e.where.h, e.where.v);
    InvalRect(&control->rect);
}

#include "app/infowin/TinInfo.h"

#include "app/workspace/WorkSpace.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"

TinInfo::TinInfo(Object* tin) : ObjectInfo(tin, kTemplate) {
    // The base's destructor stops its thread and takes the window down again.
    throw 0;
}

void TinInfo::ControlChanged(OSIEvent& event) {
    if (event.message != kInfoOK && event.message != kInfoCancel) return;
    OSIPostCloseWindow(this);
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}

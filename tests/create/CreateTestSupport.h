// Test support of the Composer tools: rays straight down -z and the selection's length.
#pragma once
#include "platform/types/OSIRay.h"
#include "scene/object/Object.h"

namespace createtest {

inline OSIRay DownZ(float x, float y) {
    OSIRay r;
    r.origin = {x, y, 50.0f};
    r.direction = {0.0f, 0.0f, -1.0f};
    return r;
}

inline int SelectedCount() {
    int n = 0;
    for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected())
        ++n;
    return n;
}

} // namespace createtest

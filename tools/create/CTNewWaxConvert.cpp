/*
 * Hands the head of the selection list to the wax conversion window on a press.
 */
#include "tools/create/CTNewWaxConvert.h"

#include "scene/object/Object.h"
#include "ui/convertwax/Convert2Wax.h"

CTNewWaxConvert::CTNewWaxConvert() {
    InitOrThrow("ctWV"_4cc, 4225, 212, 59);
    Convert2Wax::SetRedrawHook(InvalidateViews); // the views once a window closes
}

int32_t CTNewWaxConvert::MouseDown(ToolContext* context) {
    if (PickOnPress(context->camera, context->pickRay)) InvalidateViews();
    // Opened before the pick is released: an object picked by this press is on the selection list
    // only until then.
    OpenConvertWindow(Object::SelectionList());
    (void)ReleasePick();
    return kCTRedrawAll;
}

void CTNewWaxConvert::OpenConvertWindow(Object* object) {
    if (!object) return;
    const OSIType type = object->GetType();
    if (type == "BSPH"_4cc || type == "MESH"_4cc) (void)Convert2Wax::Create(object);
}

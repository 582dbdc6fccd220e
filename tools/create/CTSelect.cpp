/*
 * Tests what lies under the pointer on every drag event and calls Select or Deselect only on an
 * object not yet in the state the press calls for. The mode must be reset by MouseDown, since
 * MouseDrag settles it once and keeps it.
 */
#include "tools/create/CTSelect.h"

#include "scene/object/Object.h"

namespace {
constexpr int32_t kBeforeFirst = 0;
constexpr int32_t kOnEmptySpace = 1;
constexpr int32_t kSelecting = 2;
constexpr int32_t kDeselecting = 3;
} // namespace

CTSelect::CTSelect() {
    InitOrThrow("ctSE"_4cc, 4100, 212, 0);
}

int32_t CTSelect::MouseDown(ToolContext*) {
    mode = kBeforeFirst;
    return 0;
}

int32_t CTSelect::MouseDrag(ToolContext* context) {
    if (mode == kOnEmptySpace) return 0;
    const OSIRay& ray = context->pickRay;
    int32_t bits = 0;
    Object* object = FindObjectAt(context->camera, ray, &bits);
    if (!object) {
        // Crossing empty space later in a press leaves the selection alone.
        if (mode != kBeforeFirst) return 0;
        mode = kOnEmptySpace;
        return ClearSelection() ? kCTRedrawAll : 0;
    }
    // Every bit reported by the hit must be set; a partial match counts as unselected.
    const bool selected = (object->flags & uint32_t(bits)) == uint32_t(bits);
    if (mode == kBeforeFirst) mode = selected ? kDeselecting : kSelecting;
    if (mode == kSelecting && !selected) {
        object->Select(&ray);
        return kCTRedrawAll;
    }
    if (mode == kDeselecting && selected) {
        object->Deselect(&ray);
        return kCTRedrawAll;
    }
    return 0;
}

int32_t CTSelect::MouseUp(ToolContext*) {
    return 0;
}

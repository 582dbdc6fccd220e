// CTSelect: selects and deselects objects by pressing and dragging over them. The first event
// of a press settles what the whole press does: on an unselected object it selects, on a
// selected one it deselects, on empty space it clears the selection and then does nothing.
#pragma once
#include "tools/create/CT.h"

class CTSelect : public CT {
public:
    // Throws when its picture cannot be read.
    CTSelect();
    ~CTSelect() override = default;

    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;

    // 0 before the first event of a press, 1 began on empty space, 2 selects, 3 deselects.
    int32_t mode = 0;
};

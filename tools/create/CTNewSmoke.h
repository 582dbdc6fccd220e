// The smoke creation tool: the press fixes the centre on the view's work plane, the drag the
// radius (three circles preview the sphere), the release makes the smoke volume, keys it and
// records its creation as one undo step. A click makes a volume of radius 0.
#pragma once
#include "tools/create/CT.h"

class CTNewSmoke : public CT {
public:
    CTNewSmoke();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    // The volume of the centre and the radius |edge point - centre|, keyed at the current time.
    void BuildSmoke();

    int32_t dragging = 0;
    OSIVector3 centre{};
    OSIVector3 edgePoint{};
};

// CTObjectXForm: the base of the tools that move, turn and scale the selected objects in the
// camera views. The press settles what the tool works on (the selection, or the object under
// the pointer for this press only), takes the selection's centre and requires a key frame of
// every selected object at the current time; each drag hands every selected object to the
// tool's ApplyToObject; the release stores the placements in the key frames as one undo step.
#pragma once
#include "app/toolpalette/ToolDrawer.h"
#include "platform/types/OSIMatrix.h"
#include "tools/create/CT.h"

class CTObjectXForm : public CT {
public:
    CTObjectXForm() = default;
    ~CTObjectXForm() override = default;

    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;

    // One drag step applied to one selected object; the base does nothing.
    virtual void ApplyToObject(ToolContext* context, Object* object);

    // Drag events handled since the press (0 during the first, right after the press).
    int32_t dragCount = 0;
    // The press found every selected object keyed at the current time.
    bool active = false;
    // The selection's centre at the press.
    OSIVector3 centre{};
    // The work-plane points of the previous event and of the one being handled.
    OSIVector3 previousPoint{};
    OSIVector3 currentPoint{};
};

// The world matrix T(c) x inner x T(-c): `inner` about the point c.
OSIMatrix MatrixAbout(const OSIVector3& c, const OSIMatrix& inner);

// The drawer of the object transform tools.
class CTObjectXFormDrawer : public ToolDrawer {
public:
    CTObjectXFormDrawer();
};

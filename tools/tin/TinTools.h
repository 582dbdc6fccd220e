// The cage tools of the Tin workspace: drag a cage vertex parallel to the view, and insert a
// vertex at the centre of the cage face under the mouse. While one is current the cage is drawn
// over the view. Each edit is one undo step that also puts the cage into the keyframes, so the
// next evaluation of the Tin keeps it; no task steps are recorded.
#pragma once
#include <cstdint>

#include "app/tools/Tool.h"
#include "platform/types/OSIRay.h"
#include "platform/types/OSIVector.h"

struct TinVertex;

class BasicTinTool : public Tool {
public:
    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t Activate() override { return kToolRedrawFull | kToolRedrawOthers; }
    int32_t Deactivate() override { return kToolRedrawFull | kToolRedrawOthers; }
    // The cage's edges as black lines through the view matrix.
    void DrawFeedback(OSIContext* context, ToolContext* c) override;

    // The cage vertex nearest the view point in x and y, within 8 view units (the first of
    // equally near ones); null otherwise.
    static TinVertex* PickCageVertex(Object* object, const OSIMatrix& m, const OSIVector3& point);
};

class TinMoveTool : public BasicTinTool {
public:
    TinMoveTool();
    int32_t MouseDown(ToolContext* c) override;
    // The vertex moves by the mouse's step in the view plane and keeps its view depth.
    int32_t MouseDrag(ToolContext* c) override;
    // The cage into the keyframe at the current time, one undo step.
    int32_t MouseUp(ToolContext* c) override;

    TinVertex* dragVertex = nullptr; // picked at each press
};

class TinInsertVertex : public BasicTinTool {
public:
    TinInsertVertex();
    // The face under the mouse (the nearest in front of the view's near plane) split at its
    // centre, one undo step of the whole Tin.
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext*) override { return 0; }
    int32_t MouseUp(ToolContext*) override { return 0; }

    // The ray under the mouse in object coordinates; false when the matrix cannot give one.
    static bool BuildPickRay(ToolContext* c, OSIRay* ray);
};

// Registers the makers of the cage tools with the tool set.
void RegisterTinTools();

// SnapsTool (snSN): the snap points of a mesh, vertices to which a brush stroke can be pinned.
// An alt-click in a model view runs it: a click near an enabled snap point removes it, elsewhere
// the corner nearest the pointer of the face under it becomes one; each toggle is one undo
// level of the whole snap list. The view also calls its filters before a snap-using tool's
// events, which keep the stroke's points on the active snap point, and its hover search.
#pragma once
#include "app/tools/SnapFilter.h"
#include "tools/sculpt/BasicMeshBrushTool.h"

class SnapsTool : public BasicMeshBrushTool, public SnapFilter {
public:
    SnapsTool();
    // A mesh, with or without a keyframe.
    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 0; }
    int32_t MouseDown(ToolContext* c) override;
    int32_t UsesSnaps() override { return 0; }

    int32_t SnapMouseDown(ToolContext* c) override;
    int32_t SnapMouseDrag(ToolContext* c) override;
    int32_t SnapMouseStillDown(ToolContext* c) override;
    int32_t SnapMouseUp(ToolContext*) override { return 0; }
    ListNode* FindNearestSnap(ToolContext* c) override;
};

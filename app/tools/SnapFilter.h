// What the model view asks of the snap tool (snSN), which the sculpting tools build: it keeps a
// gesture on the active snap point of the edited mesh and finds the snap point under the
// pointer. The snap tool derives from Tool and from this; the view finds it by its id.
#pragma once
#include <cstdint>

struct ListNode;
struct ToolContext;

class SnapFilter {
public:
    virtual ~SnapFilter() = default;
    // Each answers a tool result word.
    virtual int32_t SnapMouseDown(ToolContext* context) = 0;
    virtual int32_t SnapMouseDrag(ToolContext* context) = 0;
    virtual int32_t SnapMouseStillDown(ToolContext* context) = 0;
    virtual int32_t SnapMouseUp(ToolContext* context) = 0;
    // The enabled snap point nearest the pointer within the catch distance, with the record's
    // current point moved onto its projection; null when there is none.
    virtual ListNode* FindNearestSnap(ToolContext* context) = 0;
};

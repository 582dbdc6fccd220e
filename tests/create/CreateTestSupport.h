// Test support of the Composer tools: rays straight down -z, the selection's length, an
// object's world points, the key-frame offers the tools make, and a press-drag-release driver
// that fills the tool context as the camera view does.
#pragma once
#include <algorithm>
#include <vector>

#include "app/tools/Tool.h"
#include "app/views/ModelViewServices.h"
#include "platform/types/OSIRay.h"
#include "scene/object/MeshRecords.h"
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

// The object's points in world space, in list order.
inline std::vector<OSIVector3> WorldPoints(Object* o) {
    std::vector<OSIVector3> out;
    OSIMatrix identity;
    identity.SetIdentity();
    for (MeshVertex* v = o->TransformToView(identity); v; v = v->next)
        out.push_back(v->viewPosition);
    return out;
}

// The centre of the object's world box.
// An object's children in order.
inline std::vector<Object*> Children(Object* o) {
    std::vector<Object*> out;
    for (Object* c = o->GetFirstChild(); c; c = c->GetNextSibling())
        out.push_back(c);
    return out;
}

inline OSIVector3 WorldCentre(Object* o) {
    const std::vector<OSIVector3> p = WorldPoints(o);
    OSIVector3 lo = p.at(0), hi = p.at(0);
    for (const OSIVector3& v : p) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
}

// Logs the objects the tools offer key frames for (null: the selection).
class OfferProbe : public ModelViewServices {
public:
    void ShowModelWindowMenu(OSIPoint, ModelWindow*, Object*) override {}
    void OfferKeyFrame(Object* object) override { offers.push_back(object); }
    std::vector<Object*> offers;
};

// Drives one tool as the camera view does: a press calls MouseDown and at once MouseDrag with
// the same record; after every event the previous point becomes the current one.
struct Gesture {
    Tool* tool;
    ToolContext context{};

    Gesture(Tool* t, Object* camera) : tool(t) { context.camera = camera; }
    int32_t Press(float x, float y) {
        context.startPoint = context.previousPoint = context.currentPoint = {x, y};
        const int32_t r = tool->MouseDown(&context) | tool->MouseDrag(&context);
        context.previousPoint = context.currentPoint;
        return r;
    }
    int32_t Drag(float x, float y) {
        context.currentPoint = {x, y};
        const int32_t r = tool->MouseDrag(&context);
        context.previousPoint = context.currentPoint;
        return r;
    }
    int32_t Release() { return tool->MouseUp(&context); }
};

} // namespace createtest

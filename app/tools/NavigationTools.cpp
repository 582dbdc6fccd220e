#include "app/tools/NavigationTools.h"

#include <cmath>

#include "app/tools/ToolRegistry.h"
#include "scene/document/Project.h"
#include "scene/object/Object.h"

namespace {
constexpr int32_t kNamesList = 200;
constexpr float kTrackballScale = 10.0f;
constexpr float kBankPerPixel = 0.01f;
constexpr double kZoomPerPixel = 0.004;

// The drag since the previous event, in pixels (y downwards).
OSIVector2 DragOf(const ToolContext* c) {
    OSIVector2 d;
    c->currentPoint.Subtract(d, c->previousPoint);
    return d;
}

// m := r x m, then the rows of m are brought back to unit length.
void TurnBy(const OSIMatrix& r, OSIMatrix& m) {
    r.Multiply(m, m);
    m.NormalizeRows();
}

// Turns m like a trackball by the drag: 0.01 radians per pixel about the axis across the drag.
void TurnByTrackball(const ToolContext* c, OSIMatrix& m) {
    const OSIVector2 d = DragOf(c);
    OSIMatrix r;
    r.SetIdentity();
    r.RotateTrackball(d.x, d.y, kTrackballScale);
    TurnBy(r, m);
}
} // namespace

int32_t BasicModelingTool::AcceptsObject(Object* object) {
    if (!object) return 0;
    const OSIType type = object->GetType();
    return type == "MESH"_4cc || type == "BSPH"_4cc || type == "WAX "_4cc || type == "TIN "_4cc ? 1
                                                                                                : 0;
}

int32_t BasicModelingTool::MouseUp(ToolContext*) {
    SetDocumentModified();
    return kToolRedrawFull;
}

BMMove::BMMove() {
    InitOrThrow("bmMO"_4cc, 3000, kNamesList, 0);
}

int32_t BMMove::MouseDrag(ToolContext* context) {
    const OSIVector2 d = DragOf(context);
    context->viewPan.Translate(d.x, -d.y, 0.0f);
    return kToolRedrawQuick;
}

BMZoom::BMZoom() {
    InitOrThrow("bmZO"_4cc, 3001, kNamesList, 1);
}

int32_t BMZoom::MouseDrag(ToolContext* context) {
    const OSIVector2 d = DragOf(context);
    const auto f = float(1.0 + kZoomPerPixel * double(d.y));
    // A drag of 250 pixels or more upwards in one step would collapse or mirror the view.
    if (!(f > 0.0f) || !std::isfinite(f)) return 0;
    context->viewZoom.Scale(f, f, f);
    return kToolRedrawQuick;
}

BMRotate::BMRotate() {
    InitOrThrow("bmRO"_4cc, 3002, kNamesList, 2);
}

int32_t BMRotate::MouseDrag(ToolContext* context) {
    TurnByTrackball(context, context->viewRotation);
    return kToolRedrawQuick;
}

BMBank::BMBank() {
    InitOrThrow("bmBA"_4cc, 3003, kNamesList, 3);
}

int32_t BMBank::MouseDrag(ToolContext* context) {
    const OSIVector2 d = DragOf(context);
    OSIMatrix r;
    r.SetRotation(kBankPerPixel * d.x, 0.0f, 0.0f, 1.0f);
    TurnBy(r, context->viewRotation);
    return kToolRedrawQuick;
}

BMLight::BMLight() {
    InitOrThrow("bmLI"_4cc, 3004, kNamesList, 4);
}

int32_t BMLight::MouseDrag(ToolContext* context) {
    TurnByTrackball(context, context->lightRotation);
    return kToolRedrawQuick;
}

void RegisterNavigationTools() {
    static ToolMakerOf<BMMove> move;
    static ToolMakerOf<BMZoom> zoom;
    static ToolMakerOf<BMRotate> rotate;
    static ToolMakerOf<BMBank> bank;
    static ToolMakerOf<BMLight> light;
    // The ids are the tool set's own, so registering cannot be refused.
    (void)RegisterToolMaker("bmMO"_4cc, &move);
    (void)RegisterToolMaker("bmZO"_4cc, &zoom);
    (void)RegisterToolMaker("bmRO"_4cc, &rotate);
    (void)RegisterToolMaker("bmBA"_4cc, &bank);
    (void)RegisterToolMaker("bmLI"_4cc, &light);
}

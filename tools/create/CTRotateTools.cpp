/*
 * Turns each drag step into a small matrix about the centre taken at the press and applies it to
 * one object at a time. The trackball and bank tools build their rotation in view space and carry
 * it into world space with InWorld, the axis tools rotate in world space directly, and the scale
 * tool works along the object's own axes. The scale tool and its options window share scaleMode,
 * which the window writes only on confirmation.
 */
#include "tools/create/CTRotateTools.h"

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "scene/camera/Camera.h"
#include "scene/handles/TwoPointHandles.h"
#include "scene/object/Object.h"
#include "ui/controls/OSIWindowTemplate.h"

namespace {
constexpr float kRadiansPerPixel = 0.01f;
constexpr float kTrackballScale = 10.0f;

void TransformSelectedParts(Object* object, const OSIMatrix& m) {
    object->Transform(m, int32_t(kTransformSelectedHandles));
}

// The view's rotation V; a context without a camera leaves the identity.
OSIMatrix ViewRotation(ToolContext* c) {
    // Starts as the identity because the cast gives null for a context whose camera is not a
    // Camera.
    OSIMatrix v;
    v.SetIdentity();
    if (auto* camera = dynamic_cast<Camera*>(c->camera)) camera->ComputeViewMatrix(v);
    v.ExtractRotation();
    return v;
}

// V^-1 x r x V: a rotation given in view space, as a world rotation.
OSIMatrix InWorld(const OSIMatrix& r, ToolContext* c) {
    const OSIMatrix v = ViewRotation(c);
    OSIMatrix inverse = v;
    inverse.Invert();
    OSIMatrix a, b;
    // Multiply writes the receiver times its second argument into its first, so a is V^-1 x r and
    // b is a x V.
    inverse.Multiply(a, r);
    a.Multiply(b, v);
    return b;
}

// Reads the context's points, not the tool's members of the same names, which hold work-plane
// points.
float DragX(const ToolContext* c) {
    return c->currentPoint.x - c->previousPoint.x;
}
} // namespace

CTRotateObject::CTRotateObject() {
    InitOrThrow("ctOR"_4cc, 4145, 212, 12);
}

void CTRotateObject::ApplyToObject(ToolContext* c, Object* object) {
    OSIMatrix r;
    r.SetIdentity();
    r.RotateTrackball(DragX(c), c->currentPoint.y - c->previousPoint.y, kTrackballScale);
    r.NormalizeRows();
    TransformSelectedParts(object, MatrixAbout(centre, InWorld(r, c)));
}

CTBankObject::CTBankObject() {
    InitOrThrow("ctOB"_4cc, 4146, 212, 13);
}

void CTBankObject::ApplyToObject(ToolContext* c, Object* object) {
    OSIMatrix r;
    // Ten pixels to the right give 0.01 x 10 = 0.1 radian about the view's z axis.
    r.SetRotation(kRadiansPerPixel * DragX(c), 0, 0, 1);
    r.NormalizeRows();
    TransformSelectedParts(object, MatrixAbout(centre, InWorld(r, c)));
}

CTRotateAxisObject::CTRotateAxisObject(OSIType toolId, int32_t picture, int32_t nameIndex,
                                       OSIVector3 axis)
    : axis_(axis) {
    InitOrThrow(toolId, picture, 212, nameIndex);
}

void CTRotateAxisObject::ApplyToObject(ToolContext* c, Object* object) {
    OSIMatrix r;
    r.SetRotation(kRadiansPerPixel * DragX(c), axis_.x, axis_.y, axis_.z);
    r.NormalizeRows();
    // No InWorld here: the axis is already a world axis, so the camera's direction has no effect.
    TransformSelectedParts(object, MatrixAbout(centre, r));
}

CTRotateXObject::CTRotateXObject() : CTRotateAxisObject("ctOx"_4cc, 4147, 14, {1, 0, 0}) {}
CTRotateYObject::CTRotateYObject() : CTRotateAxisObject("ctOy"_4cc, 4148, 15, {0, 1, 0}) {}
CTRotateZObject::CTRotateZObject() : CTRotateAxisObject("ctOz"_4cc, 4149, 16, {0, 0, 1}) {}

CTScaleObject::CTScaleObject() {
    InitOrThrow("ctOS"_4cc, 4150, 212, 17);
}

void CTScaleObject::ApplyToObject(ToolContext* c, Object* object) {
    // The factor of one step stays within 0.9 to 1.1: 10 pixels give 1.05, while 30 would give
    // 1.15 and are cut to 1.1. A fast drag therefore cannot collapse or mirror the object through
    // a zero or negative factor.
    float s = 1.0f + 0.005f * DragX(c);
    if (s > 1.1f)
        s = 1.1f;
    else if (s < 0.9f)
        s = 0.9f;
    OSIMatrix q = object->GetLocalMatrix();
    q.ExtractRotation();
    OSIMatrix inverse = q;
    inverse.Invert();
    OSIMatrix scale;
    scale.SetIdentity();
    switch (scaleMode) {
    case 0:
        scale.Scale(s, s, s);
        break;
    case 1:
        scale.Scale(s, 1, 1);
        break;
    case 2:
        scale.Scale(1, s, 1);
        break;
    case 3:
        scale.Scale(1, 1, s);
        break;
    default:
        break;
    }
    OSIMatrix a, inner;
    // Builds q x scale x q^-1: into the object's axes, scale there, and back. For the uniform mode
    // the rotations cancel out.
    q.Multiply(a, scale);
    a.Multiply(inner, inverse);
    TransformSelectedParts(object, MatrixAbout(centre, inner));
}

int32_t CTScaleObject::OpenOptions() {
    (void)OSICreate<CTScaleObjectOptions>(this); // it deletes itself once closed
    return 0;
}

CTScaleObjectOptions::CTScaleObjectOptions(CTScaleObject* tool)
    : OSIWindow(kTemplate, kCloseBox), tool_(tool) {
    OSISetControlInt(this, kMode, tool->scaleMode);
    if (!IsVisible()) Show(true);
}

void CTScaleObjectOptions::ControlChanged(OSIEvent& event) {
    // The close is only posted, so events may still arrive before it happens; the flag keeps them
    // from changing the tool or posting a second close.
    if (closing_) return;
    if (event.message == kConfirm) {
        tool_->scaleMode = OSIGetControlInt(this, kMode);
    } else if (event.message != kCancel) {
        // A change of the mode control itself lands here and leaves the tool alone until it is
        // confirmed.
        return;
    }
    closing_ = true;
    OSIPostCloseWindow(this);
}

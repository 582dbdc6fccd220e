/*
 * Turns pointer movement into a translation of one object through Object::Transform. The tools
 * differ in where the displacement comes from: work-plane points, pointer pixels times a fixed
 * factor, a ray's hit on an upright plane, or the lowest vertex. The drop passes kTransformWorld,
 * while the others move the selected parts.
 */
#include "tools/create/CTMoveTools.h"

#include <algorithm>

#include "scene/camera/Camera.h"
#include "scene/handles/TwoPointHandles.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"

namespace {
// World units per pixel of the axis moves, whatever the view's zoom.
constexpr float kUnitsPerPixel = 0.5f;

void Translate(Object* object, float x, float y, float z, uint32_t mode) {
    OSIMatrix m;
    m.SetIdentity();
    m.Translate(x, y, z);
    object->Transform(m, int32_t(mode));
}

void TranslateSelectedParts(Object* object, float x, float y, float z) {
    Translate(object, x, y, z, kTransformSelectedHandles);
}
} // namespace

CTMoveObject::CTMoveObject() {
    InitOrThrow("ctOM"_4cc, 4140, 212, 7);
}

void CTMoveObject::ApplyToObject(ToolContext*, Object* object) {
    TranslateSelectedParts(object, currentPoint.x - previousPoint.x,
                           currentPoint.y - previousPoint.y, currentPoint.z - previousPoint.z);
}

CTMoveXObject::CTMoveXObject() {
    InitOrThrow("ctOX"_4cc, 4142, 212, 9);
}

void CTMoveXObject::ApplyToObject(ToolContext* c, Object* object) {
    TranslateSelectedParts(object, kUnitsPerPixel * (c->currentPoint.x - c->previousPoint.x), 0, 0);
}

CTMoveYObject::CTMoveYObject() {
    InitOrThrow("ctOY"_4cc, 4143, 212, 10);
}

void CTMoveYObject::ApplyToObject(ToolContext* c, Object* object) {
    // Previous minus current, because pointer y grows downward: going from 120 up to 100 gives 0.5
    // * 20 = 10 units upward.
    TranslateSelectedParts(object, 0, kUnitsPerPixel * (c->previousPoint.y - c->currentPoint.y), 0);
}

CTMoveZObject::CTMoveZObject() {
    InitOrThrow("ctOZ"_4cc, 4144, 212, 11);
}

void CTMoveZObject::ApplyToObject(ToolContext* c, Object* object) {
    // Horizontal pointer movement drives z: 8 pixels to the right give +4 units.
    TranslateSelectedParts(object, 0, 0, kUnitsPerPixel * (c->currentPoint.x - c->previousPoint.x));
}

CTLiftObject::CTLiftObject() {
    InitOrThrow("ctOL"_4cc, 4141, 212, 8);
}

void CTLiftObject::ApplyToObject(ToolContext* c, Object* object) {
    auto* camera = dynamic_cast<Camera*>(c->camera);
    if (!camera) return;
    const OSIVector3 up{0.0f, 1.0f, 0.0f};
    OSIVector3 d, side, n;
    previousPoint.Subtract(d, camera->eye);
    // Two cross products with `up` leave just the horizontal part of the line between eye and
    // point, so the plane stands upright and faces the eye. For d = (0, -1, -5), n lies along z.
    d.Cross(side, up);
    side.Cross(n, up);
    Vector3Normalize(n);
    float t = 0.0f;
    if (!c->pickRay.HitPlane(previousPoint, n, t)) return;
    OSIVector3 q;
    c->pickRay.PointAt(q, t);
    TranslateSelectedParts(object, 0, q.y - previousPoint.y, 0);
}

CTDropToFloor::CTDropToFloor() {
    InitOrThrow("ctOD"_4cc, 4151, 212, 57);
}

void CTDropToFloor::ApplyToObject(ToolContext*, Object* object) {
    if (dragCount != 0 || !object->vertices) return;
    const OSIMatrix w = object->GetWorldMatrix();
    float lowest = MatrixTransformPoint(w, object->vertices->position).y;
    for (MeshVertex* v = object->vertices->next; v; v = v->next)
        lowest = std::min(lowest, MatrixTransformPoint(w, v->position).y);
    // A lowest vertex at y = -3 gives a move of +3, one at 7.5 a move of -7.5.
    Translate(object, 0, -lowest, 0, kTransformWorld);
}

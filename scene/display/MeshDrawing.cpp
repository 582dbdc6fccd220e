// Drawing an object in a model view: every vertex is moved into view space here, and only the
// faces that face the viewer (counter-clockwise in x-y, y up) reach the context, all in one
// triangle primitive with a colour per corner.
#include "platform/draw/OSIContext.h"
#include "scene/display/DisplaySettings.h"
#include "scene/display/FaceCorners.h"
#include "scene/object/Object.h"

namespace {
template <class Face>
void DrawFaceList(Object& o, const Face* faces, OSIContext* context, const OSIMatrix& view) {
    const OSIMatrix m = view;
    // Every vertex once, however many faces share it (and also when none does).
    for (MeshVertex* v = o.vertices; v; v = v->next)
        v->drawPosition = MatrixTransformPoint(m, v->position);
    context->Begin(OSIContext::kTriangles);
    for (const Face* f = faces; f; f = f->next) {
        if (!FaceResolved(*f)) continue;
        const MeshVertex* corner[3] = {FaceCorner(*f, 0), FaceCorner(*f, 1), FaceCorner(*f, 2)};
        const OSIVector3 &a = corner[0]->drawPosition, &b = corner[1]->drawPosition,
                         &c = corner[2]->drawPosition;
        // Zero-area faces count as facing the viewer.
        if ((b.x - a.x) * (c.y - a.y) < (c.x - a.x) * (b.y - a.y)) continue;
        for (const MeshVertex* v : corner) {
            context->Color(v->displayColour);
            context->Vertex(&v->drawPosition.x);
        }
    }
    context->End();
}
} // namespace

void Object::Draw(OSIContext* context, const OSIMatrix& view, uint32_t flags) {
    DrawMesh(context, view, flags);
}

void Object::DrawMesh(OSIContext* context, const OSIMatrix& view, uint32_t flags) {
    if ((flags & 2) && lowDetailFaces && GetDisplaySettings().lowDetailInModelViews)
        DrawLowDetailFaces(context, view);
    else
        DrawFaces(context, view);
}

void Object::DrawFaces(OSIContext* context, const OSIMatrix& view) {
    DrawFaceList(*this, faces, context, view);
}

void Object::DrawLowDetailFaces(OSIContext* context, const OSIMatrix& view) {
    DrawFaceList(*this, lowDetailFaces, context, view);
}

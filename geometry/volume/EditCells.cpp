// Editing display of volume objects from their polygoniser's cells.
#include "geometry/volume/EditCells.h"

#include "geometry/volume/Polygonizer.h"
#include "platform/draw/OSIContext.h"
#include "scene/object/Object.h"

namespace {
// A crossing shared by several triangles is visited once for each of them, so a visitor must give
// the right result on repeats.
template <class Visit> void ForEachCorner(Polygonizer& p, Visit visit) {
    ForEachEditTriangle(p, [&](const PolygonizerEdgeVertex& a, const PolygonizerEdgeVertex& b,
                               const PolygonizerEdgeVertex& c) {
        visit(a);
        visit(b);
        visit(c);
    });
}
} // namespace

void ShadeEditCells(Polygonizer& p, const OSIVector3& light, const OSIMatrix& view) {
    OSIMatrix m = view;
    m.Invert();
    OSIVector3 l = MatrixTransformPoint(m, light);
    // The inverse of a scaled view would change the light's length, and the shading divides only
    // by the normal's length, so the light must be of length one here.
    Vector3Normalize(l);
    const float direction[3] = {l.x, l.y, l.z};
    p.ShadeCells(direction);
}

void DrawEditCells(Polygonizer& p, OSIContext* context, const OSIMatrix& view, bool tinted,
                   const float tint[3]) {
    OSIMatrix saved;
    context->GetMatrix(&saved);
    context->MultMatrix(view);
    context->Begin(OSIContext::kTriangles);
    ForEachCorner(p, [&](const PolygonizerEdgeVertex& e) {
        // Mean of the shades that ShadeEditCells left in the cells, so that must run first: shades
        // 1.0 and 0.2 give 0.6. A crossing touched only by zero-area triangles has weight 0 and is
        // drawn with grey 0.
        const float g = e.shadeWeight > 0.0f ? e.shadeSum / e.shadeWeight : 0.0f;
        if (tinted)
            context->Color(0.1f * g + tint[0], 0.1f * g + tint[1], 0.1f * g + tint[2], 1.0f);
        else
            context->Color(g, g, g, 1.0f);
        context->Vertex(e.x, e.y, e.z);
    });
    context->End();
    context->LoadMatrix(saved);
}

void EditCellBounds(Polygonizer& p, const OSIMatrix* matrix, OSIBox3* box) {
    *box = OSIBox3{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    OSIMatrix m;
    if (matrix)
        m = *matrix;
    else
        m.SetIdentity();
    bool first = true;
    ForEachCorner(p, [&](const PolygonizerEdgeVertex& e) {
        const OSIVector3 q = MatrixTransformPoint(m, OSIVector3{e.x, e.y, e.z});
        // The first corner replaces the zero box; extending it instead would always pull the
        // origin into the bounds.
        if (first)
            box->Set(q, q);
        else
            box->Extend(q);
        first = false;
    });
}

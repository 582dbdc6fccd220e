// How a volume object (Wax, BioSphere) shows itself while it is edited: straight from the cells
// of its whole-volume polygoniser, without building mesh records. A grey per crossing from the
// triangles around it, optionally tinted, and the box of every triangle corner.
#pragma once
#include <cstdint>

#include "geometry/volume/Polygonizer.h"
#include "platform/types/OSIBox.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIVector.h"

class OSIContext;

// The one walk over the triangles the polygoniser's cells hold, in cell order, each cell's in
// its case-table row's order: visit(a, b, c) with the three corner crossings.
template <class Visit> void ForEachEditTriangle(Polygonizer& p, Visit&& visit) {
    PolygonizerCell* cells = p.GetCells();
    const int32_t n = p.GetCellCount();
    for (PolygonizerCell* c = cells; c < cells + n; ++c) {
        const PolygonizerCaseRow* row = p.Row(c);
        const uint8_t* t = row->Triangles();
        for (int i = 0; i < row->TriangleCount(); ++i, t += 3)
            visit(*p.EdgeVertex(c, t[0]), *p.EdgeVertex(c, t[1]), *p.EdgeVertex(c, t[2]));
    }
}

// The light (a unit direction in view space) brought into the cells' space through the inverse
// of the view rotation, then every cell shaded.
void ShadeEditCells(Polygonizer& p, const OSIVector3& light, const OSIMatrix& view);
// Every triangle of every cell as one triangle primitive through the view: grey g untinted,
// 0.1 g plus the tint colour when tinted. The context's matrix is put back afterwards.
void DrawEditCells(Polygonizer& p, OSIContext* context, const OSIMatrix& view, bool tinted,
                   const float tint[3]);
// The box of every triangle corner through the matrix (when given); all zero without triangles.
void EditCellBounds(Polygonizer& p, const OSIMatrix* matrix, OSIBox3* box);

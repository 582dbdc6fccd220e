// Planar texture mapping over the bounding box.
#include "geometry/mesh/TextureMapping.h"

#include "geometry/mesh/MeshHelpers.h"

void MapPlanar(Object* object, const OSIMatrix* matrix) {
    object->flags &= ~kObjectMappingMask;
    const OSIBox3 box = MeshGetBounds(object, matrix);
    OSIVector3 size;
    box.max.Subtract(size, box.min);
    if (size.x < 0.01f) size.x = 0.01f;
    if (size.y < 0.01f) size.y = 0.01f;
    if (size.z < 0.01f) size.z = 0.01f;
    OSIMatrix m;
    if (matrix)
        m = *matrix;
    else
        m.SetIdentity();
    for (MeshVertex* v = object->vertices; v; v = v->next) {
        const OSIVector3 q = MatrixTransformPoint(m, v->position);
        v->u = (q.x - box.min.x) / size.x;
        v->v = (q.y - box.min.y) / size.y;
    }
}

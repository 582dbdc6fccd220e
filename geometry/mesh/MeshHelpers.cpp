// Mesh helpers: bounds and centring, keyframe placements across parents, backup, local normal
// updates, smoothing, vertex colours and object menus.
#include "geometry/mesh/MeshHelpers.h"

#include <cmath>

OSIBox3 MeshGetBounds(const Object* object, const OSIMatrix* matrix) {
    OSIBox3 box;
    if (!object) {
        box.Set({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return box;
    }
    object->ComputeBounds(matrix, &box);
    return box;
}

void MeshCenterOnBounds(Object* object) {
    const OSIBox3 box = MeshGetBounds(object, nullptr);
    // Summed in double: bounds near the float range's ends overflow a float sum, and a centre
    // at infinity would make every vertex infinite. Rounded to float, the double midpoint is
    // the float sum halved whenever that sum is finite.
    const auto mid = [](float lo, float hi) { return float((double(lo) + double(hi)) * 0.5); };
    const OSIVector3 c{mid(box.min.x, box.max.x), mid(box.min.y, box.max.y),
                       mid(box.min.z, box.max.z)};
    for (MeshVertex* v = object->vertices; v; v = v->next)
        v->position.Subtract(v->position, c);
    OSIMatrix m;
    m.SetIdentity();
    m.Translate(c.x, c.y, c.z);
    object->Transform(m, 1);
}

namespace {
void EvaluateMatrixUpwards(Object* object, float time) {
    // Placement only: an evaluation that fails leaves the object where it was.
    for (Object* o = object; o; o = o->GetParent())
        (void)o->SetTime(time, kKeyPartPlacement);
}

void TransformKeys(Object* object, uint32_t flags, float currentTime, bool inverse) {
    for (ObjectKF* k = object->KeyFrames(); k; k = k->next) {
        EvaluateMatrixUpwards(object, k->time);
        OSIMatrix p = object->GetParentWorldMatrix();
        if (inverse) p.Invert();
        object->Transform(p, 0);
        (void)object->StoreInKeyFrame(k, kKeyPartPlacement); // a failed key keeps its placement
    }
    EvaluateMatrixUpwards(object, currentTime);
    if (flags & 0x80000000u) {
        for (Object* c = object->GetFirstChild(); c; c = c->GetNextSibling())
            TransformKeys(c, flags, currentTime, true);
    }
}
} // namespace

void ObjectTransformKeysByParentMatrix(Object* object, uint32_t flags, float currentTime) {
    TransformKeys(object, flags, currentTime, false);
}

void ObjectTransformKeysByInverseParentMatrix(Object* object, uint32_t flags, float currentTime) {
    TransformKeys(object, flags, currentTime, true);
}

void MeshBackupVertices(Object* object) {
    if (!object) return;
    for (MeshVertex* v = object->vertices; v; v = v->next) {
        v->backupPosition = v->position;
        v->savedColour = v->colour;
        v->backupU = v->u;
        v->backupV = v->v;
        v->backupW = v->w;
    }
}

void MeshUpdateNormals(Object* object) {
    if (!object) return;
    for (MeshFace* f = object->faces; f; f = f->next) {
        MeshVertex* c0 = f->corner[0].vertex;
        MeshVertex* c1 = f->corner[1].vertex;
        MeshVertex* c2 = f->corner[2].vertex;
        if (!c0 || !c1 || !c2) continue;
        if (!c0->scratch && !c1->scratch && !c2->scratch) continue;
        OSIVector3 e1, e2, n;
        c1->position.Subtract(e1, c0->position);
        c2->position.Subtract(e2, c0->position);
        e1.Cross(n, e2);
        const float len2 = n.x * n.x + n.y * n.y + n.z * n.z;
        // Also false for a NaN: such a face gets no direction.
        if (len2 >= 0.005f) {
            const float len = std::sqrt(len2);
            f->normal = {n.x / len, n.y / len, n.z / len};
        } else {
            f->normal = {0.0f, 0.0f, 0.0f};
        }
    }
    for (MeshVertex* v = object->vertices; v; v = v->next) {
        if (v->scratch) ComputeVertexNormal(v);
    }
}

void SmoothMeshVertices(Object* object) {
    for (MeshVertex* v = object->vertices; v; v = v->next) {
        OSIVector3 s{0.0f, 0.0f, 0.0f};
        int32_t n = 0;
        for (TaggedFace h = v->firstFace; h;) {
            const MeshFace* f = RingFace(h);
            for (const MeshCorner& c : f->corner)
                c.vertex->position.Add(s, s);
            ++n;
            h = f->ring[RingCorner(h)];
        }
        if (n == 0) continue;
        const float k = 1.0f / float(n);
        // v is a corner of each ring face, so this is the mean of its neighbours.
        v->position = {(s.x * k - v->position.x) * 0.5f, (s.y * k - v->position.y) * 0.5f,
                       (s.z * k - v->position.z) * 0.5f};
    }
}

void SetVertexColorsToObjectColor(Object* object) {
    const uint32_t c = (object->colour & 0x00FFFFFFu) | 0xFF000000u;
    for (MeshVertex* v = object->vertices; v; v = v->next)
        v->colour = c;
}

void ListObjectNamesOfType(OSIStringList* list, OSIType type) {
    if (!list) return;
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (o->GetType() != type) continue;
        OSIString item("0^0#");
        item.ReplaceParam(0, o->name);
        list->Append(item);
    }
}

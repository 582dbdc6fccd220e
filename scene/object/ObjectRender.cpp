// Picking an object with a ray, moving its vertices into view space, and the render set-up and
// tear-down of an object's geometry.
#include "scene/object/Object.h"

namespace {
constexpr float kNoPick = 10000000.0f;

bool HasCorners(const MeshFace* f) {
    return f->corner[0].vertex && f->corner[1].vertex && f->corner[2].vertex;
}
} // namespace

int32_t Object::PickDistance(const OSIRay& ray, float* distance) {
    const OSIMatrix world = GetWorldMatrix();
    for (MeshVertex* v = vertices; v; v = v->next)
        v->viewPosition = MatrixTransformPoint(world, v->position);
    float nearest = kNoPick;
    int32_t result = 0;
    for (const MeshFace* f = faces; f; f = f->next) {
        if (!HasCorners(f)) continue;
        float t = 0.0f;
        if (ray.HitTriangle(f->corner[0].vertex->viewPosition, f->corner[1].vertex->viewPosition,
                            f->corner[2].vertex->viewPosition, t)) {
            result = 2;
            if (t > 0.0f && t < nearest) nearest = t;
        }
    }
    *distance = nearest;
    return result;
}

MeshVertex* Object::TransformToView(const OSIMatrix& matrix) {
    OSIMatrix m;
    matrix.Multiply(m, GetWorldMatrix());
    for (MeshVertex* v = vertices; v; v = v->next)
        v->viewPosition = MatrixTransformPoint(m, v->position);
    return vertices;
}

OSIErr Object::PrepareRender(float time, const OSIMatrix& view, Camera* camera) {
    Object* material = GetShader();
    if (OSIErr err = SetTime(time, 0x7FFFFFFF)) return err;
    OSIMatrix m;
    view.Multiply(m, GetWorldMatrix());
    ComputeFaceNormals();
    ComputeVertexNormals();
    // Normals go through the inverse transpose, without translation, rows normalised.
    OSIMatrix n = m;
    n.Invert();
    n.Transpose();
    n[3] = n[7] = n[11] = 0.0f;
    n.NormalizeRows();
    for (MeshVertex* v = vertices; v; v = v->next) {
        v->position = MatrixTransformPoint(m, v->position);
        v->normal = MatrixTransformPoint(n, v->normal);
    }
    for (MeshFace* f = faces; f; f = f->next)
        f->normal = MatrixTransformPoint(n, f->normal);
    if (OSIErr err = BuildFaceTree(0)) return err;
    for (MeshFace* f = faces; f; f = f->next) {
        if (!material) return 1; // an object with faces needs a material to be rendered
        f->material = material;
        f->work[2] = 0;
        f->work[3] = 0;
        if (HasCorners(f)) f->MarkCreaseCorners(smoothingCos);
    }
    if (!material) return kOSINoErr;
    if (OSIErr err = material->PrepareRender(time, view, camera)) return err;
    material->TakeOwnerRenderFlags(flags);
    return kOSINoErr;
}

void Object::EndRender(float time) {
    FreeFaceTree();
    (void)SetTime(time, 0x7FFFFFFF); // back to the time shown; a failure keeps the render's state
    if (Object* material = GetShader()) material->EndRender(time);
}

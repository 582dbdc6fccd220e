// Volumes in the views and in a render frame: placement of the sphere by transforms, the three
// circles drawn in camera views, picking by the whole ball, the points offered for framing, and
// the render-space copies of the sphere made for each frame.
#include <cmath>

#include "platform/draw/OSIContext.h"
#include "scene/volume/Volumetric.h"

namespace {
float Distance(const OSIVector3& a, const OSIVector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The seven view points every volume hands out in turn.
MeshVertex gViewPoints[7];
} // namespace

void Volumetric::Transform(const OSIMatrix& m, int32_t mode) {
    switch (mode & 0x7FFFFFFF) {
    case 0: {
        // The centre and the rim point go to world space, through m, and back.
        OSIMatrix p = GetParentWorldMatrix();
        OSIVector3 c = MatrixTransformPoint(p, centre);
        OSIVector3 rim = MatrixTransformPoint(p, {centre.x + radius, centre.y, centre.z});
        c = MatrixTransformPoint(m, c);
        rim = MatrixTransformPoint(m, rim);
        p.Invert();
        centre = MatrixTransformPoint(p, c);
        radius = Distance(MatrixTransformPoint(p, rim), centre);
        break;
    }
    case 1:
        // A local matrix of the volume is a translation: the centre moves to m's.
        centre = {m.m[3], m.m[7], m.m[11]};
        break;
    default:
        break;
    }
}

OSIMatrix Volumetric::GetLocalMatrix() {
    OSIMatrix m;
    m.SetIdentity();
    m.m[3] = centre.x;
    m.m[7] = centre.y;
    m.m[11] = centre.z;
    return m;
}

void Volumetric::DrawInView(OSIContext* context, uint32_t) {
    context->SetMatrixMode(1);
    context->LoadMatrix(GetParentWorldMatrix());
    if (flags & kObjectSelected)
        context->Color(1.0f, 0.0f, 0.0f, 1.0f);
    else
        context->Color(0.0f, 0.0f, 0.0f, 1.0f);
    float cs[37], sn[37];
    for (int i = 0; i < 37; ++i) {
        const float a = float(double(i) * 2.0 * 3.14159 * (1.0 / 36.0));
        cs[i] = std::cos(a);
        sn[i] = std::sin(a);
    }
    const float cx = centre.x, cy = centre.y, cz = centre.z, r = radius;
    for (int circle = 0; circle < 3; ++circle) {
        context->Begin(OSIContext::kLineStrip);
        for (int i = 0; i < 37; ++i) {
            const float c = r * cs[i], s = r * sn[i];
            if (circle == 0)
                context->Vertex(cx + c, cy, cz + s); // x-z plane
            else if (circle == 1)
                context->Vertex(cx + c, cy + s, cz); // x-y plane
            else
                context->Vertex(cx, cy + c, cz + s); // y-z plane
        }
        context->End();
    }
}

int32_t Volumetric::PickDistance(const OSIRay& ray, float* distance) {
    const OSIMatrix p = GetParentWorldMatrix();
    const OSIVector3 c = MatrixTransformPoint(p, centre);
    const float r = Distance(MatrixTransformPoint(p, {centre.x + radius, centre.y, centre.z}), c);
    float t = 0.0f;
    if (!ray.HitSphere(c, r, t)) return 0;
    *distance = t;
    return 2;
}

MeshVertex* Volumetric::TransformToView(const OSIMatrix& matrix) {
    const OSIVector3 points[7] = {centre,
                                  {centre.x + radius, centre.y, centre.z},
                                  {centre.x - radius, centre.y, centre.z},
                                  {centre.x, centre.y + radius, centre.z},
                                  {centre.x, centre.y - radius, centre.z},
                                  {centre.x, centre.y, centre.z + radius},
                                  {centre.x, centre.y, centre.z - radius}};
    OSIMatrix w;
    matrix.Multiply(w, GetParentWorldMatrix());
    for (int i = 0; i < 7; ++i) {
        gViewPoints[i].position = points[i];
        gViewPoints[i].viewPosition = MatrixTransformPoint(w, points[i]);
        gViewPoints[i].next = i < 6 ? &gViewPoints[i + 1] : nullptr;
    }
    return &gViewPoints[0];
}

OSIErr Volumetric::PrepareRender(float time, const OSIMatrix& view, Camera*) {
    if (OSIErr err = SetTime(time, kKeyPartsAll)) return err;
    view.Multiply(volumeToRender, GetParentWorldMatrix());
    renderToVolume = volumeToRender;
    renderToVolume.Invert();
    renderCentre = MatrixTransformPoint(volumeToRender, centre);
    renderRadius =
        Distance(MatrixTransformPoint(volumeToRender, {centre.x + radius, centre.y, centre.z}),
                 renderCentre);
    return kOSINoErr;
}

void Volumetric::EndRender(float time) {
    // Back at the document's time; nothing to report after a frame.
    (void)SetTime(time, kKeyPartsAll);
}

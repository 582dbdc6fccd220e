// The morph target: copy, radius grid, thumbnail and their lookups.
#include "geometry/morph/MorphTarget.h"

#include <new>

#include "geometry/mesh/HeightGrid.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "platform/draw/OSIContextSoftDraw.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIMemory.h"
#include "platform/types/OSIVector.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"

// Two kinds of failure end in null here: the nothrow new returns null when the object itself gets
// no memory, and an exception out of the constructor is caught, the language having already freed
// the object's storage.
MorphTarget* MorphTarget::Create(Object* source, int32_t gridSize) {
    try {
        return new (std::nothrow) MorphTarget(source, gridSize);
    } catch (...) {
        return nullptr;
    }
}

MorphTarget::MorphTarget(Object* source, int32_t n) {
    for (OSIMatrix& m : viewMatrices)
        m.SetIdentity();
    lightRotation.SetIdentity();
    // Both angles are about -pi/4, so the light is turned by 45 degrees around y and around x.
    lightRotation.Rotate(-0.7853975f, 0, 1, 0);
    lightRotation.Rotate(-0.7853975f, 1, 0, 0);
    mesh = CopyMesh(source);
    // Each step needs the one before: without a mesh there is no thumbnail, and without a
    // thumbnail no context. Testing the context alone therefore covers all three, and SampleRadii
    // is reached only with a mesh to sample.
    if (mesh) thumbnail = OSIImage::Create(kThumbnailSize, kThumbnailSize);
    if (thumbnail) context = OSIContextSoftDraw::CreateForImage(thumbnail);
    if (!context || SampleRadii(n) != kOSINoErr) {
        // The destructor does not run for an object whose constructor throws, so the parts made so
        // far must be freed here.
        Release();
        throw 0;
    }
    RenderThumbnail();
}

MorphTarget::~MorphTarget() {
    Release();
}

// The context goes before the image it was created for. Each pointer is cleared after it is freed,
// so the function works on a half-built target and can be called twice.
void MorphTarget::Release() {
    delete context;
    context = nullptr;
    delete thumbnail;
    thumbnail = nullptr;
    delete mesh;
    mesh = nullptr;
    OSIMemFree(radii);
    radii = nullptr;
}

Mesh* MorphTarget::CopyMesh(Object* source) {
    Mesh* copy = MeshDuplicate(source, false);
    // Once unlinked, the copy is reachable only through the returned pointer, and whoever holds
    // that must delete it; for a target, Release does so.
    if (copy) copy->Unlink();
    return copy;
}

OSIErr MorphTarget::SampleRadii(int32_t n) {
    // The product is taken in 64 bits so the test itself cannot overflow. The largest n that
    // passes is 16383, whose square is 268402689; the int product and the byte count below then
    // both fit in 32 bits.
    if (n < 1 || int64_t(n) * n > 0x3FFFFFFF / 4) return kOSIErrMemory;
    auto* grid = static_cast<float*>(OSIMemAlloc(uint32_t(n * n) * 4));
    if (!grid) return kOSIErrMemory;
    if (OSIErr err = SampleMeshHeightGrid(mesh, grid, n, n, kHeightGridSpherical)) {
        OSIMemFree(grid);
        return err;
    }
    // The old grid is given up only after the new one is filled, so a failure above leaves radii
    // and gridSize matching each other, as RadiusAt needs for its indexing.
    OSIMemFree(radii);
    radii = grid;
    gridSize = n;
    return kOSINoErr;
}

void MorphTarget::RenderThumbnail() {
    context->SetDepthTest(true);
    context->SetDither(false);
    // A frame that cannot begin is not reported, so the constructor still succeeds and the target
    // exists without a rendered view.
    if (context->BeginFrame(0.7f, 0.7f, 0.7f) != kOSINoErr) return;
    context->SetDepthTest(true);
    context->SetDither(false);
    context->SetCulling(true);
    context->SetSmoothShading(true);
    context->SetTexturing(false);
    context->SetMatrixMode(0);
    context->LoadIdentity();
    context->SetProjection(1, 0.005f, 2000.0f);
    OSIMatrix view, step;
    // The view is the product of the four matrices from index 3 down to index 0. They start as
    // identities, so the picture made by the constructor uses an identity view.
    viewMatrices[3].Multiply(step, viewMatrices[2]);
    step.Multiply(view, viewMatrices[1]);
    view.Multiply(view, viewMatrices[0]);
    context->MultMatrix(view);
    context->SetMatrixMode(1);
    context->LoadIdentity();

    // The light starts along +z, is turned by lightRotation and then taken back through the
    // inverse of viewMatrices[1]. That allows the dot product below to use the mesh's normals as
    // stored, without transforming each of them.
    OSIVector3 light = MatrixTransformPoint(lightRotation, OSIVector3{0, 0, 1});
    OSIMatrix inverse = viewMatrices[1];
    (void)inverse.Invert();
    light = MatrixTransformPoint(inverse, light);
    Vector3Normalize(light);
    // The top byte of the mesh colour is the ambient share, and the light gets the rest of 256.
    // With ambient 64 the scale is 192; a unit normal at a cosine of 0.5 adds 96, so i is 160 and
    // a channel of 200 becomes 200 * 160 >> 8 = 125.
    const uint32_t ambient = mesh->colour >> 24;
    const float scale = float(256 - ambient);
    light.x *= scale;
    light.y *= scale;
    light.z *= scale;
    // The lit colours go into the copy's scratch words for the faces below.
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        float s = light.x * v->normal.x + light.y * v->normal.y + light.z * v->normal.z;
        // Vertices turned away from the light keep the ambient share alone; a negative value must
        // not reach the unsigned conversion.
        if (s < 0) s = 0;
        const uint32_t i = ambient + uint32_t(s);
        // The two outer channels are scaled in one multiplication and the middle one apart, so no
        // product runs into its neighbour. This holds for i up to 256, which unit normals
        // guarantee; 256 leaves the channels unchanged. The top byte is dropped.
        const uint32_t c = v->colour;
        v->scratch =
            (((c & 0xFF00FFu) * i >> 8) & 0xFF00FFu) | (((c & 0xFF00u) * i >> 8) & 0xFF00u);
    }
    context->Begin(4);
    for (MeshFace* f = mesh->faces; f; f = f->next)
        for (const MeshCorner& corner : f->corner) {
            const MeshVertex* v = corner.vertex;
            context->Color(uint32_t(v->scratch));
            context->Vertex(v->position.x, v->position.y, v->position.z);
        }
    context->End();
    context->EndFrame();
}

// Run this after a render, as it reads the context's depth buffer. DepthAt returns 0 for each
// point until a range above 0 has been found here.
void MorphTarget::ComputeDepthRange() {
    float lo = 1e10f, hi = -1e10f;
    const float* depth = context->DepthBuffer();
    const OSIPoint size = context->GetSize();
    const int64_t count = int64_t(size.h) * size.v;
    for (int64_t k = 0; depth && k < count; ++k) {
        const float d = depth[k];
        // A depth of 1 is background and would stretch the range; written this way, the test also
        // skips NaN.
        if (!(d < 1.0f)) continue;
        if (d < lo) lo = d;
        if (d > hi) hi = d;
    }
    depthRange = hi - lo;
    depthMax = hi;
    // With no covered pixel, hi is still below lo and the range is negative. That case and a
    // surface of one single depth both end as 0, which DepthAt checks before it divides.
    if (!(depthRange > 0.0f)) depthRange = depthMax = 0.0f;
}

float MorphTarget::DepthAt(float u, float v) const {
    const OSIPoint size = context->GetSize();
    // At 256 pixels u = 0 falls on column 128, while u = 1 falls on 256, just outside, and gives
    // 0. v is flipped because rows count downward.
    const float x = (u + 1.0f) * float(size.h) / 2.0f, y = (1.0f - v) * float(size.v) / 2.0f;
    // Out-of-range and NaN coordinates fall outside before any conversion.
    if (!(x >= 0.0f && x < float(size.h) && y >= 0.0f && y < float(size.v))) return 0.0f;
    const int32_t column = int32_t(x), row = int32_t(y);
    const float d = context->DepthBuffer()[row * size.h + column];
    if (d >= 1.0f || depthRange == 0.0f) return 0.0f;
    // If the depths run from 0.2 to 0.6, the range is 0.4 and the maximum 0.6, so 0.2 gives 1, 0.5
    // gives 0.25 and 0.6 gives 0.
    return (depthMax - d) / depthRange;
}

namespace {
// The two grid lines around a position and the weight of the second.
void Bracket(float at, int32_t n, int32_t* first, int32_t* second, float* weight) {
    // A single grid line has no neighbour, so both indexes are 0 and reads stay inside the grid.
    if (n < 2) {
        *first = *second = 0;
        *weight = 0.0f;
        return;
    }
    // Positions beyond the grid (or NaN) take an end pair without converting the float.
    const float clamped = at > float(n) ? float(n) : (at < -1.0f || at != at ? -1.0f : at);
    const int32_t i = int32_t(clamped);
    if (i < 0) {
        *first = 0;
        *second = 1;
        *weight = 0.0f;
    } else if (i > n - 2) {
        *first = n - 2;
        *second = n - 1;
        *weight = 1.0f;
    } else {
        *first = i;
        *second = i + 1;
        *weight = clamped - float(i);
    }
}
} // namespace

float MorphTarget::RadiusAt(float u, float v) const {
    const int32_t n = gridSize;
    if (!radii || n < 1) return 0.0f;
    const float x = (u + 1.0f) * float(n) * 0.5f, y = (1.0f - v) * float(n) * 0.5f;
    int32_t x0, x1, y0, y1;
    float fx, fy;
    Bracket(x, n, &x0, &x1, &fx);
    Bracket(y, n, &y0, &y1, &fy);
    const float* g = radii;
    // The grid is stored row by row. Each of the two rows is blended along x first, then the two
    // results along y.
    const float top = g[y0 * n + x0] + (g[y0 * n + x1] - g[y0 * n + x0]) * fx;
    const float bottom = g[y1 * n + x0] + (g[y1 * n + x1] - g[y1 * n + x0]) * fx;
    return top + (bottom - top) * fy;
}

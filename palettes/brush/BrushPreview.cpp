// The brush thumbnail's scene: a spotted backdrop, and the tip as a lit mound of 16 rings by up
// to 32 spokes with its mirror image and its shadow on the ground, drawn through the software
// renderer at twice the picture's size and shrunk. The mound's records come from two fixed
// pools, so drawing a thumbnail allocates no mesh record.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/desk/ErrorReport.h"
#include "palettes/brush/Brush.h"
#include "platform/draw/OSIContextSoftDraw.h"
#include "platform/draw/OSINoise.h"
#include "scene/object/MeshRecords.h"

// A thumbnail is drawn the first time it is asked for and then kept. Thumbnail leads through
// RenderPreview and RenderPreviewInto to DrawPreviewScene, which borrows a mesh from the pools,
// places and shades its vertices, draws it and gives it back. The pools are shared by every brush,
// so each borrowed mesh must be released before the next thumbnail needs the records. When a step
// fails the picture is filled with red instead.
MeshVertex* Brush::vertexPool = nullptr;
MeshFace* Brush::facePool = nullptr;

namespace {
constexpr int32_t kRings = 16;

// The first n records of a pool, cut off from it (null when it holds fewer).
template <class R> R* TakeRecords(R*& pool, int32_t n) {
    // Walks to the n-th record before anything is changed, so a pool that is too short is left as
    // it was.
    R* last = pool;
    for (int32_t i = 1; i < n && last; ++i)
        last = last->next;
    if (n < 1 || !last) return nullptr;
    R* taken = pool;
    pool = last->next;
    last->next = nullptr;
    return taken;
}

OSIVector3 Cross(const OSIVector3& a, const OSIVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void Normalise(OSIVector3& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A vector of length zero, such as the normal of a collapsed triangle, stays zero instead of
    // being divided by zero.
    if (l > 0.0f) v = {v.x / l, v.y / l, v.z / l};
}
} // namespace

// May be called repeatedly: a pool that exists is kept, and one that could not be allocated is
// tried again on the next call.
OSIErr Brush::InitPreviewPools() {
    if (!vertexPool) vertexPool = VertexListAllocate(kPoolVertices);
    if (!facePool) facePool = FaceListAllocate(kPoolFaces);
    return vertexPool && facePool ? kOSINoErr : kOSIErrMemory;
}

// Frees what is in the pools at this moment; records a mesh has borrowed are cut off from them and
// must be released first.
void Brush::FreePreviewPools() {
    VertexListFree(&vertexPool);
    FaceListFree(&facePool);
}

// Fewer than three spokes would enclose no area, and the upper limit is what the vertex array in
// BuildPreviewMesh is sized for.
int32_t Brush::PreviewSides() const {
    return std::clamp(segments, 3, kRound);
}

bool Brush::BuildPreviewMesh() const {
    const int32_t n = PreviewSides();
    // Each sector between two spokes has one triangle at the centre and two for each of the 15
    // steps between rings, 31 in all. Four spokes take 65 vertices and 124 faces.
    previewVertices = TakeRecords(vertexPool, kRings * n + 1);
    previewFaces = previewVertices ? TakeRecords(facePool, (2 * kRings - 1) * n) : nullptr;
    if (!previewFaces) {
        // The vertices may already have been taken when the faces run short; releasing puts them
        // back.
        ReleasePreviewMesh();
        return false;
    }
    // The centre, then spoke by spoke from the innermost ring out.
    MeshVertex* at[1 + kRings * kRound];
    int32_t k = 0;
    for (MeshVertex* v = previewVertices; v; v = v->next)
        at[k++] = v;
    // Spokes count from 0 and rings from 1, because index 0 is the centre: spoke 1, ring 2 is at
    // index 18.
    const auto P = [&](int32_t s, int32_t i) { return at[1 + s * kRings + (i - 1)]; };
    MeshFace* f = previewFaces;
    const auto face = [&f](MeshVertex* a, MeshVertex* b, MeshVertex* c) {
        f->corner[0].vertex = a;
        f->corner[1].vertex = b;
        f->corner[2].vertex = c;
        f = f->next;
    };
    for (int32_t s = 0; s < n; ++s) {
        // The last sector closes the mound by joining the last spoke to spoke 0.
        const int32_t t = (s + 1) % n;
        // The corners run so that, with the positions PlacePreviewVertices gives, the normals of a
        // flat tip point up. Changing the order here would turn the shading over.
        face(at[0], P(s, 1), P(t, 1));
        for (int32_t i = 1; i < kRings; ++i) {
            face(P(s, i), P(s, i + 1), P(t, i));
            face(P(s, i + 1), P(t, i + 1), P(t, i));
        }
    }
    return true;
}

void Brush::PlacePreviewVertices() const {
    const int32_t n = PreviewSides();
    // Restarting the random sequence gives an unchanged brush the same bumps each time it is
    // drawn.
    OSINoiseResetRandom();
    const auto h = [this](float t) {
        const float r = OSINoiseNextRandom();
        // The added 4 lifts a zero profile off the ground plane, so the rim and its mirror image
        // do not coincide. A profile value of 1 without noise gives a height of 184.
        return ProfileValue(t) * 180.0f * (1.0f - r * noise) + 4.0f;
    };
    // The list is filled in the order BuildPreviewMesh indexed it: the centre, then each spoke
    // from the inside out.
    MeshVertex* v = previewVertices;
    v->position = {0.0f, h(0.0f), 0.0f};
    v = v->next;
    for (int32_t s = 0; s < n; ++s) {
        const float a = float(s) * 2.0f * 3.14159f / float(n);
        for (int32_t i = 1; i <= kRings; ++i, v = v->next) {
            // Ring 16 gives t = 1, the rim, at a radius of 180; ring 8 lies halfway, at 90.
            const float t = float(i) * 0.0625f;
            const float y = h(t);
            v->position = {t * std::cos(a) * 180.0f, y, -t * std::sin(a) * 180.0f};
        }
    }
    // Face normals, and each vertex's the normalised sum over its faces.
    for (MeshVertex* p = previewVertices; p; p = p->next)
        p->normal = {0.0f, 0.0f, 0.0f};
    for (MeshFace* f = previewFaces; f; f = f->next) {
        const OSIVector3& p0 = f->corner[0].vertex->position;
        const OSIVector3& p1 = f->corner[1].vertex->position;
        const OSIVector3& p2 = f->corner[2].vertex->position;
        f->normal = Cross({p1.x - p0.x, p1.y - p0.y, p1.z - p0.z},
                          {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z});
        // Normalising before summing gives each face the same say in a vertex's normal, whatever
        // its area.
        Normalise(f->normal);
        for (const MeshCorner& c : f->corner) {
            OSIVector3& sum = c.vertex->normal;
            sum = {sum.x + f->normal.x, sum.y + f->normal.y, sum.z + f->normal.z};
        }
    }
    for (MeshVertex* p = previewVertices; p; p = p->next)
        Normalise(p->normal);
}

// Stores a colour in u, v and w, which DrawPreviewMesh passes on as red, green and blue. Light and
// normals must have unit length.
void Brush::ShadePreviewVertices(const OSIVector3& light) const {
    for (MeshVertex* v = previewVertices; v; v = v->next) {
        const OSIVector3& n = v->normal;
        const float d = n.x * light.x + n.y * light.y + n.z * light.z;
        float diffuse = 0.0f, q = 0.0f;
        if (d >= 0.0f) {
            diffuse = d;
            // This is the z part of the light's reflection about the normal, so the highlight
            // appears where the light is thrown towards positive z.
            const float e = std::max(0.0f, 2.0f * d * n.z - light.z);
            // The quotient keeps the highlight narrow without a power function: e = 1 gives 1,
            // while e = 0.5 gives only about 0.02. With unit vectors e does not exceed 1, so the
            // divisor stays at about 1 or more.
            q = e / (46.0f - 45.0f * e);
        }
        q += 0.1f;
        v->u = std::min(1.0f, 0.7f * diffuse + q);
        v->v = std::min(1.0f, 0.5f * diffuse + q);
        v->w = std::min(1.0f, q);
    }
}

void Brush::DrawPreviewMesh(OSIContext& context) const {
    context.Begin(OSIContext::kTriangles);
    for (MeshFace* f = previewFaces; f; f = f->next) // the reflection, wound the other way
        for (int k : {0, 2, 1}) {
            const MeshVertex* v = f->corner[k].vertex;
            // The reflection is paler than the mound: a channel of 0 becomes 0.4 and one of 1
            // becomes 0.8.
            context.Color(0.4f * v->u + 0.4f, 0.4f * v->v + 0.4f, 0.4f * v->w + 0.4f, 1.0f);
            context.Vertex(v->position.x, -v->position.y, v->position.z);
        }
    for (MeshFace* f = previewFaces; f; f = f->next) // the shadow on the ground
        for (const MeshCorner& c : f->corner) {
            const OSIVector3& p = c.vertex->position;
            context.Color(0.4f, 0.4f, 0.4f, 1.0f);
            // Each vertex is flattened to the ground and pushed aside by its height, away from the
            // light: a height of 100 moves it 140 in x and -60 in z.
            context.Vertex(p.x + 1.4f * p.y, 0.0f, p.z - 0.6f * p.y);
        }
    for (MeshFace* f = previewFaces; f; f = f->next)
        for (const MeshCorner& c : f->corner) {
            const MeshVertex* v = c.vertex;
            context.Color(v->u, v->v, v->w, 1.0f);
            context.Vertex(v->position.x, v->position.y, v->position.z);
        }
    context.End();
}

// Also serves a mesh that was only half taken, and a second call does nothing, since the pointers
// are cleared.
void Brush::ReleasePreviewMesh() const {
    if (previewVertices) vertexPool = VertexListAppend(vertexPool, previewVertices);
    if (previewFaces) facePool = FaceListAppend(facePool, previewFaces);
    previewVertices = nullptr;
    previewFaces = nullptr;
}

void Brush::PaintBackdrop(OSIImage& image) {
    const int32_t w = image.Width(), h = image.Height();
    // The brightest spot lies on the middle column, two thirds of the way down.
    const int32_t half = w / 2, c = h - h / 3;
    // Works in blocks of two by two pixels, as the picture is later shrunk to half its size.
    for (int32_t y = 0; y < h; y += 2) {
        const int32_t a = 2 * std::abs(y - c);
        for (int32_t k = 0; 2 * k < half; ++k) {
            // Finds the whole part of the root of a * a + k * k by counting up from a, which it
            // cannot be less than: a = 6 and k = 8 end at 10, a grey of 186.
            int32_t r = a;
            while ((r + 1) * (r + 1) <= a * a + k * k)
                ++r;
            const uint32_t g = uint32_t(std::clamp(64 + (255 - r) / 2, 0, 255));
            const uint32_t px = (g << 16) | (g << 8) | g;
            for (int32_t yy = y; yy < std::min(y + 2, h); ++yy) {
                uint32_t* row = image.Row(yy);
                for (int32_t x :
                     {half + 2 * k, half + 2 * k + 1, half - 2 * k - 2, half - 2 * k - 1})
                    if (x >= 0 && x < w) row[x] = px;
            }
        }
    }
}

void Brush::RenderPreview() {
    if (!preview) return;
    RenderPreviewInto(*preview);
    // Set after a failure too, so the red picture stays and is not attempted again at each redraw.
    previewDrawn = true;
}

OSIImage* Brush::Thumbnail() {
    if (preview && !previewDrawn) RenderPreview();
    return preview.get();
}

bool Brush::DrawPreviewScene(OSIContext& context, OSIImage& image) const {
    context.SetDepthTest(true);
    context.SetDither(false);
    if (context.BeginFrame(0.0f, 0.0f, 0.0f) != kOSINoErr) return false;
    // Written straight into the pixels the context draws on, so it has to come after BeginFrame
    // and before the mesh.
    PaintBackdrop(image);
    if (InitPreviewPools() != kOSINoErr || !BuildPreviewMesh()) {
        // From here on the frame is open and must be ended on the failing path as well.
        context.EndFrame();
        return false;
    }
    PlacePreviewVertices();
    OSIVector3 light{-1.0f, 1.0f, 1.0f};
    Normalise(light);
    ShadePreviewVertices(light);
    context.SetSmoothShading(true);
    context.SetTexturing(false);
    context.SetCulling(false);
    context.SetMatrixMode(0);
    context.LoadIdentity();
    context.SetProjection(1, 0.005f, 500.0f);
    context.SetMatrixMode(1);
    context.LoadIdentity();
    context.Translate(0.0f, -60.0f, 0.0f);
    context.Rotate(0.45f, 1.0f, 0.0f, 0.0f);
    DrawPreviewMesh(context);
    // Without this the pools would run dry after a few thumbnails.
    ReleasePreviewMesh();
    context.EndFrame();
    return true;
}

void Brush::RenderPreviewInto(OSIImage& out) const {
    std::unique_ptr<OSIImage> big(OSIImage::Create(2 * out.Width(), 2 * out.Height()));
    // Declared after the big image, so it is destroyed before the image it draws on.
    std::unique_ptr<OSIContextSoftDraw> context(
        big ? OSIContextSoftDraw::CreateForImage(big.get()) : nullptr);
    if (!context || !DrawPreviewScene(*context, *big)) {
        ReportError(kOSIErrMemory);
        MarkPreviewFailed(out);
        return;
    }
    OSIRect from, to;
    from.Set(0, 0, big->Width(), big->Height());
    to.Set(0, 0, out.Width(), out.Height());
    out.ShrinkFrom(*big, from, to);
}

void Brush::MarkPreviewFailed(OSIImage& out) {
    OSIColor red;
    red.Set(255, 0, 0);
    out.SetColor(red);
    out.Fill();
}

// The display operations on a 1M-vertex mesh (a bumpy sphere of 1000 x 1000 vertices, 2M
// faces): display colours of the model views (highlight, painted), the camera view's lighting by
// two lights, the tint, and the drawing of a model view and of a camera view at 1024 x 768
// through SoftDraw and through the OpenGL context on Mesa, side by side. Prints vertices/s.
// A drawing pass includes the frame: clearing, and for OpenGL glFinish and the copy into the
// target image. Each figure is the median of three runs; the ratio lines come last.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/BenchSupport.h"
#include "geometry/mesh/Mesh.h"
#include "platform/draw/OSIContext.h"
#include "platform/draw/OSIContextOpenGL.h"
#include "platform/image/OSIImage.h"
#include "scene/camera/Camera.h"
#include "scene/light/LightKinds.h"

namespace {
constexpr int32_t kSide = 1000; // kSide x kSide vertices
constexpr int32_t kVertices = kSide * kSide;
constexpr int kWidth = 1024, kHeight = 768;

// Rows of latitude from pole to pole, columns around; the seam and the poles are left open,
// which does not matter for speed. Faces counter-clockwise seen from outside.
Mesh* BumpySphere() {
    Mesh* m = Mesh::Create(kVertices, 2 * (kSide - 1) * (kSide - 1));
    if (!m) return nullptr;
    int32_t i = 0;
    for (MeshVertex* v = m->vertices; v; v = v->next, ++i) {
        const double phi = M_PI * (i / kSide + 0.5) / kSide, theta = 2 * M_PI * (i % kSide) / kSide;
        const double r = 180.0 * (1.0 + 0.04 * std::sin(9 * theta) * std::sin(7 * phi));
        v->position = {float(r * std::sin(phi) * std::cos(theta)), float(r * std::cos(phi)),
                       float(-r * std::sin(phi) * std::sin(theta))};
        v->colour = 0xFF000000u | uint32_t(120 + (i % 97)) << 16 | 0x9060;
    }
    MeshFace* f = m->faces;
    for (int32_t y = 0; y + 1 < kSide; ++y)
        for (int32_t x = 0; x + 1 < kSide; ++x) {
            const intptr_t a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
            f->corner[0].index = a;
            f->corner[1].index = c;
            f->corner[2].index = d;
            f = f->next;
            f->corner[0].index = a;
            f->corner[1].index = d;
            f->corner[2].index = b;
            f = f->next;
        }
    m->ResolveFaceVertices();
    m->Update();
    return m;
}

// Vertices per second: the median of three runs, each repeating the work for at least a third
// of a second.
double Rate(const std::function<bool()>& work) {
    if (!work()) return 0; // warm-up (and the GL driver's shader compilation)
    return bench::Median3([&] {
        int runs = 0;
        double seconds = 0;
        const auto start = bench::Clock::now();
        while (runs < 1 || seconds < 0.34) {
            work();
            ++runs;
            seconds = bench::Seconds(start);
        }
        return double(kVertices) * runs / seconds;
    });
}

struct Scene {
    Mesh* mesh;
    Camera* camera;
    OSIMatrix rotation;  // the model view's pure rotation
    OSIMatrix modelView; // and its full view matrix
    OSIVector3 light;
};

// The model view's redraw: shade (highlight), open the frame, draw.
bool ModelRedraw(OSIContext* c, Scene& s) {
    s.mesh->ShadeVertices(s.light, s.rotation, 0);
    if (c->BeginFrame(0.7f, 0.7f, 0.7f) != 0) return false;
    c->SetDepthTest(true);
    c->SetDither(false);
    c->SetCulling(true);
    c->SetSmoothShading(true);
    c->SetTexturing(false);
    c->SetMatrixMode(0);
    c->LoadIdentity();
    c->SetProjection(1, 0.005f, 2000.0f);
    c->SetMatrixMode(1);
    c->LoadIdentity();
    s.mesh->Draw(c, s.modelView, 1);
    c->EndFrame();
    return true;
}

// The camera view's redraw: frame, the camera's projection and view, the object lit (mode 2).
bool CameraRedraw(OSIContext* c, Scene& s) {
    if (c->BeginFrame(0.7f, 0.7f, 0.7f) != 0) return false;
    c->SetDepthTest(true);
    c->SetDither(false);
    c->SetCulling(true);
    c->SetSmoothShading(true);
    c->SetTexturing(false);
    c->SetMatrixMode(0);
    c->LoadIdentity();
    c->SetProjection(0, float(s.camera->fieldOfView * kOSIPi / 180.0), 4000.0f);
    OSIMatrix view;
    s.camera->ComputeViewMatrix(view);
    c->MultMatrix(view);
    c->SetMatrixMode(1);
    c->LoadIdentity();
    s.mesh->DrawInView(c, 2u << 16);
    c->EndFrame();
    return true;
}

struct Drawing {
    double model = 0, camera = 0;
};

Drawing MeasureDrawing(int renderer, Scene& s) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(kWidth, kHeight));
    std::unique_ptr<OSIContext> c;
    try {
        c.reset(OSIContext::CreateForImage(image.get(), renderer));
    } catch (int) {
    }
    if (!c) return {};
    return {Rate([&] { return ModelRedraw(c.get(), s); }),
            Rate([&] { return CameraRedraw(c.get(), s); })};
}
} // namespace

int main() {
    Mesh::RegisterType();
    Scene s{};
    s.mesh = BumpySphere();
    if (!s.mesh) {
        std::printf("not enough memory for the mesh\n");
        return 1;
    }
    s.camera = Camera::Create();
    s.camera->eye = {300, 220, 420};
    s.camera->target = {0, 0, 0};
    LightParallel* sun = LightParallel::Create();
    sun->position = {-250, 400, 350};
    sun->target = {0, 0, 0};
    LightRadial* fill = LightRadial::Create();
    fill->position = {350, -120, 50};
    fill->colour = {0.2f, 0.4f, 1.0f};
    BuildVisibleLightList();
    s.rotation.SetIdentity();
    s.rotation.Rotate(0.4f, 1, 0, 0);
    s.rotation.Rotate(0.6f, 0, 1, 0);
    s.modelView = s.rotation;
    s.light = {0.3f, 0.4f, 0.866f};
    Vector3Normalize(s.light);

    const double highlight = Rate([&] {
        s.mesh->ShadeVertices(s.light, s.rotation, 0);
        return true;
    });
    const double painted = Rate([&] {
        s.mesh->ShadeVertices(s.light, s.rotation, 2);
        return true;
    });
    const double lit = Rate([&] {
        s.mesh->LightVertexColours();
        return true;
    });
    const double tint = Rate([&] {
        s.mesh->Tint({0.7f, 0.7f, 0.7f});
        return true;
    });

    const Drawing soft = MeasureDrawing(0, s);
    Drawing gl;
    const bool haveGL = OSILoadOpenGL() == 0;
    if (haveGL) {
        gl = MeasureDrawing(1, s);
        OSIUnloadOpenGL();
    }

    std::printf("%d vertices, %d faces; drawing at %d x %d\n", kVertices,
                2 * (kSide - 1) * (kSide - 1), kWidth, kHeight);
    std::printf("%-44s %14s\n", "no context", "Mvertices/s");
    std::printf("%-44s %14.1f\n", "display colours, kind 0 (highlight)", highlight / 1e6);
    std::printf("%-44s %14.1f\n", "display colours, kind 2 (painted)", painted / 1e6);
    std::printf("%-44s %14.1f\n", "camera-view lighting, 2 lights", lit / 1e6);
    std::printf("%-44s %14.1f\n", "tint", tint / 1e6);
    std::printf("%-44s %14s %14s\n", "Mvertices/s", "SoftDraw", "OpenGL (Mesa)");
    std::printf("%-44s %14.2f %14.2f\n", "model view: shade kind 0 and draw", soft.model / 1e6,
                gl.model / 1e6);
    std::printf("%-44s %14.2f %14.2f\n", "camera view: light (mode 2) and draw", soft.camera / 1e6,
                gl.camera / 1e6);
    if (!haveGL) std::printf("OpenGL: not available on this machine (EGL could not be loaded)\n");
    bench::Ratios ratios;
    if (haveGL) {
        ratios.AddSpeeds("model view: shade and draw", "OpenGL context (Mesa)", soft.model,
                         gl.model);
        ratios.AddSpeeds("camera view: light and draw", "OpenGL context (Mesa)", soft.camera,
                         gl.camera);
    }
    ratios.Print();
    Object::DeleteScene();
    return 0;
}

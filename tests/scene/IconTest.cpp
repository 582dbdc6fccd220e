// The camera and light icons: what reaches the drawing context, checked with a recording
// context, and a view of several icons drawn by SoftDraw against a golden picture.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/draw/OSIContext.h"
#include "platform/draw/OSIContextOpenGL.h"
#include "platform/image/OSIImage.h"
#include "scene/handles/TwoPointHandles.h"
#include "tests/fixtures/GoldenImage.h"
#include "tests/fixtures/LeakCheck.h"
#include "tests/scene/CameraLightSupport.h"

namespace scenetest {
namespace {

using Colour = std::array<float, 3>;
const Colour kRed{1, 0, 0}, kBlack{0, 0, 0}, kYellow{1, 1, 0};

// Records the primitives, their vertices with the current colour and modelview, and the
// matrices loaded.
class Recorder : public OSIContext {
public:
    Recorder() : OSIContext(static_cast<OSIImage*>(nullptr)) {}
    struct Vert {
        OSIVector3 p;     // as sent
        OSIVector3 world; // through the modelview
        Colour colour;
    };
    struct Prim {
        int32_t mode;
        std::vector<Vert> v;
    };
    void Begin(int32_t mode) override { prims.push_back({mode, {}}); }
    void Vertex(float x, float y, float z) override {
        const float* c = GetCurrentColor();
        prims.back().v.push_back(
            {{x, y, z}, MatrixTransformPoint(GetModelviewMatrix(), {x, y, z}), {c[0], c[1], c[2]}});
    }
    void LoadMatrix(const OSIMatrix& m) override {
        OSIContext::LoadMatrix(m);
        ++loads;
    }
    size_t VertexCount() const {
        size_t n = 0;
        for (const Prim& p : prims)
            n += p.v.size();
        return n;
    }
    std::vector<Prim> prims;
    int loads = 0;
};

// Every triangle of a fan faces away from `inside` (counter-clockwise seen from outside).
void ExpectFanFacesOut(const Recorder::Prim& fan, const OSIVector3& inside) {
    ASSERT_EQ(fan.mode, OSIContext::kTriangleFan);
    for (size_t i = 1; i + 1 < fan.v.size(); ++i) {
        const OSIVector3 a = fan.v[0].p, b = fan.v[i].p, c = fan.v[i + 1].p;
        OSIVector3 e1, e2, n, mid;
        b.Subtract(e1, a);
        c.Subtract(e2, a);
        e1.Cross(n, e2);
        mid = {(a.x + b.x + c.x) / 3 - inside.x, (a.y + b.y + c.y) / 3 - inside.y,
               (a.z + b.z + c.z) / 3 - inside.z};
        EXPECT_GT(n.x * mid.x + n.y * mid.y + n.z * mid.z, 0.0f) << "triangle " << i;
    }
}

void ExpectColours(const Recorder::Prim& p, const Colour& c) {
    for (const auto& v : p.v)
        EXPECT_EQ(v.colour, c);
}

using IconTest = CameraLightTest;

TEST_F(IconTest, CameraIconVerticesColoursAndWinding) {
    Camera* c = Camera::Create();
    c->eye = {0, 0, 100};
    c->target = {0, 0, 0};
    c->flags |= kHandleTarget;
    Recorder r;
    c->DrawInView(&r, 0);
    ASSERT_EQ(r.prims.size(), 9u);
    EXPECT_EQ(r.VertexCount(), 2u + 24u + 10u);
    EXPECT_EQ(r.loads, 1);
    // Aim line from black at the eye to red at the target, in world space.
    ASSERT_EQ(r.prims[0].mode, OSIContext::kLines);
    EXPECT_EQ(r.prims[0].v[0].colour, kBlack);
    EXPECT_EQ(r.prims[0].v[1].colour, kRed);
    ExpectVectorNear(r.prims[0].v[0].world, 0, 0, 100, 1e-3f);
    ExpectVectorNear(r.prims[0].v[1].world, 0, 0, 0, 1e-3f);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(r.prims[i].v.size(), 4u);
        ExpectColours(r.prims[i], kBlack);
        ExpectFanFacesOut(r.prims[i], {0, 0, 100});
    }
    ExpectColours(r.prims[7], kRed);
    ExpectColours(r.prims[8], kRed);
    EXPECT_EQ(r.prims[8].v.size(), 6u);
    for (int i = 7; i <= 8; ++i)
        ExpectFanFacesOut(r.prims[i], {0, 0, 15});

    // Eye selected alone: the colours swap; both selected: everything red.
    c->flags = (c->flags & ~kHandleBoth) | kHandleFirst;
    Recorder eye;
    c->DrawInView(&eye, 0);
    ExpectColours(eye.prims[1], kRed);
    ExpectColours(eye.prims[8], kBlack);
    c->flags |= kHandleBoth;
    Recorder both;
    c->DrawInView(&both, 0);
    for (const auto& p : both.prims)
        ExpectColours(p, kRed);
}

TEST_F(IconTest, TwoPointLightIcon) {
    for (Light* l :
         {static_cast<Light*>(LightParallel::Create()), static_cast<Light*>(LightSpot::Create())}) {
        l->position = {0, 0, 100};
        l->target = {0, 0, 0};
        l->flags |= kHandleFirst;
        Recorder r;
        l->DrawInView(&r, 0);
        ASSERT_EQ(r.prims.size(), 6u);
        EXPECT_EQ(r.VertexCount(), 2u + 6u + 12u + 10u);
        // Aim line in world coordinates, red at the light, yellow at the target.
        EXPECT_EQ(r.prims[0].mode, OSIContext::kLines);
        ExpectVectorNear(r.prims[0].v[0].world, 0, 0, 100, 0);
        ExpectVectorNear(r.prims[0].v[1].world, 0, 0, 0, 0);
        EXPECT_EQ(r.prims[0].v[0].colour, kRed);
        EXPECT_EQ(r.prims[0].v[1].colour, kYellow);
        EXPECT_EQ(r.prims[1].mode, OSIContext::kLines);
        EXPECT_EQ(r.prims[1].v.size(), 6u);
        for (int i = 1; i <= 3; ++i)
            ExpectColours(r.prims[i], kRed);
        ExpectFanFacesOut(r.prims[2], {0, 0, 0});
        ExpectFanFacesOut(r.prims[3], {0, 0, 0});
        // Body at the light, the marker's tip on the target, 20 deep.
        ExpectVectorNear(r.prims[2].v[0].world, 0, 10, 100, 1e-4f);
        ExpectVectorNear(r.prims[5].v[0].world, 0, 0, 0, 1e-3f);
        ExpectVectorNear(r.prims[4].v[0].world, -6, -6, 20, 1e-3f);
        for (int i = 4; i <= 5; ++i) {
            ExpectColours(r.prims[i], kYellow);
            ExpectFanFacesOut(r.prims[i], {0, 0, -85});
        }
    }
}

TEST_F(IconTest, LightOnItsTargetAndUnderScaledParents) {
    LightParallel* l = LightParallel::Create();
    l->position = l->target = {5, 5, 5};
    Recorder r;
    l->DrawInView(&r, 0);
    // The target 1 lower in z: the frame is the world axes at the light.
    ExpectVectorNear(r.prims[0].v[1].world, 5, 5, 4, 0);
    ExpectVectorNear(r.prims[1].v[1].world, 20, 5, 5, 1e-5f);
    ExpectVectorNear(r.prims[4].v[0].world, -1, -1, 24, 1e-5f); // base 19 behind the light

    auto* parent = new TestObject;
    parent->local.Scale(3, 3, 3);
    l->Unlink();
    parent->AddChild(l);
    l->position = {0, 0, 100};
    l->target = {0, 0, 0};
    Recorder scaled;
    l->DrawInView(&scaled, 0);
    ExpectVectorNear(scaled.prims[0].v[0].world, 0, 0, 300, 0);
    ExpectVectorNear(scaled.prims[1].v[1].world, 15, 0, 300, 1e-3f); // the icon keeps its size
}

TEST_F(IconTest, RadialLightHasNoAimLine) {
    LightRadial* l = LightRadial::Create();
    auto* parent = new TestObject;
    parent->local.Rotate(1.0f, 0, 0, 1);
    l->Unlink();
    parent->AddChild(l);
    l->position = {10, 0, 0};
    l->flags |= kHandleTarget; // not read
    Recorder r;
    l->DrawInView(&r, 0);
    ASSERT_EQ(r.prims.size(), 3u);
    EXPECT_EQ(r.prims[0].mode, OSIContext::kLines);
    EXPECT_EQ(r.prims[0].v.size(), 6u);
    for (const auto& p : r.prims)
        ExpectColours(p, kYellow);
    // Upright in world axes at the light's world position.
    const OSIVector3 p = MatrixTransformPoint(parent->local, {10, 0, 0});
    ExpectVectorNear(r.prims[0].v[1].world, p.x + 15, p.y, p.z, 1e-4f);
    l->flags |= kHandleFirst;
    Recorder selected;
    l->DrawInView(&selected, 0);
    ExpectColours(selected.prims[2], kRed);
}

constexpr int kIconsWidth = 320, kIconsHeight = 240;

// A view of a camera and the three kinds of light through a free camera; null when the renderer
// cannot be had.
std::unique_ptr<OSIImage> RenderIcons(int renderer) {
    Camera* viewer = Camera::Create();
    viewer->eye = {160, 140, 260};
    viewer->target = {0, 20, 0};
    viewer->flags &= ~kObjectInCameraViews;

    Camera* cam = Camera::Create();
    cam->eye = {-110, 40, 60};
    cam->target = {-10, 0, -20};
    cam->flags |= kHandleTarget;
    LightParallel* parallel = LightParallel::Create();
    parallel->position = {90, 110, -20};
    parallel->target = {20, 0, 0};
    parallel->flags |= kHandleFirst;
    LightSpot* spot = LightSpot::Create();
    spot->position = {-40, 120, -80};
    spot->target = {-40, 0, -40};
    LightRadial* radial = LightRadial::Create();
    radial->position = {60, 60, 90};
    radial->flags |= kHandleFirst;

    std::unique_ptr<OSIImage> image(OSIImage::Create(kIconsWidth, kIconsHeight));
    {
        std::unique_ptr<OSIContext> c(OSIContext::CreateForImage(image.get(), renderer));
        if (!c) return nullptr;
        EXPECT_EQ(c->BeginFrame(0.55f, 0.57f, 0.6f), 0);
        c->SetDepthTest(true);
        c->SetCulling(true);
        c->SetSmoothShading(true);
        c->SetMatrixMode(0);
        c->LoadIdentity();
        c->SetProjection(0, float(double(viewer->fieldOfView) * kOSIPi / 180.0), 8000.0f);
        OSIMatrix view;
        viewer->ComputeViewMatrix(view);
        c->MultMatrix(view); // as the views do: onto the projection
        c->SetMatrixMode(1);
        c->LoadIdentity();
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
            if (o->flags & kObjectInCameraViews) o->DrawInView(c.get(), o->flags & 0xF0000);
        }
        c->EndFrame();
    }
    return image;
}

TEST_F(IconTest, IconsInAViewMatchTheGoldenPicture) {
    const std::unique_ptr<OSIImage> image = RenderIcons(0);
    ASSERT_TRUE(image);
    const rescomp::Picture got = golden::FromImage(*image);
    const rescomp::Picture want = golden::Load(got, "scene/golden/camera-light-icons");
    ASSERT_EQ(want.width, kIconsWidth);
    ASSERT_EQ(want.height, kIconsHeight);
    EXPECT_EQ(golden::CountDiffering(got, want), 0);
}

// The golden picture checked by a second renderer: OpenGL draws the same icons in the same
// places, up to the half pixel by which the two place an edge and a little rounding.
TEST_F(IconTest, IconsGoldenAgreesWithOpenGL) {
    std::unique_ptr<OSIImage> gl;
    {
        LeakCheckOff driverAllocations;
        if (OSILoadOpenGL() != 0) GTEST_SKIP() << "no OpenGL through EGL on this machine";
        gl = RenderIcons(1);
        OSIUnloadOpenGL();
    }
    ASSERT_TRUE(gl);
    const rescomp::Picture got = golden::FromImage(*gl);
    golden::SavePng(got, BuildDir() + "/tests/camera-light-icons-opengl.png");
    const rescomp::Picture want =
        golden::LoadPng(SourceDir() + "/tests/scene/golden/camera-light-icons.png");
    const uint32_t background = want.pixels[0];
    int drawn = 0;
    for (uint32_t p : want.pixels)
        drawn += golden::ChannelDiff(p, background) > 8;
    const int glOff = golden::CountFarFrom(got, want, 8, 1);
    const int goldenOff = golden::CountFarFrom(want, got, 8, 1);
    std::printf("icons: %d drawn pixels in the golden; %d OpenGL pixels and %d golden pixels "
                "with no match within a pixel\n",
                drawn, glOff, goldenOff);
    EXPECT_GT(drawn, 500);
    EXPECT_LE(glOff, drawn / 10);
    EXPECT_LE(goldenOff, drawn / 10);
}

} // namespace
} // namespace scenetest

// A camera view as the views draw it: the stock sphere, lit in display mode 2 by a parallel
// and a radial light, seen through a free camera. SoftDraw must match its golden picture
// exactly; OpenGL (Mesa, off-screen) must match its own golden within a small tolerance and
// agree with SoftDraw within the tolerance of two fill conventions. Both renders are saved as
// PNG beside the test for a look. Also: the reflection picture the material preview samples.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "buildtools/rescomp/ResPict.h"
#include "platform/draw/OSIContextOpenGL.h"
#include "platform/image/OSIImage.h"
#include "platform/io/OSIFile.h"
#include "scene/camera/Camera.h"
#include "tests/display/DisplayTestSupport.h"
#include "tests/fixtures/GoldenImage.h"
#include "tests/fixtures/LeakCheck.h"

namespace displaytest {
namespace {

constexpr int kWidth = 200, kHeight = 150;

class LitSphereTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        savedProgram_ = OSIProgramFolder();
        savedUser_ = OSIUserResourceFolder();
        OSISetProgramFolder(BuildDir() + "/Quelvaris");
        OSISetUserResourceFolder("");
    }
    void TearDown() override {
        OSISetProgramFolder(savedProgram_);
        OSISetUserResourceFolder(savedUser_);
        DisplayTest::TearDown();
    }

    // The scene: a sphere of radius 50 painted from a light tan at the bottom to a cream top, a
    // warm parallel light from the upper left, a blue radial light low on the right.
    void BuildScene() {
        sphere = Mesh::CreateFromDataResource(kStockSphere, {100, 100, 100});
        ASSERT_NE(sphere, nullptr);
        for (MeshVertex* v = sphere->vertices; v; v = v->next) {
            const float t = (v->normal.y + 1.0f) * 0.5f;
            const uint32_t r = uint32_t(230 + 20 * t), g = uint32_t(190 + 50 * t),
                           b = uint32_t(150 + 75 * t);
            v->colour = 0xFF000000u | r << 16 | g << 8 | b;
        }
        camera = Camera::Create();
        camera->eye = {84, 54, 114};
        camera->target = {0, 0, 0};
        LightParallel* sun = LightParallel::Create();
        sun->position = {-250, 400, 350};
        sun->target = {0, 0, 0};
        sun->colour = {1.0f, 0.95f, 0.85f};
        sun->intensity = 0.85f;
        LightRadial* fill = LightRadial::Create();
        fill->position = {350, -120, 50};
        fill->colour = {0.2f, 0.4f, 1.0f};
        fill->intensity = 0.9f;
        BuildVisibleLightList();
    }

    // The camera view's redraw, played here: frame, state, the camera's projection with its view
    // matrix multiplied on, an identity modelview, then the object in display mode 2.
    std::unique_ptr<OSIImage> Render(int renderer) {
        std::unique_ptr<OSIImage> image(OSIImage::Create(kWidth, kHeight));
        std::unique_ptr<OSIContext> c(OSIContext::CreateForImage(image.get(), renderer));
        if (!c) return nullptr;
        EXPECT_EQ(c->BeginFrame(0.7f, 0.7f, 0.7f), 0);
        c->SetDepthTest(true);
        c->SetDither(false);
        c->SetCulling(true);
        c->SetSmoothShading(true);
        c->SetTexturing(false);
        c->SetMatrixMode(0);
        c->LoadIdentity();
        c->SetProjection(0, float(camera->fieldOfView * kOSIPi / 180.0), 2000.0f);
        OSIMatrix view;
        camera->ComputeViewMatrix(view);
        c->MultMatrix(view);
        c->SetMatrixMode(1);
        c->LoadIdentity();
        sphere->DrawInView(c.get(), 2u << 16);
        c->EndFrame();
        return image;
    }

    Mesh* sphere = nullptr;
    Camera* camera = nullptr;

private:
    std::string savedProgram_, savedUser_;
};

using golden::ChannelDiff;

TEST_F(LitSphereTest, SoftDrawMatchesGolden) {
    BuildScene();
    auto image = Render(0);
    ASSERT_TRUE(image);
    const rescomp::Picture got = golden::FromImage(*image);
    const rescomp::Picture want = golden::Load(got, "display/golden/lit-sphere-softdraw");
    ASSERT_EQ(want.width, kWidth);
    ASSERT_EQ(want.height, kHeight);
    EXPECT_EQ(golden::CountDiffering(got, want), 0);
    // The picture is what it claims: the lit side warm and bright, the fill side blue, the
    // background untouched in the corners.
    EXPECT_EQ(image->Row(0)[0] & 0xFFFFFF, 0xB2B2B2u);
    int lit = 0, blue = 0;
    for (uint32_t p : got.pixels) {
        const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
        lit += r > 200 && g > 150 && r > b;
        blue += b > r + 10;
    }
    EXPECT_GT(lit, 500);
    EXPECT_GT(blue, 200);
}

TEST_F(LitSphereTest, OpenGLMatchesGoldenAndAgreesWithSoftDraw) {
    BuildScene();
    std::unique_ptr<OSIImage> gl;
    {
        LeakCheckOff driverAllocations;
        if (OSILoadOpenGL() != 0) GTEST_SKIP() << "no OpenGL through EGL on this machine";
        gl = Render(1);
        OSIUnloadOpenGL();
    }
    auto soft = Render(0);
    ASSERT_TRUE(gl && soft);
    const rescomp::Picture got = golden::FromImage(*gl);
    const rescomp::Picture want = golden::Load(got, "display/golden/lit-sphere-opengl");
    ASSERT_EQ(want.width, kWidth);
    ASSERT_EQ(want.height, kHeight);
    // Against its golden: Mesa releases may round a few pixels differently, no more.
    const int offGolden = golden::CountDiffering(got, want, 2);
    const int total = kWidth * kHeight;
    EXPECT_LE(offGolden, total / 200) << "pixels off the OpenGL golden by more than 2 of 255";

    // Against SoftDraw: SoftDraw truncates positions where OpenGL samples pixel centres, so its
    // picture sits up to a pixel up and left and every smooth gradient differs by its slope.
    // Each OpenGL pixel is therefore compared with the nearest colour of SoftDraw's 3 x 3
    // neighbourhood; away from the silhouette the two may then differ by rounding only.
    const uint32_t glBackground = gl->Row(0)[0], softBackground = soft->Row(0)[0];
    auto nearest = [&](int x, int y, uint32_t a) {
        int best = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int sx = std::clamp(x + dx, 0, kWidth - 1);
                const int sy = std::clamp(y + dy, 0, kHeight - 1);
                best = std::min(best, ChannelDiff(a, soft->Row(sy)[sx]));
            }
        return best;
    };
    auto interior = [&](int x, int y) {
        if (x < 3 || y < 3 || x >= kWidth - 3 || y >= kHeight - 3) return false;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (soft->Row(y + dy)[x + dx] == softBackground) return false;
        return true;
    };
    int coverage = 0, colour = 0, inside = 0, worstInside = 0, shaded = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t a = gl->Row(y)[x], b = soft->Row(y)[x];
            shaded += b != softBackground;
            if ((a == glBackground) != (b == softBackground)) {
                ++coverage;
                continue;
            }
            const int d = nearest(x, y, a);
            colour += d > 4;
            if (interior(x, y)) {
                ++inside;
                worstInside = std::max(worstInside, d);
            }
        }
    std::printf("lit sphere, OpenGL vs SoftDraw: %d coverage and %d colour differences (> 4 of "
                "255 within a pixel) of %d shaded pixels; worst over %d interior pixels: %d; %d "
                "pixels off the OpenGL golden\n",
                coverage, colour, shaded, inside, worstInside, offGolden);
    // Tolerance: the silhouette differs on at most 1 in 10 shaded pixels (a one-pixel rim),
    // colours by more than 4 on at most 2 in 100, and inside by at most 4 (what is left of a
    // steep gradient's slope after the neighbourhood search).
    EXPECT_LE(coverage, shaded / 10);
    EXPECT_LE(colour, shaded / 50);
    EXPECT_GT(inside, shaded / 2);
    EXPECT_LE(worstInside, 4);
}

// The OpenGL golden checked once by the other renderer, without OpenGL: it shows the sphere of
// the SoftDraw golden, up to the pixel by which the two place an edge and their rounding.
TEST(LitSphereGoldens, OpenGLGoldenAgreesWithTheSoftDrawGolden) {
    const std::string dir = SourceDir() + "/tests/display/golden/";
    const rescomp::Picture gl = golden::LoadPng(dir + "lit-sphere-opengl.png");
    const rescomp::Picture soft = golden::LoadPng(dir + "lit-sphere-softdraw.png");
    ASSERT_EQ(gl.width, kWidth);
    ASSERT_EQ(soft.height, kHeight);
    int shaded = 0;
    for (uint32_t p : soft.pixels)
        shaded += p != soft.pixels[0];
    EXPECT_GT(shaded, kWidth * kHeight / 4);
    EXPECT_LE(golden::CountFarFrom(gl, soft, 4, 1), shaded / 20);
    EXPECT_LE(golden::CountFarFrom(soft, gl, 4, 1), shaded / 20);
}

TEST_F(LitSphereTest, ReflectionPictureLoadsAndJoinsAtItsEdges) {
    std::unique_ptr<OSIImage> picture(OSILoadPicture(103));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 256);
    EXPECT_EQ(picture->Height(), 128);
    // Longitude wraps: the left and right columns meet without a seam; the sky is above.
    for (int y = 0; y < picture->Height(); ++y)
        EXPECT_LE(ChannelDiff(picture->Row(y)[0], picture->Row(y)[255]), 24) << y;
    float sky[3], ground[3];
    picture->SampleBilinear(0.5f, 0.1f, sky);
    picture->SampleBilinear(0.5f, 0.9f, ground);
    EXPECT_GT(sky[2], ground[2] + 0.2f);
}

} // namespace
} // namespace displaytest

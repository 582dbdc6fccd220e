// A lit, depth-tested scene of cubes on a ground: drawn by SoftDraw it must match the golden
// picture; drawn by OpenGL (Mesa, off-screen) it must agree with SoftDraw within a tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "buildtools/rescomp/ResPict.h"
#include "platform/draw/OSIContext.h"
#include "platform/draw/OSIContextOpenGL.h"
#include "platform/image/OSIImage.h"
#include "tests/fixtures/GoldenImage.h"
#include "tests/fixtures/LeakCheck.h"
#include "tests/fixtures/TempDir.h"

namespace {
constexpr int kWidth = 160, kHeight = 120;
const float kLight[3] = {2.5f, 4.0f, 3.0f};

// Lambert shading of a surface point with normal n under the point light, with ambient.
void Shade(OSIContext& c, const float base[3], const float p[3], const float n[3]) {
    float l[3] = {kLight[0] - p[0], kLight[1] - p[1], kLight[2] - p[2]};
    const float d = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    const float lambert = std::max(0.0f, (l[0] * n[0] + l[1] * n[1] + l[2] * n[2]) / d);
    const float k = 0.25f + 0.75f * lambert;
    c.Color(base[0] * k, base[1] * k, base[2] * k, 1.0f);
}

// A box with one shaded colour per face (flat, each face a fan).
void LitBox(OSIContext& c, const float centre[3], const float half[3], const float base[3]) {
    static const int8_t kFaces[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
    };
    static const float kNormals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0},
                                         {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; ++f) {
        float mid[3];
        for (int k = 0; k < 3; ++k) mid[k] = centre[k] + kNormals[f][k] * half[k];
        Shade(c, base, mid, kNormals[f]);
        c.Begin(OSIContext::kTriangleFan);
        for (const auto& s : kFaces[f])
            c.Vertex(centre[0] + s[0] * half[0], centre[1] + s[1] * half[1],
                     centre[2] + s[2] * half[2]);
        c.End();
    }
}

void DrawScene(OSIContext& c) {
    ASSERT_EQ(c.BeginFrame(0.08f, 0.1f, 0.16f), 0);
    c.SetDepthTest(true);
    c.SetSmoothShading(true);
    c.SetMatrixMode(0);
    c.LoadIdentity();
    c.SetProjection(0, 0.9f, 40.0f);
    c.SetMatrixMode(1);
    c.LoadIdentity();
    c.LookAt(5.0f, 3.5f, 7.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);

    // Ground: smooth-shaded strips with per-vertex light. Strips alternate their winding, which
    // SoftDraw's culling takes literally, so they are drawn without culling.
    c.SetCulling(false);
    const float ground[3] = {0.55f, 0.6f, 0.5f}, up[3] = {0, 1, 0};
    for (int i = 0; i < 8; ++i) {
        c.Begin(OSIContext::kTriangleStrip);
        for (int j = 0; j <= 8; ++j)
            for (int k = 0; k <= 1; ++k) {
                const float p[3] = {-4.0f + j, -1.0f, -4.0f + i + k};
                Shade(c, ground, p, up);
                c.Vertex(p);
            }
        c.End();
    }
    c.SetCulling(true);
    // Two lit boxes and two cubes that cut into them: the depth test decides every pixel.
    const float boxA[3] = {-0.6f, 0.0f, 0.0f}, halfA[3] = {1.0f, 1.0f, 1.0f};
    const float boxB[3] = {1.6f, -0.4f, 1.2f}, halfB[3] = {0.5f, 0.6f, 0.8f};
    const float red[3] = {0.9f, 0.25f, 0.2f}, blue[3] = {0.25f, 0.4f, 0.95f};
    LitBox(c, boxA, halfA, red);
    LitBox(c, boxB, halfB, blue);
    c.Color(0x00E8C040u);
    const float cubeA[3] = {0.3f, 0.9f, 0.7f};
    c.DrawCube(cubeA, 0.55f);
    c.SetMatrixMode(1);
    c.Translate(-1.8f, -0.5f, 1.6f);
    c.Rotate(0.6f, 0, 1, 0);
    c.Color(0.3f, 0.8f, 0.45f, 1.0f);
    const float origin[3] = {0, 0, 0};
    c.DrawCube(origin, 0.5f);
    c.EndFrame();
}

std::unique_ptr<OSIImage> Render(int renderer) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(kWidth, kHeight));
    std::unique_ptr<OSIContext> c(OSIContext::CreateForImage(image.get(), renderer));
    if (!c) return nullptr;
    DrawScene(*c);
    return image;
}

}  // namespace

TEST(ContextScene, SoftDrawMatchesGolden) {
    auto image = Render(0);
    ASSERT_TRUE(image);
    const rescomp::Picture got = golden::FromImage(*image);
    const rescomp::Picture want = golden::Load(got, "platform/golden/softdraw-scene");
    ASSERT_EQ(want.width, kWidth);
    ASSERT_EQ(want.height, kHeight);
    EXPECT_EQ(golden::CountDiffering(got, want), 0);
}

TEST(ContextScene, OpenGLAgreesWithSoftDraw) {
    std::unique_ptr<OSIImage> gl;
    {
        LeakCheckOff driverAllocations;
        if (OSILoadOpenGL() != 0) GTEST_SKIP() << "no OpenGL through EGL on this machine";
        ASSERT_EQ(OSIContext::CountRenderers(), 2);
        ASSERT_EQ(OSIContext::GetRendererName(1), OSIString("OpenGL"));
        gl = Render(1);
        OSIUnloadOpenGL();
    }
    auto soft = Render(0);
    ASSERT_TRUE(gl && soft);
    // Coverage: pixels that one renderer leaves at the background and the other covers.
    if (const char* dump = std::getenv("QV_DUMP_GL")) golden::SavePng(golden::FromImage(*gl), dump);
    // Each renderer's own clear colour (OpenGL rounds the clear colour, SoftDraw truncates).
    const uint32_t glBackground = gl->Row(0)[0], softBackground = soft->Row(0)[0];
    auto diff = [](uint32_t a, uint32_t b) {
        int d = 0;
        for (int s = 0; s < 24; s += 8)
            d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
        return d;
    };
    // Interior pixels: SoftDraw's 5 x 5 neighbourhood holds no edge (the same colour within 2
    // steps, smooth shading included). There the renderers may differ only by rounding.
    auto interior = [&](int x, int y) {
        if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) return false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (diff(soft->Row(y + dy)[x + dx], soft->Row(y)[x]) > 2) return false;
        return true;
    };
    int coverage = 0, colour = 0, inside = 0, worstInside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t a = gl->Row(y)[x], b = soft->Row(y)[x];
            if ((a == glBackground) != (b == softBackground)) {
                ++coverage;
                continue;
            }
            const int d = diff(a, b);
            colour += d > 4;
            if (interior(x, y)) {
                ++inside;
                worstInside = std::max(worstInside, d);
            }
        }
    const int total = kWidth * kHeight;
    std::printf("OpenGL vs SoftDraw: %d coverage and %d colour differences (> 4 of 255) of %d "
                "pixels; worst difference over %d interior pixels: %d\n",
                coverage, colour, total, inside, worstInside);
    // Edges differ by the two fill conventions (OpenGL samples pixel centres, SoftDraw
    // truncates positions and fills each row with the edges at the row's lower boundary), so a
    // silhouette may move by about a pixel; interiors differ only by colour rounding.
    EXPECT_LE(coverage, total * 2 / 100);
    EXPECT_LE(colour, total * 3 / 100);
    EXPECT_GT(inside, total / 2);
    EXPECT_LE(worstInside, 3);
}

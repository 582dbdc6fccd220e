/*
 * These tests check the state kept by the drawing base class, the faces it emits for a cube, and
 * the pixels SoftDraw leaves in an image. Two small subclasses stand in for a renderer: one stores
 * the mode and vertices of each primitive, the other opens the base to direct use. Matrix, colour
 * and projection calls are made on the base and read back through its getters. The last test draws
 * a real frame and reads the image after the context has gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/draw/OSIContext.h"
#include "platform/draw/OSIContextSoftDraw.h"
#include "platform/image/OSIImage.h"

namespace {
// Records what reaches a renderer's primitive operations.
class Recorder : public OSIContext {
public:
    Recorder() : OSIContext(static_cast<OSIImage*>(nullptr)) {}
    void Begin(int32_t mode) override { prims.push_back({mode, {}}); }
    // Needs a Begin first: back() on an empty list is undefined.
    void Vertex(float x, float y, float z) override { prims.back().v.push_back({x, y, z}); }
    struct Prim {
        int32_t mode;
        std::vector<std::array<float, 3>> v;
    };
    std::vector<Prim> prims;
};

// Adds nothing to the base but a usable constructor, so projection, colour and matrices can be
// tested without a renderer.
class Sized : public OSIContext {
public:
    explicit Sized(OSIImage* image) : OSIContext(image) {}
};
}  // namespace

TEST(Context, RendererListWithoutOpenGL) {
    OSIFreeContexts();  // as on a machine without OpenGL
    EXPECT_EQ(OSIContext::CountRenderers(), 1);
    EXPECT_EQ(OSIContext::GetRendererName(0), OSIString("SoftDraw"));
    for (int i : {-1, 1, 2}) EXPECT_EQ(OSIContext::GetRendererName(i), OSIString()) << i;
    std::unique_ptr<OSIImage> im(OSIImage::Create(8, 8));
    EXPECT_EQ(OSIContext::CreateForImage(im.get(), 1), nullptr);
    EXPECT_EQ(OSIContext::CreateForImage(im.get(), -1), nullptr);
    std::unique_ptr<OSIContext> soft(OSIContext::CreateForImage(im.get(), 0));
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->GetName(), OSIString("SoftDraw"));
}

TEST(Context, ProjectionSetUp) {
    std::unique_ptr<OSIImage> im(OSIImage::Create(400, 300));
    Sized c(im.get());
    c.SetProjection(0, float(M_PI / 2), 50);
    // Half the height over tan(45 degrees): 150 / 1 = 150. Half the width would give 200.
    EXPECT_NEAR(c.GetFocalLength(), 150.0f, 1e-3f);
    EXPECT_TRUE(c.IsPerspective());
    EXPECT_EQ(c.GetNear(), -1.02f);
    EXPECT_EQ(c.GetFar(), -50.0f);
    c.SetProjection(1, 2, 50);
    EXPECT_EQ(c.GetFocalLength(), 300.0f);
    EXPECT_FALSE(c.IsPerspective());
    // In this mode the last argument comes back as a positive near value; in mode 0 it came back
    // as the negated far value.
    EXPECT_EQ(c.GetNear(), 50.0f);
    // The base alone cannot draw.
    EXPECT_NE(c.BeginFrame(0, 0, 0), 0);
    EXPECT_NE(c.SetTexture(*im), 0);
}

TEST(Context, PackedColourAndMatrixModes) {
    Sized c(nullptr);
    c.Color(0x00FF8000u);
    EXPECT_EQ(c.GetCurrentColor()[0], 1.0f);
    // The comparison is exact, so the expected value repeats the arithmetic: 0x80 = 128 times a
    // double 1/255, rounded once to float.
    EXPECT_EQ(c.GetCurrentColor()[1], float(128 * (1.0 / 255.0)));
    EXPECT_EQ(c.GetCurrentColor()[2], 0.0f);
    // The top byte of the packed colour is 0, yet alpha is 1.
    EXPECT_EQ(c.GetCurrentColor()[3], 1.0f);

    OSIMatrix t;
    t.SetIdentity();
    t[3] = 5;
    c.SetMatrixMode(1);
    c.Translate(0, 2, 0);
    c.SetMatrixMode(0);
    c.MultMatrix(t);
    EXPECT_EQ(c.GetProjectionMatrix()[3], 5.0f);
    EXPECT_EQ(c.GetModelviewMatrix()[3], 0.0f);
    EXPECT_EQ(c.GetModelviewMatrix()[7], 2.0f);
    // Both translations appear in the product: x = 5 from mode 0 and y = 2 from mode 1.
    EXPECT_EQ(c.GetCombinedMatrix()[3], 5.0f);
    EXPECT_EQ(c.GetCombinedMatrix()[7], 2.0f);
    OSIMatrix got;
    c.GetMatrix(&got);
    EXPECT_EQ(got[3], 5.0f);
}

TEST(Context, DrawCubeFaces) {
    Recorder r;
    const float centre[3] = {1, 2, 3};
    r.DrawCube(centre, 0.5f);
    ASSERT_EQ(r.prims.size(), 6u);
    for (const auto& p : r.prims) {
        EXPECT_EQ(p.mode, OSIContext::kTriangleFan);
        ASSERT_EQ(p.v.size(), 4u);
        // Counter-clockwise seen from outside: the normal from the corners points away.
        float e1[3], e2[3], n[3], mid[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = p.v[1][k] - p.v[0][k];
            e2[k] = p.v[2][k] - p.v[0][k];
            // Corners 0 and 2 are diagonal, so their mean is the middle of the face; less the
            // centre, it points outwards.
            mid[k] = (p.v[0][k] + p.v[2][k]) * 0.5f - centre[k];
        }
        n[0] = e1[1] * e2[2] - e1[2] * e2[1];
        n[1] = e1[2] * e2[0] - e1[0] * e2[2];
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        EXPECT_GT(n[0] * mid[0] + n[1] * mid[1] + n[2] * mid[2], 0.0f);
    }
    EXPECT_EQ(r.prims[0].v[0], (std::array<float, 3>{0.5f, 1.5f, 3.5f}));
    Recorder zero;
    zero.DrawCube(centre, 0.0f);
    for (const auto& p : zero.prims)
        for (const auto& v : p.v) EXPECT_EQ(v, (std::array<float, 3>{1, 2, 3}));
}

TEST(SoftDraw, OffscreenFrame) {
    std::unique_ptr<OSIImage> im(OSIImage::Create(108, 72));
    {
        std::unique_ptr<OSIContextSoftDraw> c(OSIContextSoftDraw::CreateForImage(im.get()));
        EXPECT_EQ(c->GetSize().v, 72);
        EXPECT_EQ(c->GetSize().h, 108);
        // 0.5 * 255 = 127.5 is truncated to 127 = 0x7F, hence 0x00FF7F00 below.
        ASSERT_EQ(c->BeginFrame(1.0f, 0.5f, 0.0f), 0);
        c->EndFrame();
    }
    // The image outlives its context untouched.
    EXPECT_EQ(im->GetPixels()[0], 0x00FF7F00u);
    EXPECT_EQ(im->GetPixels()[108 * 72 - 1], 0x00FF7F00u);
    im->Fill();
    EXPECT_THROW(OSIContextSoftDraw(static_cast<OSIImage*>(nullptr)), int);
}

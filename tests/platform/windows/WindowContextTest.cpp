// Drawing contexts of view windows: their frames land in the window's content.
#include <memory>

#include "platform/draw/OSIContext.h"
#include "platform/draw/OSIContextOpenGL.h"
#include "platform/host/gl/OSIHostGL.h"
#include "platform/image/OSIImage.h"
#include "tests/fixtures/LeakCheck.h"
#include "tests/platform/support/DeskFixture.h"

namespace {
// Checks that frames drawn through an OSIContext end up in a window's content, with the soft back
// end and with OpenGL. A frame is drawn between BeginFrame and EndFrame, inside the window's own
// BeginDraw and EndDraw, and is then read back as pixels in a second bracket. The OpenGL tests
// call OSIInitContexts first and OSIFreeContexts last, with the contexts destroyed in between.
class WindowContextTest : public DeskTest {
protected:
    // The window's content pixel at (x, y), read inside a drawing bracket.
    uint32_t ContentPixel(OSIWindow* w, int x, int y) {
        w->BeginDraw();
        HostDC* dc = w->GetDC();
        // The DC's origin turns content coordinates into positions in its pixel buffer. The mask
        // drops the top byte, so callers can compare plain 0xRRGGBB values.
        const uint32_t p = dc->pixels->At(dc->originX + x, dc->originY + y) & 0xFFFFFF;
        w->EndDraw();
        return p;
    }
    // One frame cleared to (1, 0.5, 0), copied into the window.
    void DrawFrame(OSIContext* c, OSIWindow* w) {
        w->BeginDraw();
        ASSERT_EQ(c->BeginFrame(1.0f, 0.5f, 0.0f), 0);
        c->EndFrame();
        w->EndDraw();
    }
};
}  // namespace

TEST_F(WindowContextTest, SoftDrawFramesAreCopiedIntoTheWindowAndFollowItsSize) {
    RecordingWindow* w = MakeWindow(100, 100, 108, 72, 0, 0x000000);
    std::unique_ptr<OSIContext> c(OSIContext::Create(w, 0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetWindow(), w);
    EXPECT_EQ(c->GetSize().h, 108);
    EXPECT_EQ(c->GetSize().v, 72);
    w->BeginDraw();
    ASSERT_EQ(c->BeginFrame(1.0f, 0.5f, 0.0f), 0);
    c->EndFrame();
    w->EndDraw();
    EXPECT_EQ(ContentPixel(w, 0, 0), 0xFF7F00u);  // 0.5 x 255 = 127.5, truncated
    EXPECT_EQ(ContentPixel(w, 107, 71), 0xFF7F00u);

    OSIPoint bigger;
    bigger.Set(200, 90);
    w->SetSize(bigger);
    // The context is told of the new size here, before the next frame; the pixel at (199, 89) then
    // proves that the frame fills the whole 200 x 90 content.
    c->PrepareBuffers();
    EXPECT_EQ(c->GetSize().h, 200);
    w->BeginDraw();
    ASSERT_EQ(c->BeginFrame(0.0f, 0.0f, 1.0f), 0);
    c->EndFrame();
    w->EndDraw();
    EXPECT_EQ(ContentPixel(w, 199, 89), 0x0000FFu);
    // An unknown kind gives null and does not fall back to soft drawing.
    EXPECT_EQ(OSIContext::Create(w, 7), nullptr);
}

TEST_F(WindowContextTest, OpenGLFramesAreCopiedIntoTheWindow) {
    LeakCheckOff quiet;
    EXPECT_EQ(OSIInitContexts(), 0);
    if (!OSIContextOpenGL::IsAvailable()) {
        OSIFreeContexts();
        GTEST_SKIP() << "no OpenGL on this machine";
    }
    RecordingWindow* w = MakeWindow(100, 100, 64, 48, 0, 0x000000);
    {
        // The inner block destroys the context before OSIFreeContexts runs.
        std::unique_ptr<OSIContext> c(OSIContext::Create(w, 1));
        ASSERT_NE(c, nullptr);
        DrawFrame(c.get(), w);
        const uint32_t corner = ContentPixel(w, 0, 0);
        EXPECT_NEAR(double(corner >> 16), 255, 1);
        // The tolerance of 1 allows for rounding, as 0.5 x 255 = 127.5 may come out as 127 or 128.
        EXPECT_NEAR(double((corner >> 8) & 0xFF), 127, 1);
        EXPECT_EQ(corner & 0xFF, 0u);
        OSIPoint bigger;
        bigger.Set(80, 60);
        w->SetSize(bigger);  // the picture follows the window without PrepareBuffers
        DrawFrame(c.get(), w);
        EXPECT_NEAR(double(ContentPixel(w, 79, 59) >> 16), 255, 1);
    }
    OSIFreeContexts();
}

TEST_F(WindowContextTest, NoOpenGLSurfaceFallsBackToSoftDraw) {
    LeakCheckOff quiet;
    EXPECT_EQ(OSIInitContexts(), 0);
    if (!OSIContextOpenGL::IsAvailable()) {
        OSIFreeContexts();
        GTEST_SKIP() << "no OpenGL on this machine";
    }
    RecordingWindow* w = MakeWindow(100, 100, 64, 48, 0, 0x000000);
    std::unique_ptr<OSIImage> image(OSIImage::Create(16, 16));
    OSIHostGLFailSurfaces(true);
    // Asked directly, the OpenGL class reports the failure as null; the general OSIContext calls
    // below turn the same failure into a soft context.
    EXPECT_EQ(OSIContextOpenGL::Create(w), nullptr);
    EXPECT_EQ(OSIContextOpenGL::CreateForImage(image.get()), nullptr);
    std::unique_ptr<OSIContext> view(OSIContext::Create(w, 1));
    std::unique_ptr<OSIContext> preview(OSIContext::CreateForImage(image.get(), 1));
    // The switch goes back before the assertions, because a failed ASSERT leaves the test at once
    // and would keep surfaces failing for later tests.
    OSIHostGLFailSurfaces(false);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(view->GetName(), OSIString("SoftDraw"));
    EXPECT_EQ(preview->GetName(), OSIString("SoftDraw"));
    DrawFrame(view.get(), w);
    EXPECT_EQ(ContentPixel(w, 63, 47), 0xFF7F00u);
    // Both contexts must go before OSIFreeContexts, and the preview before the image it draws
    // into, so they are released by hand and not left to the end of the scope.
    view.reset();
    preview.reset();
    OSIFreeContexts();
}

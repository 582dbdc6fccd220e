#include <gtest/gtest.h>

#include <memory>

#include "platform/draw/OSIContext.h"
#include "platform/draw/OSIContextOpenGL.h"
#include "platform/image/OSIImage.h"
#include "tests/fixtures/LeakCheck.h"

// Matrix transfer, packed colours and texturing without a texture, on Mesa off-screen.
TEST(OpenGLContext, StateMapsOntoOpenGL) {
    LeakCheckOff driverAllocations;
    if (OSILoadOpenGL() != 0) GTEST_SKIP() << "no OpenGL through EGL on this machine";
    std::unique_ptr<OSIImage> im(OSIImage::Create(8, 8));
    std::unique_ptr<OSIContext> c(OSIContext::CreateForImage(im.get(), 1));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetName(), OSIString("OpenGL"));
    ASSERT_EQ(c->BeginFrame(0, 0, 0), 0);

    OSIMatrix m, got;
    for (int i = 0; i < 16; ++i) m[i] = float(i + 1);
    c->SetMatrixMode(1);
    c->LoadMatrix(m);  // row-major in, row-major out
    c->GetMatrix(&got);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], m[i]) << i;

    // A quad over the whole view in packed white: each channel 255/256 of full.
    c->SetMatrixMode(0);
    c->LoadIdentity();
    c->SetMatrixMode(1);
    c->LoadIdentity();
    c->SetDepthTest(false);
    c->SetTexturing(true);  // no texture yet: stays off
    c->Color(0x00FFFFFFu);
    c->Begin(OSIContext::kTriangleFan);
    c->TexCoord(0, 0), c->Vertex(-1, -1, 0);
    c->Vertex(1, -1, 0), c->Vertex(1, 1, 0), c->Vertex(-1, 1, 0);
    c->End();
    c->Begin(7);  // no primitive: the vertices that follow are outside any begin-end pair
    c->Vertex(0, 0, 0);
    c->EndFrame();
    EXPECT_EQ(im->Row(4)[4], 0x00FEFEFEu);
    c.reset();
    OSIUnloadOpenGL();
    EXPECT_EQ(OSIContext::CountRenderers(), 1);
}

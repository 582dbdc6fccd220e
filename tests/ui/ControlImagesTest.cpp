// The control bitmap as shipped: loaded by the start-up step, large enough for every tile, and
// the tiles that tell states apart differ where they must.
#include <gtest/gtest.h>

#include "platform/image/OSIImage.h"
#include "platform/windows/OSISharedPictures.h"
#include "tests/platform/support/InterfaceFixture.h"

namespace {

uint32_t Pixel(const OSIImage* image, int x, int y) {
    return image->GetPixels()[size_t(y) * size_t(image->Stride()) + size_t(x)] & 0xFFFFFF;
}

TEST(ControlImages, ShippedBitmapHoldsEveryTile) {
    ResourceSandbox box;
    EXPECT_EQ(OSILoadControlImages(), 1); // missing picture stops start-up
    EXPECT_EQ(OSIGetControlBitmap(), nullptr);
    PutPicture(box, 8001);
    ASSERT_EQ(OSILoadControlImages(), 0);
    const OSIImage* bitmap = OSIGetControlBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_GE(bitmap->GetSize().h, 102);
    EXPECT_GE(bitmap->GetSize().v, 196);
    EXPECT_EQ(Pixel(bitmap, 32 + 6, 6), 0x000000u); // chosen radio button: a dark dot
    EXPECT_EQ(Pixel(bitmap, 16 + 6, 6), 0xFFFFFFu); // not chosen: an empty well
    EXPECT_EQ(Pixel(bitmap, 2, 0), 0x000000u);      // up arrow tip
    EXPECT_EQ(Pixel(bitmap, 2, 5), 0x000000u);      // down arrow tip
    EXPECT_EQ(Pixel(bitmap, 7, 19), 0x000000u);     // menu arrow tip
    // The swatch mask weights one colour by red and the other by green.
    EXPECT_EQ(Pixel(bitmap, 51 + 5, 90 + 4), 0xFF0000u);
    EXPECT_EQ(Pixel(bitmap, 51 + 30, 90 + 30), 0x00FF00u);
    // The three keys at the hot spots take no colour.
    for (auto [x, y] : {std::pair{40, 5}, {5, 30}, {45, 32}})
        EXPECT_EQ(Pixel(bitmap, 51 + x, 90 + y), 0u) << x << "," << y;
    OSIFreeControlImages();
    EXPECT_EQ(OSIGetControlBitmap(), nullptr);
    OSIFreeControlImages(); // safe when nothing is loaded
}

} // namespace

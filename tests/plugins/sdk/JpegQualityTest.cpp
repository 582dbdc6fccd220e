// The compression-quality to JPEG-quality table shared by the movie writer and the JPEG
// exporters.
#include <gtest/gtest.h>

#include "plugins/sdk/PIJpegQuality.h"

namespace {

TEST(JpegQualityTest, NamedQualitiesAndValuesBetween) {
    const struct {
        int32_t codecQuality;
        int jpegQuality;
    } cases[] = {
        {0, 5},   {256, 25}, {512, 75}, {768, 90},  {1023, 95},  {1024, 100},    {-1, 5},
        {255, 5}, {511, 25}, {767, 75}, {1022, 90}, {1025, 100}, {INT32_MIN, 5}, {INT32_MAX, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PIJpegQualityFromCodecQuality(c.codecQuality), c.jpegQuality) << c.codecQuality;
    static_assert(PIJpegQualityFromCodecQuality(512) == 75);
}

} // namespace

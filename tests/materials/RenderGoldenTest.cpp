// Channel 0 rendered into 64 x 64 pixels for every element type, side by side in one golden
// sheet; the sheet is also checked against the test's own sixteen-sample evaluation of each
// element, so the golden is not only what the code under test once produced.
#include <cmath>

#include "materials/shader/Shader.h"
#include "scene/document/Project.h"
#include "tests/fixtures/GoldenImage.h"
#include "tests/materials/TexturePictures.h"

namespace mattest {
namespace {

constexpr int kTile = 64;
constexpr int kColumns = 6;
constexpr int kRows = 4;

// The pixel as the material's texture export defines it, worked out here in double precision.
uint32_t Expected(const ShaderElement& e, int x, int y) {
    double sum[4] = {0, 0, 0, 0};
    for (int s = 0; s < 16; ++s) {
        const double u = (4.0 * x + s % 4) / (4.0 * kTile);
        const double v = (4.0 * (kTile - y) - 1 - s / 4) / (4.0 * kTile);
        OSIFloatColor c;
        float w = 0;
        e.Evaluate(&c, &w, float(u), float(v));
        const double a = 1.0 - w;
        if (a > 0) {
            sum[0] += c.r / a;
            sum[1] += c.g / a;
            sum[2] += c.b / a;
            sum[3] += a;
        }
    }
    auto byte = [](double x) { return uint32_t(std::clamp(std::trunc(x / 16 * 255), 0.0, 255.0)); };
    return byte(sum[3]) << 24 | byte(sum[0]) << 16 | byte(sum[1]) << 8 | byte(sum[2]);
}

int MaxChannelDiff(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 32; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return d;
}

class RenderGoldenTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        project->currentTime = 2.5f; // the time element shows grey 0.25
        // The texture's picture: eight colour bands across, darkening downwards.
        WritePicture(Folder("doc") + "/bands.png", 16, 12, [](int x, int y) {
            const uint32_t r = (x & 1) ? 255 : 0, g = (x & 2) ? 255 : 0, b = (x & 4) ? 255 : 0;
            const uint32_t k = 255 - 16 * uint32_t(y);
            return 0xFF000000u | (r * k / 255) << 16 | (g * k / 255) << 8 | (b * k / 255);
        });
    }
};

TEST_F(RenderGoldenTest, EveryElementTypeMatchesItsGoldenAndItsOwnEvaluation) {
    std::unique_ptr<Shader> material(Shader::Create());
    ASSERT_TRUE(material);
    rescomp::Picture sheet{kTile * kColumns, kTile * kRows, {}};
    sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), 0);
    for (int32_t type = 0; type < 24; ++type) {
        ShaderElement* e =
            type == 2 ? TextureOf("bands.png").release() : ShaderElement::CreateByType(type);
        ASSERT_TRUE(e) << type;
        ASSERT_TRUE(material->SetChannel(kChannelColour, e));
        const int left = type % kColumns * kTile, top = type / kColumns * kTile;
        uint32_t* corner = sheet.pixels.data() + size_t(top) * size_t(sheet.width) + size_t(left);
        material->RenderPixels(corner, sheet.width, kTile, kTile);
        int worst = 0;
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x)
                worst = std::max(worst,
                                 MaxChannelDiff(corner[size_t(y) * size_t(sheet.width) + size_t(x)],
                                                Expected(*e, x, y)));
        EXPECT_LE(worst, 1) << "type " << type;
    }
    const rescomp::Picture want = golden::Load(sheet, "materials/golden/element-types");
    ASSERT_EQ(want.width, sheet.width);
    int differing = 0;
    for (size_t i = 0; i < sheet.pixels.size(); ++i)
        differing += sheet.pixels[i] != want.pixels[i];
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace mattest

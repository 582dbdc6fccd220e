// Height maps: the normalisation of distances into grey pixels (single-distance images
// included), an empty scene, a sphere seen from above, a flat face, a face on the top of the
// scene box, and the direction of the cylindrical projection's first column.
#include <cstring>

#include "tests/render/SceneMeshes.h"

namespace rendertest {
namespace {

class HeightMapTest : public RenderTest {
protected:
    void TearDown() override {
        renderer.reset();
        RenderTest::TearDown();
    }
    void Make(int32_t w, int32_t h) {
        SetOutput(w, h, 0);
        renderer = MakeRenderer();
        ASSERT_NE(renderer, nullptr);
    }
    void Add(const Shape& s) { AddMesh(s.points, s.tris); }
    uint32_t At(int32_t x, int32_t y) const { return image->Row(y)[x]; }
    static uint32_t Grey(uint32_t p) { return p & 0xFF; }
    std::unique_ptr<LumicastRenderer> renderer;
};

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST_F(HeightMapTest, NormalisationTable) {
    struct Case {
        const char* what;
        int32_t mode;
        std::vector<float> in;
        std::vector<uint32_t> out;
    };
    const Case cases[] = {
        {"spread", kWorldBlack, {1, 2, 3, -1}, {0xFFFFFFFFu, 0xFF7F7F7Fu, 0xFF000000u, 0u}},
        {"spread, opaque misses",
         kWorldSolid,
         {1, 2, 3, -1},
         {0xFFFFFFFFu, 0xFF7F7F7Fu, 0xFF000000u, 0xFF000000u}},
        {"one distance", kWorldBlack, {2, 2, -1, 2}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0xFFFFFFFFu}},
        {"one distance, opaque misses",
         kWorldSky,
         {2, -1, 2, 2},
         {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"no hit", kWorldSolid, {-1, -1, -1, -1}, {0u, 0u, 0u, 0u}},
        {"a hit at 0", kWorldBlack, {0, 4, -1, 4}, {0xFFFFFFFFu, 0xFF000000u, 0u, 0xFF000000u}},
    };
    AddCamera();
    for (const Case& c : cases) {
        world->mode = c.mode;
        Make(4, 1);
        for (int32_t x = 0; x < 4; ++x)
            image->Row(0)[x] = Bits(c.in[size_t(x)]);
        renderer->NormaliseDepthImage();
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(At(x, 0), c.out[size_t(x)]) << c.what << " pixel " << x;
        renderer.reset();
    }
}

TEST_F(HeightMapTest, EmptySceneIsAllZero) {
    AddCamera();
    for (int32_t kind : {4, 5, 6}) {
        Make(8, 6);
        EXPECT_EQ(renderer->PlanarDepth(3, 3), -1.0f);
        renderer->RenderHeightMap(kind);
        for (uint32_t p : Pixels())
            EXPECT_EQ(p, 0u) << kind;
        renderer.reset();
    }
}

TEST_F(HeightMapTest, SphereSeenFromAboveIsWhiteAtItsTop) {
    AddCamera();
    Add(Sphere({0, 0, 0}, 2, 24, 32));
    for (int32_t mode : {kWorldBlack, kWorldSolid}) {
        world->mode = mode;
        Make(32, 32);
        renderer->RenderHeightMap(4);
        // The nearest point lies near the middle; grey falls towards the rim along the middle
        // row; the corners miss.
        uint32_t best = 0;
        int32_t bx = 0, by = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
                if (Grey(At(x, y)) > best && (At(x, y) >> 24) == 0xFF) {
                    best = Grey(At(x, y));
                    bx = x;
                    by = y;
                }
        EXPECT_GE(best, 250u);
        EXPECT_NEAR(bx, 16, 1);
        EXPECT_NEAR(by, 15, 1);
        for (int32_t x = 17; x < 30; ++x)
            EXPECT_LE(Grey(At(x + 1, 16)), Grey(At(x, 16))) << x;
        EXPECT_LT(Grey(At(30, 16)), 128u);
        EXPECT_EQ(At(0, 0), mode == kWorldBlack ? 0u : 0xFF000000u);
        renderer.reset();
    }
}

TEST_F(HeightMapTest, FlatFaceIsOpaqueWhereItIsHit) {
    AddCamera();
    Add(SquareZ(0, 2));
    // A sliver above the square that no row reaches (rows stop short of the box's top) lifts
    // the box's top off the square, so its hits all lie at one distance.
    // It is wider than the square, so the outer columns miss.
    AddMesh({{-3, 1.95f, 1}, {3, 1.95f, 1}, {0, 2, 1}}, {{0, 1, 2}});
    world->mode = kWorldSolid;
    Make(16, 16);
    renderer->RenderHeightMap(4);
    // Columns 3 to 13 lie over the square (x = -3 + 6 c / 16 within [-2, 2]).
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(At(x, y), x >= 3 && x <= 13 ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
}

TEST_F(HeightMapTest, FaceOnTheTopOfTheBoxIsNotHit) {
    AddCamera();
    Add(SquareZ(0, 2));
    world->mode = kWorldSolid;
    Make(8, 8);
    renderer->RenderHeightMap(4);
    for (uint32_t p : Pixels())
        EXPECT_EQ(p, 0u);
}

TEST_F(HeightMapTest, CylinderColumnZeroLooksAlongZ) {
    AddCamera();
    // Two squares facing along z at world z = -1 and +1 (render z -11 and -9), 4 wide.
    Add(SquareZ(-1, 2));
    Add(SquareZ(1, 2));
    Make(16, 8);
    renderer->ComputeSceneBounds();
    // Box: x, y in [-2, 2], z in [-11, -9]: E = (2, 2, 1), R = sqrt(5); column 0 starts at
    // z = -10 - R and meets the square at z = -11 first.
    const float r = std::sqrt(5.0f);
    EXPECT_NEAR(renderer->CylindricalDepth(0, 4), r - 1.0f, 1e-5f);
    // A quarter turn looks along +x and meets nothing (the squares lie edge-on to it).
    EXPECT_EQ(renderer->CylindricalDepth(4, 4), -1.0f);
    // Spherical row 0 looks straight down (-y) at the squares' edges: nothing either.
    EXPECT_EQ(renderer->SphericalDepth(0, 0), -1.0f);
}

} // namespace
} // namespace rendertest

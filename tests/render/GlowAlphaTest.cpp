// The glow pre-pass between two quads (emission, form factor falling with distance, receivers
// facing away, blockers, single glowing objects) and the alpha post-pass.
#include "materials/elements/ConstantElements.h"
#include "render/glow/Glow.h"
#include "tests/render/SceneMeshes.h"

namespace rendertest {
namespace {

// The glow tests set up one or two quads or a sphere, run the pre-pass through Run and read the
// light back from the vertices, as the shade word or the radiance and colour in the render frame.
// Run keeps the order the pre-pass needs: begin, step through the vertices, choose the first
// source, step through the transfers, finish. The renderer stays in the fixture afterwards, so a
// test can still read the frame data. The alpha tests need no mesh: they write pixels into the
// image and call FinishAlpha on them.
class GlowTest : public RenderTest {
protected:
    void TearDown() override {
        // The renderer goes first, before the base class takes down the fixture it was made from.
        renderer.reset();
        RenderTest::TearDown();
    }
    Mesh* Add(const Shape& s, bool white = true) {
        Mesh* m = AddMesh(s.points, s.tris);
        if (white) {
            EXPECT_TRUE(static_cast<Shader*>(m->GetShader())
                            ->SetChannel(kChannelColour, SEColor::CreateRGB(1, 1, 1)));
        }
        return m;
    }
    static void Glow(Mesh* m, float intensity) {
        m->glowIntensity = intensity;
        m->glowColour[0] = m->glowColour[1] = m->glowColour[2] = 1.0f;
        EXPECT_EQ(m->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0); // the render sets the keyed values
    }
    void Run() {
        SetOutput(8, 8, 0x100);
        renderer = MakeRenderer();
        ASSERT_NE(renderer, nullptr);
        renderer->GlowBegin();
        // The step does the work itself and returns whether more is left, hence the empty body.
        while (renderer->GlowVertexStep()) {
        }
        renderer->GlowFirstSource();
        while (renderer->GlowTransferStep()) {
        }
        renderer->GlowFinish();
    }
    static std::vector<uint32_t> Words(Mesh* m) {
        std::vector<uint32_t> w;
        for (MeshVertex* v = m->vertices; v; v = v->next)
            w.push_back(v->shade);
        return w;
    }
    std::unique_ptr<LumicastRenderer> renderer;
};

TEST_F(GlowTest, EmissionGrowsWithTheFourthPowerOfIntensity) {
    struct Case {
        float intensity, k;
    };
    // The expected radiance is 10 times the fourth power of the intensity: 5 gives 10 * 625 =
    // 6250. The tolerance scales with the value, so intensity 0 must give exactly 0.
    for (const Case c : {Case{1, 10}, Case{10, 100000}, Case{5, 6250}, Case{0, 0}}) {
        AddCamera();
        Mesh* m = Add(SquareZ(0, 1));
        Glow(m, c.intensity);
        Run();
        EXPECT_NEAR(RenderFrame::Of(m->vertices)->radiance[0], c.k, c.k * 1e-5f) << c.intensity;
        renderer.reset();
        // Each case gets a fresh scene. The last SetUp is matched by the TearDown the test
        // framework calls itself.
        TearDown();
        SetUp();
    }
}

TEST_F(GlowTest, FacingQuadsReceiveLessFartherAway) {
    AddCamera();
    Mesh* source = Add(SquareZ(0, 1));
    Glow(source, 10);
    // The receiver faces the source, its corners 2 and 3 farther off than 0 and 1.
    Shape far;
    far.points = {{-1, -1, 2}, {1, -1, 2}, {1, 1, 4}, {-1, 1, 4}};
    // The order 0, 2, 1 turns the face towards the source: the cross product of its edges is (0,
    // 4, -4), pointing to -z.
    far.tris = {{0, 2, 1}, {0, 3, 2}};
    Mesh* receiver = Add(far);
    Run();
    std::vector<float> received;
    for (MeshVertex* v = receiver->vertices; v; v = v->next) {
        EXPECT_NE(v->shade, 0u);
        received.push_back(RenderFrame::Of(v)->renderColour[0]);
    }
    ASSERT_EQ(received.size(), 4u);
    // Corners 0 and 3 share x = -1, and 1 and 2 share x = 1. The source is centred, so y = -1 and
    // y = 1 are alike and only the distance, 2 against 4, tells a pair apart.
    EXPECT_GT(received[0], received[3]);
    EXPECT_GT(received[1], received[2]);
}

TEST_F(GlowTest, NothingReachesReceiversFacingAwayBehindBlockersOrWithoutPartners) {
    struct Case {
        const char* what;
        bool facingAway, blocker, receiverGlows;
    };
    for (const Case c : {Case{"facing away", true, false, true}, Case{"blocked", false, true, true},
                         Case{"receiver not taking part", false, false, false}}) {
        SCOPED_TRACE(c.what);
        AddCamera();
        Mesh* source = Add(SquareZ(0, 1));
        Glow(source, 10);
        // The third argument turns the square round to face -z, back to the source. Without it
        // both squares face the same way and the receiver shows its back.
        Mesh* receiver = Add(SquareZ(2, 1, !c.facingAway));
        // Taking part depends on this flag, not on an intensity: the receiver is never given one.
        if (!c.receiverGlows) receiver->flags &= ~kObjectGlows;
        // The blocker lies halfway and is three times as wide as the quads, so it covers every
        // line between them. Without the flag it takes no part in the exchange but still blocks.
        if (c.blocker) Add(SquareZ(1, 3))->flags &= ~kObjectGlows;
        Run();
        EXPECT_EQ(Words(receiver), std::vector<uint32_t>(4, 0u));
        renderer.reset();
        TearDown();
        SetUp();
    }
    // A single glowing object exchanges nothing, not even within itself.
    AddCamera();
    Mesh* alone = Add(Sphere({0, 0, 0}, 1, 4, 6));
    Glow(alone, 10);
    Run();
    for (uint32_t w : Words(alone))
        EXPECT_EQ(w, 0u);
}

TEST_F(GlowTest, GlowOffClearsTheWordsOnly) {
    AddCamera();
    Mesh* m = Add(SquareZ(0, 1));
    SetOutput(8, 8, 0);
    renderer = MakeRenderer();
    ASSERT_NE(renderer, nullptr);
    std::vector<MeshVertex> before;
    for (MeshVertex* v = m->vertices; v; v = v->next) {
        v->shade = 0x123456u;
        // A copy of the whole vertex, taken after the shade word is set to something other than 0,
        // so the loop below compares against the values before the clear.
        before.push_back(*v);
    }
    renderer->GlowClear();
    size_t i = 0;
    for (MeshVertex* v = m->vertices; v; v = v->next, ++i) {
        EXPECT_EQ(v->shade, 0u);
        EXPECT_EQ(v->position.z, before[i].position.z);
        EXPECT_EQ(v->normal.z, before[i].normal.z);
        EXPECT_EQ(v->colour, before[i].colour);
        EXPECT_EQ(v->u, before[i].u);
    }
}

TEST_F(GlowTest, VertexAreaTermIsOverTheFacesAround) {
    AddCamera();
    Mesh* m = Add(SquareZ(0, 1)); // two triangles of area 2
    SetOutput(8, 8, 0);
    renderer = MakeRenderer();
    ASSERT_NE(renderer, nullptr);
    MeshVertex* v0 = m->vertices; // in both triangles
    // The term is a constant divided by the summed area of the triangles around the vertex:
    // 9.42477 / 4 = 2.356 here, and twice that for a vertex in one triangle.
    EXPECT_NEAR(VertexGlowAreaTerm(v0), 9.42477f / 4.0f, 1e-5f);
    EXPECT_NEAR(VertexGlowAreaTerm(v0->next), 9.42477f / 2.0f, 1e-5f); // in one
}

using AlphaTest = RenderTest;

TEST_F(AlphaTest, PremultipliedToPlainOrOpaqueByBackgroundMode) {
    struct Case {
        int32_t mode;
        uint32_t in, out;
    };
    // On black, each colour is divided by alpha and cut to a whole number: 0x40 at alpha 0x80 is
    // 64 * 255 / 128 = 127.5, so 0x7F. At alpha 0x10 it would be 1020 and is held at 0xFF; alpha 0
    // clears the whole word. With a solid or sky background the colours stay and alpha becomes
    // 0xFF.
    const Case cases[] = {
        {kWorldBlack, 0x80404040u, 0x807F7F7Fu}, {kWorldBlack, 0x00123456u, 0u},
        {kWorldBlack, 0xFF102030u, 0xFF102030u}, {kWorldBlack, 0x10404040u, 0x10FFFFFFu},
        {kWorldSolid, 0x80404040u, 0xFF404040u}, {kWorldSky, 0x00123456u, 0xFF123456u},
    };
    AddCamera();
    for (const Case& c : cases) {
        world->mode = c.mode;
        SetOutput(2, 1, 0);
        auto r = MakeRenderer();
        ASSERT_NE(r, nullptr);
        image->Row(0)[0] = c.in;
        // Both pixels of the row get the same input, so the last one is checked as well as the
        // first.
        image->Row(0)[1] = c.in;
        r->FinishAlpha();
        EXPECT_EQ(image->Row(0)[0], c.out) << std::hex << c.in << " mode " << c.mode;
        EXPECT_EQ(image->Row(0)[1], c.out);
    }
}

} // namespace
} // namespace rendertest

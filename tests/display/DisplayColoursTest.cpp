// Display colours of the model views (kinds 0-13) and the tint, as one table of telling values
// per kind, plus the light's turn into object space, depth order and the material kinds.
#include <cmath>
#include <memory>

#include "platform/image/OSIImage.h"
#include "tests/display/DisplayTestSupport.h"

namespace displaytest {
namespace {

using Colour = std::array<int, 3>;

// A mesh of loose vertices (no faces) with the given normals and painted colours.
Mesh* Vertices(const std::vector<OSIVector3>& normals, uint32_t painted = 0xFFFFFFFFu) {
    Mesh* m = Mesh::Create(int32_t(normals.size()), 0);
    size_t i = 0;
    for (MeshVertex* v = m->vertices; v; v = v->next, ++i) {
        v->normal = normals[i];
        v->colour = painted;
    }
    return m;
}

// Channels within one step of the exact values (the sums may round either way).
void ExpectNear(const Colour& got, std::array<float, 3> exact) {
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], exact[k], 1.0f) << "channel " << k;
}

// A unit normal whose z is exactly z.
OSIVector3 NormalWithZ(float z) {
    return {std::sqrt(1.0f - z * z), 0.0f, z};
}

std::vector<Colour> Shade(Object* o, int32_t kind, const OSIMatrix& view = Identity(),
                          const OSIVector3& light = {0, 0, 1}) {
    o->ShadeVertices(light, view, kind);
    std::vector<Colour> out;
    for (MeshVertex* v = o->vertices; v; v = v->next) {
        EXPECT_EQ(v->displayColour >> 24, 0u) << "top byte";
        out.push_back(Rgb(v->displayColour));
    }
    return out;
}

using DisplayColoursTest = DisplayTest;

TEST_F(DisplayColoursTest, TellingValuesOfEachKind) {
    struct Case {
        const char* what;
        int32_t kind;
        float normalZ;    // the vertex normal's z; the light comes from +z
        uint32_t painted; // 0xAARRGGBB, AA the mask weight
        Colour expected;
    } cases[] = {
        // Kind 0: the highlight table of the default model colour (154, 179, 255).
        {"entry 0 (turned away)", 0, -1.0f, 0, {18, 20, 29}},
        {"entry 0 (edge on)", 0, 0.0f, 0, {18, 20, 29}},
        {"entry 128", 0, 0.5f, 0, {86, 99, 142}},
        {"entry 234: no highlight yet", 0, 234.0f / 256, 0, {142, 165, 235}},
        {"entry 235: the first highlight", 0, 235.0f / 256, 0, {143, 166, 237}},
        {"entry 250", 0, 250.0f / 256, 0, {206, 231, 255}},
        {"entry 255", 0, 255.0f / 256, 0, {255, 255, 255}},
        {"entry 256", 0, 1.0f, 0, {255, 255, 255}},
        {"kind 14 acts as 0", 14, 0.5f, 0, {86, 99, 142}},
        {"kind -1 acts as 0", -1, 0.5f, 0, {86, 99, 142}},
        // Kinds 1-3 with the ambient level 48: s runs from 48 (unlit) to 256 (head-on).
        {"grey head-on", 1, 1.0f, 0xFF102030, {255, 255, 255}},
        {"grey unlit", 1, -1.0f, 0xFF102030, {47, 47, 47}},
        {"grey half lit", 1, 0.5f, 0xFF102030, {151, 151, 151}},
        {"painted head-on", 2, 1.0f, 0x00C86432, {200, 100, 50}},
        {"painted unlit", 2, 0.0f, 0x00C86432, {37, 18, 9}},
        {"mask 0 head-on", 3, 1.0f, 0x00808080, {255, 0, 0}},
        {"mask 255 head-on", 3, 1.0f, 0xFF000000, {255, 255, 255}},
        {"mask 128 unlit", 3, -1.0f, 0x80FFFFFF, {47, 24, 24}},
        // Kind 4 with one vertex: 1 / (1/255 in single precision) is just below 255.
        {"depth, one vertex", 4, 0.3f, 0, {254, 254, 254}},
        // Material kinds on an object without a material show the painted colours.
        {"material without one", 5, 1.0f, 0x00C86432, {200, 100, 50}},
        {"channel without one", 9, 0.0f, 0x00C86432, {37, 18, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh* m = Vertices({NormalWithZ(c.normalZ)}, c.painted);
        ASSERT_EQ(m->colour >> 24, 0x30u);
        m->vertices->displayColour = 0xFF123456u;
        EXPECT_EQ(Shade(m, c.kind)[0], c.expected);
        delete m;
    }
}

TEST_F(DisplayColoursTest, ModelColourIsClampedAndTheTableRebuilt) {
    Mesh* m = Vertices({NormalWithZ(1.0f), NormalWithZ(-1.0f)});
    GetDisplaySettings().modelColour = {1.5f, -0.2f, 0.5f};
    // (255, 0, 127): ambient part (29, 0, 14), entry 256 whitened to full.
    EXPECT_EQ(Shade(m, 0), (std::vector<Colour>{{255, 255, 255}, {29, 0, 14}}));
    GetDisplaySettings().modelColour = {0, 0, 0};
    EXPECT_EQ(Shade(m, 0), (std::vector<Colour>{{255, 255, 255}, {0, 0, 0}}));
}

TEST_F(DisplayColoursTest, LightIsTurnedIntoObjectSpace) {
    // The view turns the object a quarter turn about y: the object's +x faces the viewer, so
    // the view's light (0, 0, 1) lights object normals along +x.
    OSIMatrix view = Identity();
    view.Rotate(float(kOSIPi / 2), 0, 1, 0);
    const OSIVector3 x{1, 0, 0}, z{0, 0, 1};
    EXPECT_NEAR(MatrixTransformPoint(view, x).z, -1.0f, 1e-5f);
    const float h = std::sqrt(0.5f);
    Mesh* m = Vertices({{-1, 0, 0}, {1, 0, 0}, z, {-h, 0, h}});
    // Object normal -x ends up along the view's +z.
    const auto grey = Shade(m, 1, view);
    EXPECT_EQ(grey[0], (Colour{255, 255, 255}));
    EXPECT_EQ(grey[1], (Colour{47, 47, 47}));
    EXPECT_EQ(grey[2], (Colour{47, 47, 47}));
    EXPECT_EQ(grey[3][0], 194) << "45 degrees off: s = 48 + 208 x cos 45 = 195";
    // The caller's matrix is left as it was.
    OSIMatrix again = Identity();
    again.Rotate(float(kOSIPi / 2), 0, 1, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(view[i], again[i]);
}

TEST_F(DisplayColoursTest, DepthFromFarthestBlackToNearestLight) {
    Mesh* m = Vertices({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    const float depths[] = {-300, 100, -100, -300};
    size_t i = 0;
    for (MeshVertex* v = m->vertices; v; v = v->next)
        v->position = {5, 7, depths[i++]};
    const auto grey = Shade(m, 4);
    EXPECT_EQ(grey[0], (Colour{0, 0, 0}));
    EXPECT_EQ(grey[3], (Colour{0, 0, 0}));
    EXPECT_GE(grey[1][0], 254);
    EXPECT_EQ(grey[2], (Colour{127, 127, 127}));
    // The view's third row decides the depth: turned half a turn, near and far swap.
    OSIMatrix back = Identity();
    back.Rotate(float(kOSIPi), 0, 1, 0);
    const auto swapped = Shade(m, 4, back);
    EXPECT_GE(swapped[0][0], 254);
    EXPECT_EQ(swapped[1], (Colour{0, 0, 0}));
    // All at one depth: every vertex 254.
    for (MeshVertex* v = m->vertices; v; v = v->next)
        v->position.z = 40;
    for (const Colour& c : Shade(m, 4))
        EXPECT_EQ(c, (Colour{254, 254, 254}));
}

TEST_F(DisplayColoursTest, MaterialPreviewAndChannels) {
    MaterialDouble material;
    Mesh* m = Vertices({{0, 0, 1}, NormalWithZ(0.6f)}, 0x00FF8000);
    m->shader = new scenetest::TestMaterial;
    m->vertices->u = 0.25f;
    m->vertices->v = 0.75f;
    // Channel values: base 0.2 + painted x 0.1; ambient 0.5; highlight (0.1, 0, 0) with size 0;
    // reflection 0.5.
    material.evaluate = [](int32_t ch, float, float, float* c, float* w) {
        const float table[8][4] = {{0.2f, 0.2f, 0.2f, 0.1f}, {0.1f, 0, 0, 0}, {0, 0, 0, 0},
                                   {0.5f, 0.5f, 0.5f, 0},    {9, 9, 9, 9},    {9, 9, 9, 9},
                                   {0.5f, 0.5f, 0.5f, 0},    {9, 9, 9, 9}};
        for (int k = 0; k < 3; ++k)
            c[k] = table[ch][k];
        *w = table[ch][3];
    };
    // A reflection picture black but for (102, 204, 0) at (2, 2), where (0.5, 0.5) samples.
    std::unique_ptr<OSIImage> picture(OSIImage::Create(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture->Row(y)[x] = x == 2 && y == 2 ? 0x0066CC00u : 0;
    GetDisplaySettings().reflectionPicture = picture.get();

    const auto c = Shade(m, 5);
    // Facing the viewer: fully lit, the highlight at full strength (r = 1), the reflection of
    // the picture's centre (0.4, 0.8, 0).
    const float base[3] = {0.2f + 0.1f, 0.2f + 0.1f * (128.0f / 255), 0.2f};
    ExpectNear(
        c[0], {(base[0] + 0.1f + 0.5f * 0.4f) * 255, (base[1] + 0.5f * 0.8f) * 255, base[2] * 255});
    EXPECT_EQ(material.evaluated[4] + material.evaluated[5] + material.evaluated[7], 0);
    EXPECT_EQ(material.evaluated[0], 2);
    // The second vertex (d = 0.6): the ambient channel fills the unlit share.
    const float f = 0.4f * 0.5f + 0.6f;
    EXPECT_NEAR(c[1][2], 0.2f * f * 255 + 0.5f * 255 * 0, 2);
    // Without a picture nothing is reflected.
    GetDisplaySettings().reflectionPicture = nullptr;
    ExpectNear(Shade(m, 5)[0], {(base[0] + 0.1f) * 255, base[1] * 255, base[2] * 255});

    // Channel kinds: kind 6 + k shows channel k alone, lit with the ambient level as a floor.
    material.evaluateColour = [](int32_t ch, const float* in, float, float, float* c) {
        for (int k = 0; k < 3; ++k)
            c[k] = in[k] * 0.1f * float(ch + 1);
    };
    for (int32_t channel = 0; channel < 8; ++channel) {
        const auto cc = Shade(m, 6 + channel);
        EXPECT_EQ(material.evaluatedColour[size_t(channel)], 2);
        const float af = 48.0f / 255, o = 0.1f * float(channel + 1);
        EXPECT_NEAR(cc[0][0], int(((1 - af) * o + af) * 255), 1) << channel;
        EXPECT_NEAR(cc[1][2], int(af * 255), 1) << channel;
    }
    // A material but no material layer to evaluate it: the painted colours.
    DisplayMaterialHooks::Register(nullptr);
    EXPECT_EQ(Shade(m, 5)[0], (Colour{255, 128, 0}));
    DisplayMaterialHooks::Register(&material);
}

TEST_F(DisplayColoursTest, TintWashesTowardsTheColour) {
    struct Case {
        uint32_t old;
        OSIFloatColor target;
        uint32_t expected;
    } cases[] = {
        {0x00000000, {1, 1, 1}, 0x00C7C7C7},          // 0 towards 255: 199
        {0x00FFFFFF, {0, 0, 0}, 0x00373737},          // 255 towards 0: 55
        {0x00FFFFFF, {1, 1, 1}, 0x00FFFFFF},          // equal stays equal
        {0x00000000, {0.7f, 0.7f, 0.7f}, 0x008B8B8B}, // the default background: target 178
        {0x00FF0000, {2, -1, 0.5f}, 0x00FF0063},      // clamped: (255, 0, 127)
        {0xAB10E080, {0, 1, 0}, 0xAB03F81C},          // the top byte stays
    };
    for (const Case& c : cases) {
        Mesh* m = Vertices({{0, 0, 1}});
        m->vertices->displayColour = c.old;
        m->Tint(c.target);
        EXPECT_EQ(m->vertices->displayColour, c.expected) << std::hex << c.old;
        delete m;
    }
    // Twice fades further: 200/256 of the remaining distance each time.
    Mesh* m = Vertices({{0, 0, 1}});
    m->vertices->displayColour = 0;
    m->Tint({1, 1, 1});
    m->Tint({1, 1, 1});
    EXPECT_EQ(m->vertices->displayColour, 0x00F2F2F2u);
    // Nothing to tint: nothing happens.
    Mesh* empty = Mesh::Create(0, 0);
    empty->Tint({1, 1, 1});
    empty->ShadeVertices({0, 0, 1}, Identity(), 0);
    EXPECT_EQ(empty->vertices, nullptr);
}

} // namespace
} // namespace displaytest

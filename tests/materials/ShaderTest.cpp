// The material object: default channels, the render flags and cache, channel records, copying,
// texture rendering, the object factory and the model views' channel colours.
#include <cmath>

#include "geometry/mesh/Mesh.h"
#include "materials/elements/ArithmeticElements.h"
#include "materials/elements/BandElements.h"
#include "materials/elements/ConstantElements.h"
#include "materials/elements/ParquetElement.h"
#include "materials/shader/Shader.h"
#include "platform/image/OSIImage.h"
#include "scene/display/DisplaySettings.h"
#include "tests/materials/MaterialTestSupport.h"

namespace mattest {
namespace {

// Exercises a material through its public calls and compares whole states instead of single
// fields. Tests put elements into the eight channel slots, run PrepareRender, and read the cached
// flags and values it leaves. Serialised bytes serve as the measure of equality: Records turns a
// material into bytes, and ReadRecords feeds bytes back, so a copy or a failed read is judged by
// comparing two byte strings. Mesh tests reach the material through its owner instead.
class ShaderTest : public MaterialTest {
protected:
    void SetUp() override {
        MaterialTest::SetUp();
        // The factory test creates objects from a type code alone, so both types must be
        // registered before any test body runs.
        Shader::RegisterType();
        Mesh::RegisterType();
    }
    // Meshes made in the tests are plain pointers that no test deletes; they are left to this
    // call.
    void TearDown() override { Object::DeleteScene(); }
    Bytes Records(Shader* s) {
        return Capture([&](OSIFile* f) { return s->Write(f, nullptr, 0); });
    }
    // The byte count passed to Read covers the entire stream, and the file is closed even when
    // Read fails, so error cases can use this helper as well.
    [[nodiscard]] OSIErr ReadRecords(Shader* s, const Bytes& bytes) {
        OSIFile f;
        OpenBytes(&f, bytes);
        const OSIErr err = s->Read(&f, int32_t(bytes.size()));
        EXPECT_EQ(f.Close(), 0);
        return err;
    }
    // GetChannel returns the address of a slot, or null outside 0 to 7, so the index must be in
    // range before this dereference.
    static ShaderElement* Channel(Shader* s, int32_t i) { return *s->GetChannel(i); }
};

TEST_F(ShaderTest, NewMaterialPrepared) {
    std::unique_ptr<Shader> s(Shader::Create());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetType(), "SHDR"_4cc);
    EXPECT_EQ(s->flags, 0u);
    OSIMatrix m;
    m.SetIdentity();
    ASSERT_EQ(s->PrepareRender(0.0f, m, nullptr), kOSINoErr);
    // 0x1016 is 0x2 for the paint in channel 0 plus 0x4, 0x10 and 0x1000 for constants in channels
    // 1, 2 and 5. Channels 3, 4, 6 and 7 add nothing.
    EXPECT_EQ(s->renderFlags, 0x1016u);
    EXPECT_EQ(s->colour0, (OSIFloatColor{1, 0, 0}));
    EXPECT_EQ(s->colour1, (OSIFloatColor{0.5f, 0.5f, 0.5f}));
    EXPECT_NEAR(s->shininess, 11.0f, 0.001f);
    EXPECT_EQ(s->refraction, 1.0f);
    EXPECT_EQ(s->GetChannel(8), nullptr);
    EXPECT_EQ(s->GetChannel(-1), nullptr);
    int32_t size = 0;
    // With no file, Write only reports the byte count through the pointer; it must agree with what
    // a real write produces.
    EXPECT_EQ(s->Write(nullptr, &size, 0), kOSINoErr);
    EXPECT_EQ(size, 232);
    EXPECT_EQ(Records(s.get()).size(), 232u);
}

TEST_F(ShaderTest, RenderFlagsFollowEachChannelsAnswer) {
    std::unique_ptr<Shader> s(Shader::Create());
    OSIMatrix m;
    m.SetIdentity();
    // Every channel varying: the on bits of 3, 4 and 6 and the bump.
    for (int32_t i = 0; i < kChannelCount; ++i)
        s->SetChannel(i, SEAdd::Create());
    s->PrepareRender(0.0f, m, nullptr);
    // Varying elements in channels 0, 1, 2 and 5 set no bit at all.
    EXPECT_EQ(s->renderFlags, 0x100u | 0x200u | 0x4000u | 0x20000u);
    // Every channel a paint factor of 0.5.
    for (int32_t i = 0; i < kChannelCount; ++i) {
        SEPaint* p = SEPaint::Create();
        p->amount = 0.5f;
        s->SetChannel(i, p);
    }
    s->PrepareRender(0.0f, m, nullptr);
    EXPECT_EQ(s->renderFlags,
              0x2u | 0x8u | 0x20u | 0x180u | 0xA00u | 0x2000u | 0x14000u | 0x20000u);
    EXPECT_EQ(s->shininess, 0.5f);
    EXPECT_EQ(s->transparency, 0.5f);
    EXPECT_EQ(s->refraction, 0.5f);
    // Every channel a constant grey 0.3.
    for (int32_t i = 0; i < kChannelCount; ++i)
        s->SetChannel(i, SEValue::CreateValue(0.3f));
    s->PrepareRender(0.0f, m, nullptr);
    // Channels 3, 4 and 6 each combine their on bit with a constant bit, for example 0x100 with
    // 0x40. A constant in channel 7 gives no bump, so 0x20000 is absent.
    EXPECT_EQ(s->renderFlags, 0x1u | 0x4u | 0x10u | 0x140u | 0x600u | 0x1000u | 0xC000u);
    // The grey is averaged as (0.3 + 0.3 + 0.3) * 0.3333, which is 0.29997 and not 0.3; the
    // expected value must keep the rounded factor.
    EXPECT_FLOAT_EQ(s->transparency, 0.9f * 0.3333f);
    // A constant 0.3 becomes 1.9 here, whereas the paint amount 0.5 above came through unchanged.
    EXPECT_FLOAT_EQ(s->refraction, 1.9f);
    EXPECT_EQ(s->colour6, (OSIFloatColor{0.3f, 0.3f, 0.3f}));
}

TEST_F(ShaderTest, RecordsRoundTripAndDamageIsReported) {
    std::unique_ptr<Shader> s(Shader::Create());
    SEMarble* marble = SEMarble::Create();
    // A nested element makes the round trip cover sub-elements as well as the channel's own
    // fields.
    marble->SetSub(1, SEParquet::Create());
    marble->turbulence = 0.8f;
    s->SetChannel(0, marble);
    s->SetChannel(6, SEColor::CreateRGB(0.1f, 0.2f, 0.3f));
    const Bytes bytes = Records(s.get());
    std::unique_ptr<Shader> t(Shader::Create());
    ASSERT_EQ(ReadRecords(t.get(), bytes), kOSINoErr);
    EXPECT_EQ(Records(t.get()), bytes);

    // An index of 9 is skipped; channels without a record keep their elements.
    std::unique_ptr<Shader> u(Shader::Create());
    // Each record is a channel index, a byte size, then the element's type and its own data
    // length. Skipping index 9 must consume its 8 bytes, or the record for channel 3 would be
    // misread.
    ASSERT_EQ(ReadRecords(u.get(), Words({9, 8, 19, 0, 3, 8, 19, 0})), kOSINoErr);
    EXPECT_EQ(Channel(u.get(), 3)->GetTypeId(), 19);
    EXPECT_EQ(Channel(u.get(), 0)->GetTypeId(), 0);

    // Type 99 in channel 2: 257, and the material is exactly as it was: channel 1, read
    // before the failure, keeps its old element too.
    const Bytes before = Records(u.get());
    ASSERT_EQ(ReadRecords(u.get(), Words({1, 8, 19, 0, 2, 8, 99, 0})), kOSIErrMemory);
    // A read applied record by record would already show type 19 here.
    EXPECT_EQ(Channel(u.get(), 1)->GetTypeId(), 1);
    EXPECT_EQ(Channel(u.get(), 2)->GetTypeId(), 18);
    EXPECT_EQ(Records(u.get()), before);

    // Sizes that do not fit, and a stream that ends early.
    EXPECT_NE(ReadRecords(u.get(), Words({1, 100, 19, 0})), kOSINoErr);
    // The element claims 4 bytes of data, but its 8-byte record is used up by type and length.
    EXPECT_NE(ReadRecords(u.get(), Words({1, 8, 19, 4})), kOSINoErr);
    // Read as signed, this size is negative.
    EXPECT_NE(ReadRecords(u.get(), Words({1, uint32_t(-8), 19, 0})), kOSINoErr);
    EXPECT_NE(ReadRecords(u.get(), Words({1, 8, 19})), kOSINoErr);
    for (int32_t i = 0; i < kChannelCount; ++i)
        EXPECT_TRUE(Channel(u.get(), i));
}

// An element no factory knows, so it cannot be cloned.
struct Foreign : SENone {
    int32_t GetTypeId() const override { return 99; }
};

TEST_F(ShaderTest, CopyIsAllOrNothing) {
    std::unique_ptr<Shader> from(Shader::Create()), to(Shader::Create());
    from->SetChannel(0, SEMarble::Create());
    from->SetChannel(1, SEColor::CreateRGB(0, 1, 0));
    ASSERT_EQ(to->CopyFrom(from.get()), kOSINoErr);
    EXPECT_EQ(Records(to.get()), Records(from.get()));
    // Equal bytes but different addresses: the copy owns its own elements.
    EXPECT_NE(Channel(to.get(), 0), Channel(from.get(), 0));

    std::unique_ptr<Shader> fresh(Shader::Create());
    const Bytes before = Records(fresh.get());
    // Channels 0 and 1 can be cloned and come before the failing one, so a copy made slot by slot
    // would leave the marble and the green behind.
    from->SetChannel(5, new Foreign);
    EXPECT_EQ(fresh->CopyFrom(from.get()), kOSIErrMemory);
    EXPECT_EQ(Records(fresh.get()), before);
}

TEST_F(ShaderTest, RenderPixels) {
    std::unique_ptr<Shader> s(Shader::Create());
    uint32_t px[6] = {};
    // The stride is 3 and the width 2, so the picture fills px[0], px[1], px[3] and px[4].
    s->RenderPixels(px, 3, 2, 2);
    EXPECT_EQ(px[0], 0u); // paint with amount 1: nothing covered
    s->SetChannel(0, SEColor::CreateRGB(1, 1, 1));
    s->RenderPixels(px, 3, 2, 2);
    EXPECT_EQ(px[0], 0xFFFFFFFFu);
    EXPECT_EQ(px[4], 0xFFFFFFFFu);
    EXPECT_EQ(px[2], 0u); // beyond the width, within the stride: untouched

    // Where a 1 x 1 block samples.
    struct Spy : SENone {
        // Evaluate is const, so the log has to be mutable.
        mutable std::vector<std::pair<float, float>> at;
        void Evaluate(OSIFloatColor* c, float* w, float u, float v) const override {
            at.push_back({u, v});
            *c = {0.25f, 0.5f, 0.0f};
            *w = 0.5f;
        }
    };
    auto* spy = new Spy;
    s->SetChannel(0, spy);
    // Expected result: red 0.25 / 0.5 = 0.5 gives 127, green 0.5 / 0.5 = 1 gives 255, and alpha
    // 0.5 gives 127, since 127.5 is cut down.
    uint32_t one = 0;
    s->RenderPixels(&one, 1, 1, 1);
    // One pixel takes a 4 x 4 grid of samples, row by row from the top. Sample 5 is row 1, column
    // 1: u = 1/4 and v = 0.75 - 1/4 = 0.5.
    ASSERT_EQ(spy->at.size(), 16u);
    EXPECT_EQ(spy->at[0], (std::pair<float, float>{0.0f, 0.75f}));
    EXPECT_EQ(spy->at[5], (std::pair<float, float>{0.25f, 0.5f}));
    EXPECT_EQ(spy->at[15], (std::pair<float, float>{0.75f, 0.0f}));
    // Colour divided by coverage 0.5, alpha 0.5.
    EXPECT_EQ(one, (127u << 24) | (127u << 16) | (255u << 8));

    std::unique_ptr<OSIImage> image(s->RenderToImage(4, 4));
    EXPECT_TRUE(image);
    EXPECT_FALSE(s->RenderToImage(0, 4));
}

TEST_F(ShaderTest, FactoryMakesMaterialsAndMeshesGetOne) {
    std::unique_ptr<Object> o(Object::Create("SHDR"_4cc));
    ASSERT_TRUE(dynamic_cast<Shader*>(o.get()));
    Mesh* mesh = Mesh::Create(1, 0);
    ASSERT_TRUE(mesh);
    auto* s = dynamic_cast<Shader*>(mesh->GetShader());
    ASSERT_TRUE(s);

    // A mesh record carries the material through the 0x800 chunk.
    s->SetChannel(0, SEParquet::Create());
    const Bytes record = Capture([&](OSIFile* f) { return mesh->Write(f, nullptr, 0xFFFFFFFF); });
    const Bytes material = Records(s);
    OSIFile f;
    OpenBytes(&f, record);
    // The type and body length precede the body that Object's Read expects, so they are consumed
    // here; the type also selects what to create.
    int32_t type = 0, body = 0;
    ASSERT_EQ(f.ReadLong(&type), kOSINoErr);
    ASSERT_EQ(f.ReadLong(&body), kOSINoErr);
    std::unique_ptr<Object> back(Object::Create(OSIType(type)));
    ASSERT_TRUE(back);
    // The unique_ptr owns this object, so it leaves the scene before TearDown deletes the scene.
    back->Unlink();
    ASSERT_EQ(back->Read(&f, body), kOSINoErr);
    EXPECT_EQ(f.Close(), 0);
    auto* t = dynamic_cast<Shader*>(back->GetShader());
    ASSERT_TRUE(t);
    EXPECT_EQ(Records(t), material);
}

TEST_F(ShaderTest, OwnerPreparesItsMaterialAndPassesItsShadowSwitches) {
    Mesh* mesh = Mesh::Create(0, 0);
    ASSERT_TRUE(mesh);
    auto* s = static_cast<Shader*>(mesh->GetShader());
    OSIMatrix view;
    view.SetIdentity();
    struct Case {
        uint32_t flags, bits;
    } cases[] = {{0, 0}, {0x100, 0x80000000u}, {0x200, 0x40000000u}, {0x300, 0xC0000000u}};
    for (const Case& c : cases) {
        mesh->flags = (mesh->flags & ~0x300u) | c.flags;
        ASSERT_EQ(mesh->PrepareRender(0.0f, view, nullptr), kOSINoErr);
        // Exact equality also shows that the bits are rebuilt on each pass: the 0x200 case follows
        // the 0x100 case and must not keep 0x80000000.
        EXPECT_EQ(s->renderFlags, 0x1016u | c.bits);
        mesh->EndRender(0.0f);
    }
}

TEST_F(ShaderTest, ModelViewsShowTheMaterialChannels) {
    Mesh* mesh = Mesh::Create(1, 0);
    ASSERT_TRUE(mesh);
    auto* s = static_cast<Shader*>(mesh->GetShader());
    s->SetChannel(0, SEColor::CreateRGB(1, 0, 0));
    mesh->colour = 0; // no ambient
    MeshVertex* v = mesh->vertices;
    v->normal = {0, 0, 1};
    v->colour = 0xFF00FF00; // painted green
    OSIMatrix view;
    view.SetIdentity();
    mesh->ShadeVertices({0, 0, 1}, view, 6); // channel 0 alone
    // The constant red replaces the painted green entirely. The mask drops the top byte, which is
    // not under test.
    EXPECT_EQ(v->displayColour & 0xFFFFFF, 0xFF0000u);
    s->SetChannel(0, SEPaint::Create());
    mesh->ShadeVertices({0, 0, 1}, view, 6);
    // With paint in channel 0, the vertex's own colour shows through.
    EXPECT_EQ(v->displayColour & 0xFFFFFF, 0x00FF00u);
}

} // namespace
} // namespace mattest

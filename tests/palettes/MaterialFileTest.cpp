// Material files: the layout checked against bytes framed by the test, the round trip, saving
// over a longer file, partial records, and a table of damaged and truncated files that must
// leave the material exactly as it was.
#include <memory>

#include "materials/shader/Shader.h"
#include "palettes/shader/MaterialFile.h"
#include "tests/materials/MaterialTestSupport.h"

namespace mattest {
namespace {

class MaterialFileTest : public MaterialTest {
protected:
    void SetUp() override {
        MaterialTest::SetUp();
        material.reset(Shader::Create());
        ASSERT_TRUE(material);
    }
    // A material with a different element kind, amount and nesting in every channel.
    void Vary(Shader* m) {
        const int32_t kinds[kChannelCount] = {12, 2, 7, 17, 18, 23, 27, 6};
        for (int32_t i = 0; i < kChannelCount; ++i) {
            ShaderElement* e = ShaderElement::CreateByMenuIndex(kinds[i]);
            ASSERT_TRUE(e) << kinds[i];
            e->amount = 0.125f * float(i + 1);
            ASSERT_TRUE(m->SetChannel(i, e));
        }
    }
    // What the material holds, as its channel records.
    Bytes Records(Shader* m) {
        return Capture([&](OSIFile* f) { return m->Write(f, nullptr, kChunkShader); });
    }
    OSIFileSpec Spec(const std::string& name) {
        OSIFileSpec s;
        EXPECT_EQ(s.SetPath(dir.File(name)), 0);
        return s;
    }
    OSIErr ReadBytes(const Bytes& bytes) {
        dir.Write("in.mtl", bytes);
        return ReadMaterialFile(Spec("in.mtl"), material.get());
    }
    // One channel record framed by hand: index, size, element chunk.
    Bytes Record(uint32_t index, const Bytes& chunk) {
        return Cat({Words({index, uint32_t(chunk.size())}), chunk});
    }
    Bytes File(const Bytes& records) {
        return Cat({Words({0x53484452u, uint32_t(records.size())}), records});
    }

    std::unique_ptr<Shader> material;
};

TEST_F(MaterialFileTest, LayoutIsTagSizeThenTheEightFramedChannels) {
    Vary(material.get());
    ASSERT_EQ(WriteMaterialFile(Spec("m.mtl"), material.get()), kOSINoErr);
    Bytes records;
    for (int32_t i = 0; i < kChannelCount; ++i)
        records = Cat({records, Record(uint32_t(i), ElementBytes(*material->GetChannel(i)))});
    EXPECT_EQ(dir.Read("m.mtl"), File(records));
    int32_t n = 0;
    ASSERT_EQ(material->Write(nullptr, &n, kChunkShader), kOSINoErr);
    EXPECT_EQ(size_t(n), records.size()); // the size pass agrees with what is written
}

TEST_F(MaterialFileTest, RoundTripIsByteIdentical) {
    Vary(material.get());
    ASSERT_EQ(WriteMaterialFile(Spec("a.mtl"), material.get()), kOSINoErr);
    std::unique_ptr<Shader> other(Shader::Create());
    ASSERT_EQ(ReadMaterialFile(Spec("a.mtl"), other.get()), kOSINoErr);
    for (int32_t i = 0; i < kChannelCount; ++i) {
        EXPECT_EQ((*other->GetChannel(i))->GetMenuIndex(),
                  (*material->GetChannel(i))->GetMenuIndex());
        // None has no amount to keep.
        if (i != 7) {
            EXPECT_EQ((*other->GetChannel(i))->amount, 0.125f * float(i + 1));
        }
    }
    ASSERT_EQ(WriteMaterialFile(Spec("b.mtl"), other.get()), kOSINoErr);
    EXPECT_EQ(dir.Read("a.mtl"), dir.Read("b.mtl"));
    EXPECT_EQ(Records(other.get()), Records(material.get()));
}

TEST_F(MaterialFileTest, SavingOverALongerFileLeavesExactlyTheNewOne) {
    dir.Write("m.mtl", Bytes(5000, 0xAB));
    ASSERT_EQ(WriteMaterialFile(Spec("m.mtl"), material.get()), kOSINoErr);
    int32_t n = 0;
    ASSERT_EQ(material->Write(nullptr, &n, kChunkShader), kOSINoErr);
    EXPECT_EQ(dir.Read("m.mtl").size(), size_t(8 + n));
    EXPECT_EQ(dir.Read("m.mtl"), File(Records(material.get())));
}

TEST_F(MaterialFileTest, PartialFilesReplaceOnlyTheirChannels) {
    std::unique_ptr<ShaderElement> noise(ShaderElement::CreateByMenuIndex(12));
    std::unique_ptr<ShaderElement> red(ShaderElement::CreateByMenuIndex(2));
    std::unique_ptr<ShaderElement> bricks(ShaderElement::CreateByMenuIndex(17));
    const Bytes before = Records(material.get());
    ShaderElement* kept[kChannelCount];
    for (int32_t i = 0; i < kChannelCount; ++i)
        kept[i] = *material->GetChannel(i);
    // Channels 0 and 2, and a record of index 9 between them that is skipped.
    ASSERT_EQ(ReadBytes(File(
                  Cat({Record(0, ElementBytes(noise.get())), Record(9, ElementBytes(bricks.get())),
                       Record(2, ElementBytes(red.get()))}))),
              kOSINoErr);
    EXPECT_EQ((*material->GetChannel(0))->GetMenuIndex(), 12);
    EXPECT_EQ((*material->GetChannel(2))->GetMenuIndex(), 2);
    for (int32_t i : {1, 3, 4, 5, 6, 7})
        EXPECT_EQ(*material->GetChannel(i), kept[i]) << i;
    // A payload of 0 loads without error and changes nothing.
    const Bytes now = Records(material.get());
    EXPECT_NE(now, before);
    EXPECT_EQ(ReadBytes(File({})), kOSINoErr);
    EXPECT_EQ(Records(material.get()), now);
}

TEST_F(MaterialFileTest, DamagedOrTruncatedFilesLeaveTheMaterialAsItWas) {
    Vary(material.get());
    ASSERT_EQ(WriteMaterialFile(Spec("good.mtl"), material.get()), kOSINoErr);
    const Bytes good = dir.Read("good.mtl");
    const Bytes before = Records(material.get());
    std::unique_ptr<ShaderElement> red(ShaderElement::CreateByMenuIndex(2));
    const Bytes redChunk = ElementBytes(red.get());
    Bytes unknownKind = redChunk;
    unknownKind[3] = 0x7F; // an element type id no element has
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + ptrdiff_t(n)); };
    struct Case {
        const char* what;
        Bytes bytes;
        OSIErr status;
    } cases[] = {
        {"empty file", {}, kOSIErrEOF},
        {"tag only", cut(4), kOSIErrEOF},
        {"cut in the size", cut(6), kOSIErrEOF},
        {"not a material", Cat({Words({0x53484458u}), Bytes(good.begin() + 4, good.end())}),
         kOSIErrOpen},
        {"negative size", Words({0x53484452u, 0xFFFFFFF8u}), kOSIErrOpen},
        {"last byte missing", cut(good.size() - 1), kOSIErrEOF},
        {"cut in the second record's header",
         cut(8 + 8 + ElementBytes(*material->GetChannel(0)).size() + 3), kOSIErrEOF},
        {"size past the records", Cat({Words({0x53484452u, 200}), Record(0, redChunk)}),
         kOSIErrEOF},
        // The first record is whole: it is still not taken when a later one fails.
        {"second element unreadable", File(Cat({Record(0, redChunk), Record(2, unknownKind)})),
         kOSIErrMemory},
        {"record longer than the payload",
         Cat({Words({0x53484452u, uint32_t(redChunk.size() + 4)}), Record(0, redChunk)}),
         kOSIErrOpen},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadBytes(c.bytes), c.status) << c.what;
        EXPECT_EQ(Records(material.get()), before) << c.what;
    }
    // A file that cannot be opened.
    EXPECT_EQ(ReadMaterialFile(Spec("missing.mtl"), material.get()), kOSIErrOpen);
    EXPECT_EQ(Records(material.get()), before);
}

} // namespace
} // namespace mattest

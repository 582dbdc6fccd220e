// Texture export: the exporter and size the dialog chose, the numbered texture files beside an
// exported file (names on disk skipped, the end at 999), materials rendered into pixel blocks,
// and SOTE and ROTE of the host callback over them.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "io/images/ImageHandlers.h"
#include "io/plugins/PlugInHost.h"
#include "io/plugins/TextureExport.h"
#include "materials/shader/Shader.h"
#include "platform/types/OSIMemory.h"
#include "tests/fixtures/PeakHeap.h"
#include "tests/fixtures/TempDir.h"
#include "tests/io/ExportSceneFixture.h"

namespace fs = std::filesystem;

std::string TestPlugIn(const std::string& name); // PlugInRegistryTest.cpp

namespace {

class TextureExportTest : public ExportSceneTest {
protected:
    void SetUp() override {
        Shader::RegisterType();
        RegisterImageFileServices();
        OSIFileSpec library;
        ASSERT_EQ(library.SetPath(TestPlugIn("exporter")), 0);
        ASSERT_TRUE(PlugInRecord::InitFromLibrary(library));
        QueryPlugIn(PlugInsOfKind(0xFFFFFFFF));
        mesh = MakeBox("Box");
        ASSERT_NE(mesh->GetShader(), nullptr);
        ASSERT_EQ(base.SetPath(dir.File("scene.txr")), 0);
    }
    void TearDown() override {
        SetTextureExportOptions(0, 0);
        UnloadPlugIns();
        ExportSceneTest::TearDown();
    }
    // The name of the next texture written, or the status as text.
    std::string Next() {
        OSIFileSpec out;
        const OSIErr err = SaveObjectTexture(mesh, base, &out);
        if (err) return "status " + std::to_string(err);
        return out.IsValid() ? fs::path(out.PathStd()).filename().string() : "none";
    }
    void Touch(const std::string& name) { std::ofstream(dir.SystemFile(name)) << "taken"; }

    TempDir dir;
    OSIFileSpec base;
    Mesh* mesh = nullptr;
};

TEST_F(TextureExportTest, NamesOnDiskAreSkipped) {
    SetTextureExportOptions(1, 3);
    EXPECT_EQ(GetTextureExportSize(), 128);
    ASSERT_NE(GetTextureExporter(), nullptr);
    Touch("Texture_0.TXI");
    Touch("Texture_1.TXI");
    EXPECT_EQ(Next(), "Texture_2.TXI");
    EXPECT_EQ(Next(), "Texture_3.TXI");
    // Written by the image exporter: its header gives the size.
    std::ifstream in(dir.SystemFile("Texture_2.TXI"));
    std::string head;
    std::getline(in, head);
    EXPECT_EQ(head, "TXI 128 128");
    EXPECT_EQ(fs::file_size(dir.SystemFile("Texture_3.TXI")), head.size() + 1 + 128u * 128u * 4u);
    // A new choice starts the numbers again.
    SetTextureExportOptions(1, 0);
    EXPECT_EQ(Next(), "Texture_4.TXI");
}

TEST_F(TextureExportTest, NumbersEndAt999) {
    for (int i = 0; i <= 998; ++i)
        Touch("Texture_" + std::to_string(i) + ".TXI");
    SetTextureExportOptions(1, 0);
    EXPECT_EQ(Next(), "Texture_999.TXI");
    EXPECT_EQ(Next(), "status 1");
    EXPECT_EQ(Next(), "status 1");
}

TEST_F(TextureExportTest, WithoutAnExporterOrMaterialNothingIsWritten) {
    struct Row {
        int32_t choice;
        bool exporter;
    };
    for (const Row& r : {Row{0, false}, Row{2, false}, Row{1, true}}) {
        SetTextureExportOptions(r.choice, 3);
        EXPECT_EQ(GetTextureExporter() != nullptr, r.exporter) << r.choice;
        if (!r.exporter) EXPECT_EQ(Next(), "none") << r.choice;
    }
    // The exporter is there, but a light has no material.
    Object* noMaterial = MakeMesh("Bare", {}, {});
    Mesh* bare = static_cast<Mesh*>(noMaterial);
    delete bare->shader;
    bare->shader = nullptr;
    OSIFileSpec out;
    ASSERT_EQ(out.SetPath(dir.File("old")), 0);
    EXPECT_EQ(SaveObjectTexture(bare, base, &out), 0);
    EXPECT_FALSE(out.IsValid());
    EXPECT_TRUE(fs::is_empty(dir.SystemFolder()));
}

TEST_F(TextureExportTest, RenderedSizes) {
    SetTextureExportOptions(0, 3);
    struct Row {
        int32_t w, h, wantW, wantH;
    };
    for (const Row& r : {Row{0, 64, 128, 64}, Row{-5, 0, 128, 128}, Row{3, 2, 3, 2}}) {
        int32_t w = r.w, h = r.h;
        uint32_t* pixels = nullptr;
        ASSERT_EQ(RenderObjectTexture(mesh, &w, &h, &pixels), 0);
        EXPECT_EQ(w, r.wantW);
        EXPECT_EQ(h, r.wantH);
        ASSERT_NE(pixels, nullptr);
        // The same pixels the material renders into an image of that size.
        std::unique_ptr<OSIImage> image(
            static_cast<Shader*>(mesh->GetShader())->RenderToImage(w, h));
        EXPECT_EQ(std::memcmp(pixels, image->GetPixels(), size_t(w) * size_t(h) * 4), 0);
        OSIMemFree(pixels);
    }
}

TEST_F(TextureExportTest, CallbackTexturesOfExportedObjects) {
    Object* first = ExportOf({mesh});
    ExportHandleScope scope(first);
    PIString path{};
    const std::string given = base.PathStd();
    path.length = uint8_t(given.size());
    std::memcpy(path.text, given.data(), given.size());
    PISaveTextureParams save{mesh, &path, 7, 0, 0};
    // No exporter chosen: flag 0, the path as it was.
    SetTextureExportOptions(0, 1);
    EXPECT_EQ(PlugInHostCallback(kPIHostSaveTexture, 0, &save), 0);
    EXPECT_EQ(save.saved, 0);
    EXPECT_EQ(std::string(path.text, path.length), given);
    SetTextureExportOptions(1, 1);
    EXPECT_EQ(PlugInHostCallback(kPIHostSaveTexture, 0, &save), 0);
    EXPECT_EQ(save.saved, 1);
    EXPECT_EQ(save.width, 32);
    EXPECT_EQ(save.height, 32);
    EXPECT_EQ(std::string(path.text, path.length), dir.File("Texture_0.TXI"));
    EXPECT_TRUE(fs::exists(dir.SystemFile("Texture_0.TXI")));

    PIRenderTextureParams render{mesh, 0, 8, nullptr};
    EXPECT_EQ(PlugInHostCallback(kPIHostRenderTexture, 0, &render), 0);
    EXPECT_EQ(render.width, 32);
    EXPECT_EQ(render.height, 8);
    ASSERT_NE(render.pixels, nullptr);
    PIFreeParams f{render.pixels};
    EXPECT_EQ(PlugInHostCallback(kPIHostFree, 0, &f), 0);

    // Sizes past what an image may hold: 257, nothing allocated.
    struct Row {
        int32_t w, h;
    };
    for (const Row& r : {Row{100000, 100000}, Row{32768, 1}, Row{20000, 20000}, Row{1, 40000}}) {
        PIRenderTextureParams huge{mesh, r.w, r.h, nullptr};
        PeakHeap peak;
        EXPECT_EQ(PlugInHostCallback(kPIHostRenderTexture, 0, &huge), 257) << r.w << " " << r.h;
        EXPECT_EQ(huge.pixels, nullptr);
        ASSERT_TRUE(PeakHeap::Available());
        EXPECT_LT(peak.PeakBytes(), 4096);
    }
    // A null handle answers nothing; a foreign one is refused.
    PIRenderTextureParams none{nullptr, 4, 4, nullptr};
    EXPECT_EQ(PlugInHostCallback(kPIHostRenderTexture, 0, &none), 0);
    EXPECT_EQ(none.pixels, nullptr);
    int foreign = 0;
    PIRenderTextureParams stranger{&foreign, 4, 4, nullptr};
    EXPECT_EQ(PlugInHostCallback(kPIHostRenderTexture, 0, &stranger), 1);
    EXPECT_EQ(stranger.pixels, nullptr);
}

} // namespace

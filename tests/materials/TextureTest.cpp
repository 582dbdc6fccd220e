// Shared texture images and the picture texture: sharing and counts, sampling at the corners
// and of one-pixel-wide pictures, the tile mapping and modes, the chunk and its stored name,
// the files chosen, located and copied beside a destination.
#include <cmath>
#include <filesystem>

#include "materials/image/ImageExportService.h"
#include "platform/image/OSIImage.h"
#include "scene/document/ExternalFile.h"
#include "tests/fixtures/ShownText.h"
#include "tests/materials/TexturePictures.h"

namespace mattest {
namespace {

namespace fs = std::filesystem;

TEST_F(TextureTest, ElementsNamingOneFileShareOneImage) {
    WriteCorners("wood.png");
    std::unique_ptr<SETexture> a = TextureOf("wood.png");
    std::unique_ptr<SETexture> b = TextureOf("wood.png");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->image);
    EXPECT_EQ(a->image, b->image);
    EXPECT_EQ(a->image->Count(), 2);
    EXPECT_EQ(ImagesInScene(), 1);
    Image* shared = a->image;
    a.reset();
    EXPECT_EQ(shared->Count(), 1);
    EXPECT_EQ(ImagesInScene(), 1);
    // A copy takes one more reference; names differing in case are other pictures.
    std::unique_ptr<ShaderElement> c(ShaderElement::Clone(b.get()));
    ASSERT_TRUE(c);
    EXPECT_EQ(static_cast<SETexture*>(c.get())->image, shared);
    EXPECT_EQ(shared->Count(), 2);
    fs::copy_file(SystemPath(Folder("doc") + "/wood.png"),
                  SystemPath(Folder("doc") + "/Wood.png"));
    std::unique_ptr<SETexture> d = TextureOf("Wood.png");
    EXPECT_NE(d->image, shared);
    EXPECT_EQ(ImagesInScene(), 2);
    b.reset();
    c.reset();
    d.reset();
    EXPECT_EQ(ImagesInScene(), 0);
}

TEST_F(TextureTest, SampleColorAtTheCornersIsExact) {
    WriteCorners("c.png");
    Image* image = Image::FindOrLoad("c.png");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->PrepareRender(0.0f, OSIMatrix(), nullptr), kOSINoErr);
    EXPECT_EQ(image->Picture()->Width(), 2);
    OSIFloatColor c;
    image->SampleColor(&c, 0.0f, 1.0f);
    EXPECT_EQ(c, (OSIFloatColor{1, 0, 0}));
    image->SampleColor(&c, 1.0f, 0.0f);
    EXPECT_EQ(c, (OSIFloatColor{1, 1, 1}));
    image->SampleColor(&c, 0.0f, 0.0f);
    EXPECT_EQ(c, (OSIFloatColor{0, 0, 1}));
    OSIFloatColor edge;
    image->SampleColor(&c, 0.5f, 1.7f); // edges continue
    image->SampleColor(&edge, 0.5f, 1.0f);
    EXPECT_EQ(c, edge);
    image->EndRender(0.0f);
    EXPECT_EQ(image->Picture(), image->Preview());
    Image::Release(image);
    // An Image from the object factory has no picture: black.
    std::unique_ptr<Object> empty(Object::Create("IMAG"_4cc));
    ASSERT_TRUE(empty);
    static_cast<Image*>(empty.get())->SampleColor(&c, 0.5f, 0.5f);
    EXPECT_EQ(c, (OSIFloatColor{0, 0, 0}));
}

TEST_F(TextureTest, NarrowPicturesSampleInsideThemselves) {
    const struct { int w, h; } sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 1}};
    for (const auto& s : sizes) {
        const std::string name = "p" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
        WritePicture(Folder("doc") + "/" + name, s.w, s.h, [](int x, int y) {
            return 0xFF000000u | uint32_t(40 * x) << 16 | uint32_t(30 * y);
        });
        std::unique_ptr<SETexture> t = TextureOf(name);
        ASSERT_TRUE(t && t->image) << name;
        // The render picture at its own size (1 x n), sampled everywhere and beyond.
        ASSERT_EQ(t->image->PrepareRender(0.0f, OSIMatrix(), nullptr), kOSINoErr);
        EXPECT_EQ(t->image->Picture()->Width(), s.w);
        for (float u : {-1.0f, 0.0f, 0.3f, 0.999f, 1.0f, 2.5f, NAN})
            for (float v : {-1.0f, 0.0f, 0.5f, 1.0f, 3.0f, NAN}) {
                OSIFloatColor c;
                float w = 0;
                t->Evaluate(&c, &w, u, v);
                t->image->SampleColor(&c, u, v);
                t->Sample(&c, u, v);
                EXPECT_FALSE(std::isnan(c.r + c.g + c.b)) << name;
            }
        if (s.w == 1 && s.h == 1) {
            OSIFloatColor c;
            t->Sample(&c, 0.7f, 0.2f);
            EXPECT_EQ(c, (OSIFloatColor{0, 0, 0}));
        }
        t->image->EndRender(0.0f);
    }
}

TEST_F(TextureTest, TileMappingAndModes) {
    // A 64 x 64 picture with a known pixel everywhere, sampled at its full size.
    WritePicture(Folder("doc") + "/grid.png", 64, 64, [](int x, int y) {
        return uint32_t(4 * x) << 24 | uint32_t(4 * x) << 16 | uint32_t(4 * y) << 8 | 0x80;
    });
    std::unique_ptr<SETexture> t = TextureOf("grid.png");
    ASSERT_TRUE(t && t->image);
    ASSERT_EQ(t->image->PrepareRender(0.0f, OSIMatrix(), nullptr), kOSINoErr);
    auto pixel = [](int x, int y) {
        return OSIFloatColor{float(4 * x) / 255.0f, float(4 * y) / 255.0f, 128.0f / 255.0f};
    };
    auto near = [](OSIFloatColor a, OSIFloatColor b) {
        return std::abs(a.r - b.r) < 2e-3f && std::abs(a.g - b.g) < 2e-3f &&
               std::abs(a.b - b.b) < 2e-3f;
    };
    // Defaults (scale 1, mirrored): the centre, the bottom-left and the top-right pixels.
    EXPECT_TRUE(near(Eval(*t, 0.0f, 0.0f), pixel(0, 63)));
    EXPECT_TRUE(near(Eval(*t, 1.0f, 1.0f), pixel(63, 0)));
    EXPECT_TRUE(near(Eval(*t, 0.5f, 0.5f), pixel(32, 32)));
    EXPECT_FLOAT_EQ(SETexture::TileCoordinate(1.0f, 1.0f, false), 0.0f); // repeats seamlessly
    EXPECT_FLOAT_EQ(SETexture::TileCoordinate(0.875f, 2.0f, true),
                    SETexture::TileCoordinate(0.625f, 2.0f, true));
    // Alpha as grey, then inverted; the amount halves every channel.
    t->mode = kTextureAlphaGrey;
    const OSIFloatColor alpha = Eval(*t, 0.0f, 0.0f);
    EXPECT_EQ(alpha, (OSIFloatColor{0, 0, 0}));
    t->mode = kTextureAlphaGrey | kTextureInvert;
    EXPECT_EQ(Eval(*t, 0.0f, 0.0f), (OSIFloatColor{1, 1, 1}));
    t->amount = 0.5f;
    EXPECT_EQ(Eval(*t, 0.0f, 0.0f), (OSIFloatColor{0.5f, 0.5f, 0.5f}));
    float w = -1;
    Eval(*t, 0.3f, 0.3f, &w);
    EXPECT_EQ(w, 0.0f);
    // Without a picture: black, whatever the amount and modes.
    std::unique_ptr<SETexture> none(SETexture::Create());
    EXPECT_EQ(Eval(*none, 0.5f, 0.5f), (OSIFloatColor{0, 0, 0}));
    t->image->EndRender(0.0f);
}

TEST_F(TextureTest, ChunkStoresTheBareNameAndReducesStoredPaths) {
    WriteCorners("x.png");
    std::unique_ptr<SETexture> t = TextureOf("../../x.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->fileName.Std(), "x.png");
    ASSERT_TRUE(t->image);
    std::unique_ptr<SETexture> back = TextureOf("sub\\..\\x.png");
    EXPECT_EQ(back->fileName.Std(), "x.png");
    int32_t size = 0;
    ASSERT_EQ(t->Write(nullptr, &size), kOSINoErr);
    EXPECT_EQ(size, 320);
    const Bytes bytes = ElementBytes(t.get());
    ASSERT_EQ(bytes.size(), 320u);
    EXPECT_EQ(bytes[64], 5);
    EXPECT_EQ(std::string(bytes.begin() + 65, bytes.begin() + 70), "x.png");
    EXPECT_EQ(bytes[70], 0);
    // Names that give no file: refused without a dialog, no picture, empty name.
    for (const char* bad : {"..", "", "/etc/passwd", "C:\\pictures\\x.png", "dir/"}) {
        std::unique_ptr<SETexture> r = TextureOf(bad);
        ASSERT_TRUE(r) << bad;
        EXPECT_TRUE(r->fileName.IsEmpty()) << bad;
        EXPECT_EQ(r->image, nullptr) << bad;
    }
    EXPECT_TRUE(dialog.titles.empty());
    // The export name goes out while a document is written.
    t->exportName = "copy.png";
    Object::BeginExportWrite();
    const Bytes exported = ElementBytes(t.get());
    Object::EndExportWrite();
    EXPECT_EQ(std::string(exported.begin() + 65, exported.begin() + 73), "copy.png");
}

TEST_F(TextureTest, MissingFileIsAskedForAndKeepsItsNameWhenNotFound) {
    // Cancelled: no picture; the dialog's title names the file.
    std::unique_ptr<SETexture> t = TextureOf("gone.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->image, nullptr);
    ASSERT_EQ(dialog.titles.size(), 1u);
    EXPECT_NE(dialog.titles[0].find("gone.png"), std::string::npos);
    OSIString name("gone.png");
    Image::LocateMissingFile(&name); // cancelled again: the stored name stays
    EXPECT_EQ(name.Std(), "gone.png");
    // A chosen file that cannot be copied: reported, the stored name stays.
    fs::create_directories(SystemPath(Folder("elsewhere")));
    const int beeps = HostBeepCount();
    dialog.answers = {Folder("elsewhere") + "/missing.png"};
    Image::LocateMissingFile(&name);
    EXPECT_EQ(name.Std(), "gone.png");
    EXPECT_GT(HostBeepCount(), beeps);
    EXPECT_FALSE(fs::exists(SystemPath(Folder("doc") + "/missing.png")));
    // Found elsewhere: copied into the document's folder and used under its name.
    WriteCorners("../elsewhere/found.png");
    dialog.answers = {Folder("elsewhere") + "/found.png"};
    std::unique_ptr<SETexture> u = TextureOf("gone.png");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->fileName.Std(), "found.png");
    ASSERT_TRUE(u->image);
    EXPECT_EQ(ReadBytes(Folder("doc") + "/found.png"),
              ReadBytes(Folder("elsewhere") + "/found.png"));
}

TEST_F(TextureTest, PickedFileNeverTakesAnotherFilesPlace) {
    fs::create_directories(SystemPath(Folder("elsewhere")));
    WriteCorners("pic.png");
    const Bytes mine = ReadBytes(Folder("doc") + "/pic.png");
    WritePicture(Folder("elsewhere") + "/pic.png", 3, 3, [](int, int) { return 0xFF102030u; });
    Image* slot = nullptr;
    OSIString name;
    dialog.answers = {Folder("elsewhere") + "/pic.png"};
    Image::PickFile(&slot, &name);
    ASSERT_TRUE(slot);
    EXPECT_EQ(name.Std(), "pic-1.png");
    EXPECT_EQ(ReadBytes(Folder("doc") + "/pic.png"), mine);
    OSIFloatColor c;
    slot->SampleColor(&c, 0.5f, 0.5f);
    EXPECT_NEAR(c.r, 0x10 / 255.0f, 1e-6);
    // The same file chosen again is found there, not copied a third time.
    dialog.answers = {Folder("elsewhere") + "/pic.png"};
    Image::PickFile(&slot, &name);
    EXPECT_EQ(name.Std(), "pic-1.png");
    EXPECT_FALSE(fs::exists(SystemPath(Folder("doc") + "/pic-2.png")));
    EXPECT_EQ(slot->Count(), 1);
    // Cancelled: nothing changes.
    Image* before = slot;
    Image::PickFile(&slot, &name);
    EXPECT_EQ(slot, before);
    Image::ReleaseAndClearPath(&slot, &name);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(ImagesInScene(), 0);
}

TEST_F(TextureTest, SavedBesideAnotherFolderTheCopyIsExactAndTakesNoOtherFile) {
    WritePicture(Folder("doc") + "/tex.png", 5, 4,
                 [](int x, int y) { return 0xFF000000u | uint32_t(x * 50 + y); });
    std::unique_ptr<SETexture> t = TextureOf("tex.png");
    ASSERT_TRUE(t && t->image);
    fs::create_directories(SystemPath(Folder("out")));
    OSIFileSpec destination;
    ASSERT_EQ(destination.SetPath(Folder("out") + "/copy.cmf"), 0);
    ASSERT_EQ(t->SaveExternals(destination, nullptr), kOSINoErr);
    EXPECT_EQ(t->exportName.Std(), "tex.png");
    EXPECT_EQ(ReadBytes(Folder("out") + "/tex.png"), ReadBytes(Folder("doc") + "/tex.png"));
    // A different file of that name there: left alone, the copy gets a free name.
    WriteBytes(Folder("out") + "/tex.png", Bytes{1, 2, 3});
    ASSERT_EQ(t->SaveExternals(destination, nullptr), kOSINoErr);
    EXPECT_EQ(t->exportName.Std(), "tex-1.png");
    EXPECT_EQ(ReadBytes(Folder("out") + "/tex.png"), (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadBytes(Folder("out") + "/tex-1.png"), ReadBytes(Folder("doc") + "/tex.png"));
    // The source can no longer be read: a status, no file, no export name.
    fs::create_directories(SystemPath(Folder("third")));
    fs::remove(SystemPath(Folder("doc") + "/tex.png"));
    ASSERT_EQ(destination.SetPath(Folder("third") + "/x.cmf"), 0);
    EXPECT_NE(t->SaveExternals(destination, nullptr), kOSINoErr);
    EXPECT_TRUE(fs::is_empty(SystemPath(Folder("third"))));
    EXPECT_TRUE(t->exportName.IsEmpty());
    // Without a picture: nothing to save.
    std::unique_ptr<SETexture> none(SETexture::Create());
    none->exportName = "old";
    EXPECT_EQ(none->SaveExternals(destination, nullptr), kOSINoErr);
    EXPECT_TRUE(none->exportName.IsEmpty());
}

TEST_F(TextureTest, ExportNamesCutTheExtensionAtTheLastDot) {
    PlugInRecord tiff("TIFF", ".tif .tiff");
    OSIString name("old.wood.png");
    ReplaceExtensionForExporter(&name, &tiff);
    EXPECT_EQ(name.Std(), "old.wood.tif");
    name = "plain";
    ReplaceExtensionForExporter(&name, &tiff);
    EXPECT_EQ(name.Std(), "plain.tif");
    // Through an exporter: without the plug-in host's writer nothing is written.
    WriteCorners("old.wood.png");
    std::unique_ptr<SETexture> t = TextureOf("old.wood.png");
    fs::create_directories(SystemPath(Folder("out")));
    OSIFileSpec destination;
    ASSERT_EQ(destination.SetPath(Folder("out") + "/e.obj"), 0);
    EXPECT_NE(t->SaveExternals(destination, &tiff), kOSINoErr);
    EXPECT_TRUE(fs::is_empty(SystemPath(Folder("out"))));
    // With one (here writing the picture's width), the converted copy gets the exporter's
    // extension and a free name.
    struct WidthWriter : ImageExportService {
        OSIErr Export(const OSIFileSpec& f, const OSIImage& im, PlugInRecord*) override {
            OSIFile out;
            if (OSIErr err = out.SetPath(f.GetPath())) return err;
            if (OSIErr err = out.Open(1)) return err;
            const int32_t w = im.Width();
            (void)out.WriteLong(w);
            return out.Close();
        }
    };
    static WidthWriter writer; // outlives the test should an assertion end it early
    RegisterImageExportService(&writer);
    WriteBytes(Folder("out") + "/old.wood.tif", Bytes{9});
    ASSERT_EQ(t->SaveExternals(destination, &tiff), kOSINoErr);
    EXPECT_EQ(t->exportName.Std(), "old.wood-1.tif");
    EXPECT_EQ(ReadBytes(Folder("out") + "/old.wood-1.tif"), Words({2}));
    EXPECT_EQ(ReadBytes(Folder("out") + "/old.wood.tif"), Bytes{9});
    EXPECT_EQ(t->image->Picture(), t->image->Preview()); // the full picture was freed again
    RegisterImageExportService(nullptr);
}

TEST_F(TextureTest, PreviewIs64SquareAndRendersReadTheFileAgain) {
    WritePicture(Folder("doc") + "/tall.png", 10, 300,
                 [](int, int y) { return y < 150 ? 0xFFFFFFFFu : 0xFF000000u; });
    Image* image = Image::FindOrLoad("tall.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Preview()->Width(), 64);
    EXPECT_EQ(image->Preview()->Height(), 64);
    ASSERT_EQ(image->PrepareRender(0.0f, OSIMatrix(), nullptr), kOSINoErr);
    EXPECT_EQ(image->Picture()->Height(), 300);
    image->EndRender(0.0f);
    fs::remove(SystemPath(Folder("doc") + "/tall.png"));
    EXPECT_EQ(image->PrepareRender(0.0f, OSIMatrix(), nullptr), kOSIErrMemory);
    image->EndRender(0.0f);
    // The same name again while loaded: the count goes up, the slot keeps its Image.
    Image* slot = image;
    OSIString name("tall.png");
    WritePicture(Folder("doc") + "/tall.png", 2, 2, [](int, int) { return 0xFF000000u; });
    ASSERT_EQ(Image::SetFromPath(&slot, &name), kOSINoErr);
    EXPECT_EQ(slot, image);
    EXPECT_EQ(image->Count(), 1);
    // A file that exists but is no picture: 257 and an empty slot.
    WriteBytes(Folder("doc") + "/junk.png", Bytes{1, 2, 3, 4});
    name = "junk.png";
    EXPECT_EQ(Image::SetFromPath(&slot, &name), kOSIErrMemory);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(ImagesInScene(), 0);
}

// A picture's stored name is the program's text of its file's name: the texture finds the file
// by its own bytes, and the name shows as its text, with a stand-in where Windows-1252 has no
// letter.
TEST_F(TextureTest, APicturesPathFindsItsFileByItsBytes) {
    struct Named {
        std::string system, shown;
    };
    const Named names[] = {
        {"plain.png", "plain.png"},
        {"mod\xC3\xA8le.png", "mod\xE8le.png"},
        {"\xE5\x90\x8D\xE5\x89\x8D.png", "??.png"},
        {"caf\xE9.png", "caf?.png"},
    };
    for (const Named& n : names) {
        SCOPED_TRACE(n.shown);
        const std::string name = ProgramPath(n.system);
        WriteCorners(name);
        EXPECT_TRUE(fs::is_regular_file(SystemPath(Folder("doc")) + "/" + n.system));
        std::unique_ptr<SETexture> t = TextureOf(name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->fileName.Std(), name);
        EXPECT_EQ(ShownText(t->fileName.Std()), n.shown);
        ASSERT_TRUE(t->image);
        EXPECT_TRUE(dialog.titles.empty()) << "found without asking";
        ASSERT_EQ(t->image->PrepareRender(0.0f, OSIMatrix(), nullptr), kOSINoErr);
        OSIFloatColor c;
        t->image->SampleColor(&c, 0.0f, 1.0f);
        EXPECT_EQ(c, (OSIFloatColor{1, 0, 0}));
        t->image->EndRender(0.0f);
    }
}

} // namespace
} // namespace mattest

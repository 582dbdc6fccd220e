// Images in and out through the handlers: the export's file name, the importers tried in
// order, the QuickDraw picture written by the picture exporter and read back (checked by
// ImageMagick), damaged pictures, and failed exports that leave the old file alone.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "io/images/ImageHandlers.h"
#include "io/plugins/BuiltInFileTypes.h"
#include "io/plugins/PictureFiles.h"
#include "io/plugins/PlugInHost.h"
#include "platform/image/OSIPictureReader.h"
#include "platform/io/OSIReplaceFile.h"
#include "tests/fixtures/Magick.h"
#include "tests/fixtures/PeakHeap.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;

std::string TestPlugIn(const std::string& name); // PlugInRegistryTest.cpp

namespace {

std::unique_ptr<OSIImage> ImageOf(int w, int h, std::vector<uint32_t> pixels) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(w, h));
    for (int y = 0; y < h; ++y)
        std::memcpy(image->Row(y), pixels.data() + size_t(y) * size_t(w), size_t(w) * 4);
    return image;
}

std::vector<uint32_t> PixelsOf(const OSIImage& image) {
    std::vector<uint32_t> out;
    for (int y = 0; y < image.Height(); ++y)
        out.insert(out.end(), image.Row(y), image.Row(y) + image.Width());
    return out;
}

class ImageHandlersTest : public ::testing::Test {
protected:
    void TearDown() override {
        UnloadPlugIns();
        OSIReplaceFile::SetTestStreamPath("");
        OSIFile::FailWriteForTesting(0);
    }
    // The built-ins only (no PlugIn folder).
    void BuiltIns() {
        saved_ = OSIProgramFolder();
        OSISetProgramFolder(dir_.Path());
        ASSERT_EQ(InitPlugInRegistry(), 0);
        OSISetProgramFolder(saved_);
    }
    PlugInRecord* Exporter(const char* name) {
        for (PlugInRecord* r = PlugInsOfKind(kPlugInImageExport); r; r = r->queryNext)
            if (r->name.Std() == name) return r;
        return nullptr;
    }
    OSIFileSpec Spec(const std::string& name) const {
        OSIFileSpec spec;
        EXPECT_EQ(spec.SetPath(dir_.File(name)), 0);
        return spec;
    }

    TempDir dir_;
    std::string saved_;
};

TEST_F(ImageHandlersTest, TheExportNameTakesTheExportersExtension) {
    PlugInRecord tif(kPlugInImageExport, "TIFF", "TIFF .TIF .TIFF"), none(4, "Text", "TEXT");
    struct Row {
        const char* path;
        PlugInRecord* exporter;
        const char* named;
    };
    const Row rows[] = {
        {"photo.old.bmp", &tif, "photo.old.TIF"},
        {"/a.b/photo", &tif, "/a.b/photo.TIF"},
        {"/a.b/photo.png", &tif, "/a.b/photo.TIF"},
        {"notes.doc", &none, "notes.txt"},
    };
    for (const Row& r : rows) {
        OSIFileSpec file;
        ASSERT_EQ(file.SetPath(std::string(r.path)), 0);
        ASSERT_EQ(SetFileExtensionFromPlugIn(&file, r.exporter), 0) << r.path;
        EXPECT_EQ(file.PathStd(), r.named);
    }
    OSIFileSpec full;
    ASSERT_EQ(full.SetPath("/" + std::string(252, 'a') + ".x"), 0);
    EXPECT_EQ(SetFileExtensionFromPlugIn(&full, &tif), kOSIErrOpen); // would pass 255 bytes
}

// Two library importers both take ".PNG": the first makes an image and fails (the image is
// deleted, as the leak check sees), the second wins; a name neither takes calls neither.
TEST_F(ImageHandlersTest, ImportersAreTriedInOrderUntilOneSucceeds) {
    OSIFileSpec fail, solid;
    ASSERT_EQ(fail.SetPath(TestPlugIn("png_fail")), 0);
    ASSERT_EQ(solid.SetPath(TestPlugIn("png_solid")), 0);
    ASSERT_TRUE(PlugInRecord::InitFromLibrary(fail));
    ASSERT_TRUE(PlugInRecord::InitFromLibrary(solid));
    for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext)
        QueryPlugIn(r);
    std::unique_ptr<OSIImage> image = ImportImageWithPlugIns(Spec("anything.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 3);
    EXPECT_EQ(PixelsOf(*image), std::vector<uint32_t>(6, 0xFF112233u));

    static int calls = 0;
    PlugInRecord* counting = PlugInRecord::Create([](int32_t selector, int32_t, void* block) {
        if (selector == kPISelectorImport2D) ++calls;
        if (selector == kPISelectorType) PlugInParamSetType(block, kPIKindImageImport);
        if (selector == kPISelectorFileTypes) PlugInParamSetFileTypes(block, "JPEG .JPG");
        return 1;
    });
    QueryPlugIn(counting);
    EXPECT_EQ(ImportImageWithPlugIns(Spec("picture.gif")), nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ImportImageWithPlugIns(Spec("picture.jpg")), nullptr);
    EXPECT_EQ(calls, 1);
}

// A picture whose header claims far more than the file holds is refused before the image is
// allocated; an unreadable ".PS" goes on to the next importer.
TEST_F(ImageHandlersTest, RefusedPicturesAllocateNothing) {
    BuiltIns();
    // A PNG header of 65536 x 65536 in 40 bytes.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H',
                                'D',  'R', 0,   1,   0,    0,    0,    1,    0, 0, 8, 6,  0,   0,
                                0,    0,   0,   0,   0,    0,    0,    0,    0, 0, 0, 0};
    dir_.Write("huge.png", png);
    dir_.Write("damaged.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    dir_.Write("page.ps", {'%', '!', 'P', 'S'});
    ASSERT_TRUE(PeakHeap::Available());
    for (const char* name : {"huge.png", "damaged.png", "page.ps"}) {
        PeakHeap heap;
        EXPECT_EQ(ImportImageWithPlugIns(Spec(name)), nullptr) << name;
        EXPECT_LT(heap.PeakBytes(), 1 << 20) << name;
    }
}

// The 2 x 2 picture of four colours and four alphas: 512 zero bytes, then a picture that
// ImageMagick reads to the same colours and our importer to the same words, alpha included.
TEST_F(ImageHandlersTest, PicturesKeepColoursAndAlpha) {
    QV_REQUIRE_MAGICK();
    BuiltIns();
    const std::vector<uint32_t> words = {0x00FF0000u, 0x4000FF00u, 0x800000FFu, 0xFFFFFF00u};
    std::unique_ptr<OSIImage> image = ImageOf(2, 2, words);
    ASSERT_EQ(ExportImageThroughHandler(Spec("four.PIC"), *image, Exporter("QuickTime Picture")),
              0);
    EXPECT_EQ(PixelsOf(*image), words); // the export leaves the pixels as they were
    const std::vector<uint8_t> bytes = dir_.Read("four.PIC");
    ASSERT_GT(bytes.size(), 512u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 512),
              std::vector<uint8_t>(512, 0));

    const magick::Pixels theirs = magick::Decode(dir_, "four.PIC");
    ASSERT_EQ(theirs.width, 2);
    ASSERT_EQ(theirs.height, 2);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(theirs.argb[i] & 0xFFFFFF, words[i] & 0xFFFFFF) << i;

    std::unique_ptr<OSIImage> back = ImportImageWithPlugIns(Spec("four.PIC"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelsOf(*back), words);
}

// Pictures ImageMagick writes from a 24-bit and from an 8-bit palette PNG, several widths so
// rows are both raw and packed with byte and word counts: our reading equals ImageMagick's.
// (Not below 8 pixels wide: ImageMagick then writes rows that its own reader takes wrongly,
// packing what the format stores raw.)
TEST_F(ImageHandlersTest, PicturesFromImageMagickReadAsItReadsThem) {
    QV_REQUIRE_MAGICK();
    for (const char* kind : {"PNG24", "PNG8"})
        for (int width : {8, 55, 70, 300}) {
            const std::string png = dir_.SystemFile("in.png"), pct = "in.pct";
            ASSERT_TRUE(magick::Run(
                Join(Words("-seed 3 -size " + std::to_string(width) + "x5 plasma:fractal " +
                           (std::string(kind) == "PNG8" ? "-colors 40" : "")),
                     {kind + std::string(":") + png})));
            ASSERT_TRUE(magick::Run({png, "PICT:" + dir_.SystemFile(pct)}));
            const magick::Pixels theirs = magick::Decode(dir_, pct);
            std::unique_ptr<OSIImage> ours;
            ASSERT_EQ(OSIReadPictureFile(OSIString(dir_.File(pct).c_str()), &ours), 0)
                << kind << " " << width;
            ASSERT_EQ(ours->Width(), theirs.width);
            ASSERT_EQ(ours->Height(), theirs.height);
            std::vector<uint32_t> rgbOurs = PixelsOf(*ours), rgbTheirs = theirs.argb;
            for (uint32_t& v : rgbOurs)
                v |= 0xFF000000u;
            for (uint32_t& v : rgbTheirs)
                v |= 0xFF000000u;
            EXPECT_EQ(magick::CountDiffering(rgbOurs, rgbTheirs), 0) << kind << " " << width;
        }
}

// Damaged pictures: 1 or 257, never the image allocated.
TEST_F(ImageHandlersTest, DamagedPicturesAreRefused) {
    BuiltIns();
    std::unique_ptr<OSIImage> image = ImageOf(3, 2, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(ExportImageThroughHandler(Spec("small.PIC"), *image, Exporter("QuickTime Picture")),
              0);
    const std::vector<uint8_t> good = dir_.Read("small.PIC");
    ASSERT_TRUE(PeakHeap::Available());
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::unique_ptr<OSIImage> read;
        const OSIErr err = OSIReadPicture(good.data(), cut, &read);
        EXPECT_TRUE(err == kOSIErrOpen || err == kOSIErrMemory) << cut << " " << err;
        EXPECT_EQ(read, nullptr);
    }
    // The frame claims 65535 x 65535; the picture is 600 bytes.
    std::vector<uint8_t> huge = good;
    huge.resize(600, 0);
    for (size_t at : {size_t(514), size_t(516)}) { // top and left
        huge[at] = 0x80;
        huge[at + 1] = 0x00;
    }
    for (size_t at : {size_t(518), size_t(520)}) { // bottom and right
        huge[at] = 0x7F;
        huge[at + 1] = 0xFF;
    }
    // A pack count that runs past the row: the first row's literal group claims 128 bytes.
    std::vector<uint8_t> overrun = good;
    // The first packed row follows the transfer mode: find the DirectBitsRect's mode word.
    size_t opcode = 0;
    for (size_t i = 512 + 10; i + 1 < good.size(); i += 2)
        if (good[i] == 0x00 && good[i + 1] == 0x9A) {
            opcode = i;
            break;
        }
    ASSERT_NE(opcode, 0u);
    const size_t firstRow = opcode + 2 + 4 + 2 + 8 + 36 + 8 + 8 + 2;
    overrun[firstRow + 1] = 127; // the first group of the first row: 128 bytes
    for (const auto& bytes : {huge, overrun}) {
        PeakHeap heap;
        std::unique_ptr<OSIImage> read;
        const OSIErr err = OSIReadPicture(bytes.data(), bytes.size(), &read);
        EXPECT_TRUE(err == kOSIErrOpen || err == kOSIErrMemory) << err;
        EXPECT_EQ(read, nullptr);
        EXPECT_LT(heap.PeakBytes(), 1 << 20);
    }
}

TEST_F(ImageHandlersTest, OpaqueOnlyWithoutAnyAlpha) {
    std::unique_ptr<OSIImage> none = ImageOf(2, 1, {0x00123456u, 0x00ABCDEFu});
    SetOpaqueIfNoAlpha(none.get());
    EXPECT_EQ(PixelsOf(*none), (std::vector<uint32_t>{0xFF123456u, 0xFFABCDEFu}));
    std::unique_ptr<OSIImage> some = ImageOf(2, 1, {0x00123456u, 0x01ABCDEFu});
    SetOpaqueIfNoAlpha(some.get());
    EXPECT_EQ(PixelsOf(*some), (std::vector<uint32_t>{0x00123456u, 0x01ABCDEFu}));
}

// A failed export keeps the old file byte for byte and leaves no temporary file: a full disk,
// and a failure at the n-th write, for the picture and both GIF exporters.
TEST_F(ImageHandlersTest, FailedExportsKeepTheOldFile) {
    BuiltIns();
    std::unique_ptr<OSIImage> image = ImageOf(300, 2, std::vector<uint32_t>(600, 0xFF336699u));
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const char* name : {"QuickTime Picture", "Compuserve GIF", "Compuserve GIF Transparent"}) {
        for (int n = 0; n <= 3; ++n) { // the GIF writer writes three times
            dir_.Write("kept.out", old);
            if (n == 0)
                OSIReplaceFile::SetTestStreamPath("/dev/full");
            else
                OSIFile::FailWriteForTesting(n);
            EXPECT_NE(ExportImageThroughHandler(Spec("kept.out"), *image, Exporter(name)), 0)
                << name << " " << n;
            OSIReplaceFile::SetTestStreamPath("");
            OSIFile::FailWriteForTesting(0);
            EXPECT_EQ(dir_.Read("kept.out"), old) << name << " " << n;
            int files = 0;
            for (const auto& e : fs::directory_iterator(dir_.SystemFolder()))
                files += e.path().filename().string().rfind("kept.out", 0) == 0;
            EXPECT_EQ(files, 1) << name << " " << n;
        }
        // And without a failure the file is replaced.
        ASSERT_EQ(ExportImageThroughHandler(Spec("kept.out"), *image, Exporter(name)), 0);
        EXPECT_NE(dir_.Read("kept.out"), old);
    }
}

// The program's IMG plug-ins through the handlers: pashko's file reads back through zendry
// with every pixel word; a copy one byte short fails, and the image zendry had made is deleted
// (the leak check sees it).
TEST_F(ImageHandlersTest, IMGFilesThroughTheProgramsPlugIns) {
    for (const char* name : {"pashko.so", "zendry.so"}) {
        OSIFileSpec library;
        ASSERT_EQ(library.SetPath(ProgramPlugInPath(name)), 0);
        ASSERT_TRUE(PlugInRecord::InitFromLibrary(library)) << name;
    }
    for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext)
        QueryPlugIn(r);
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 40 * 7; ++i)
        pixels.push_back(i % 5 ? 0x80FF0000u | i : 0x00123456u);
    std::unique_ptr<OSIImage> image = ImageOf(40, 7, pixels);
    ASSERT_EQ(ExportImageThroughHandler(Spec("saved.img"), *image, Exporter("Norvane Image")), 0);
    std::unique_ptr<OSIImage> read = ImportImageWithPlugIns(Spec("saved.img"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Width(), 40);
    EXPECT_EQ(PixelsOf(*read), pixels);
    std::vector<uint8_t> bytes = dir_.Read("saved.img");
    bytes.pop_back();
    dir_.Write("short.img", bytes);
    EXPECT_EQ(ImportImageWithPlugIns(Spec("short.img")), nullptr);
}

} // namespace

#include "materials/options/ShaderEditHost.h"
#include "materials/elements/TextureElement.h"
#include "materials/image/Image.h"
#include "materials/image/ImageExportService.h"
#include "materials/image/ImageImportService.h"
#include "platform/host/Host.h"
#include "platform/draw/OSINoise.h"
#include "platform/windows/OSIFileDialog.h"
#include "scene/document/Project.h"

namespace {

// The open dialog answered with one path.
class OneAnswer : public OSIFileDialogUI {
public:
    explicit OneAnswer(std::string path) : path_(std::move(path)) { OSISetFileDialogUI(this); }
    ~OneAnswer() override { OSISetFileDialogUI(nullptr); }
    bool Run(const Request&, std::string* path, int32_t* index) override {
        *path = path_;
        *index = 1;
        return true;
    }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }

private:
    std::string path_;
};

// A picture in a plug-in library's own format, chosen for a texture element: it is read by
// the plug-in, shared as the document's image and shows in the element's swatch.
TEST_F(ImageHandlersTest, ATextureInAPlugInsFormatShowsInItsSwatch) {
    ASSERT_EQ(OSIInitNoise(), kOSINoErr);
    ASSERT_TRUE(HostStartup(HostBackendKind::kHeadless));
    Image::RegisterType();
    RegisterImageFileServices();
    Project* project = Project::Get();
    ASSERT_NE(project, nullptr);
    fs::create_directories(dir_.SystemFile("doc"));
    ASSERT_EQ(project->documentFile.SetPath(dir_.File("doc/scene.cmf")), 0);
    // "QVT", width, height, then the pixels as little-endian words.
    std::vector<uint8_t> qvt = {'Q', 'V', 'T', 2, 2};
    for (int i = 0; i < 4; ++i)
        qvt.insert(qvt.end(), {0x60, 0x40, 0x20, 0xFF});
    dir_.Write("doc/wood.qvt", qvt);
    {
        // Without the plug-in no importer takes the name.
        OneAnswer dialog(dir_.File("doc/wood.qvt"));
        std::unique_ptr<SETexture> none(SETexture::CreateWithFile());
        EXPECT_EQ(none, nullptr);
    }
    OSIFileSpec library;
    ASSERT_EQ(library.SetPath(TestPlugIn("importer")), 0);
    ASSERT_TRUE(PlugInRecord::InitFromLibrary(library));
    QueryPlugIn(PlugInsOfKind(0xFFFFFFFF));
    {
        OneAnswer dialog(dir_.File("doc/wood.qvt"));
        std::unique_ptr<SETexture> texture(SETexture::CreateWithFile());
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->image, nullptr);
        EXPECT_EQ(texture->fileName.Std(), "wood.qvt");
        for (float u : {0.0f, 0.5f, 0.97f})
            EXPECT_EQ(ShaderPreviewPixel(*texture, nullptr, u, 1.0f - u), 0x204060u) << u;
    }
    Object::DeleteScene();
    RegisterImageExportService(nullptr);
    RegisterImageImportService(nullptr);
    HostShutdown();
}

} // namespace

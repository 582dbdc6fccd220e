// Imports, 3D exports and image saves that fail say on the message line which file and why,
// with a beep, and change nothing: no object is added, an old file stays byte for byte, a node
// a link names stays as it was, no temporary file is left; a name too long for the line gives up
// its start so that the sentence shows.
#include <fstream>

#include "scene/document/Undo.h"
#include "tests/io/FailedFileFixture.h"

namespace {
namespace fs = std::filesystem;

// Every 3D exporter, built in or plug-in: the message names the path and why, the old file and
// the node stay, no temporary is left.
TEST_F(FailedFileTest, EveryFailedExportSaysWhereAndWhy) {
    SceneAndImage();
    const std::vector<std::string> exporters = Names(kPlugIn3DExport);
    EXPECT_GE(exporters.size(), 11u) << "the CMF writers and the plug-ins";
    for (const std::string& name : exporters)
        ExpectEveryFailedWriteSaid(kPlugIn3DExport, name, "Exporting",
                                   [&](const std::string& typed) { Export(name, typed); });
}

// Every image exporter, from the image window's Save button: the image stays unsaved.
TEST_F(FailedFileTest, EveryFailedImageSaveSaysWhereAndWhy) {
    SceneAndImage();
    const std::vector<std::string> exporters = Names(kPlugInImageExport);
    EXPECT_GE(exporters.size(), 11u) << "the picture, GIF and plug-in writers";
    for (const std::string& name : exporters) {
        ExpectEveryFailedWriteSaid(kPlugInImageExport, name, "Saving",
                                   [&](const std::string& typed) { SaveImage(name, typed); });
        EXPECT_TRUE(window->IsUnsaved()) << name;
    }
}

// Formats whose counts are 16-bit refuse a bigger mesh, and say so.
TEST_F(FailedFileTest, AMeshTooBigForTheFormatIsRefusedAndSaid) {
    NewDocumentAt("scene.cmf");
    const struct {
        const char* exporter;
        int32_t vertices;
    } rows[] = {{"DXF Polyline", 32768}, {"3DStudio 3DS", 65536}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.exporter);
        std::vector<OSIVector3> many;
        for (int32_t i = 0; i < r.vertices; ++i)
            many.push_back({float(i % 256), float(i / 256), 0});
        box = ExportSceneTest::MakeMesh("Big", many, {{0, 1, 2}});
        const std::string path = dir.File("big") + Extension(kPlugIn3DExport, r.exporter);
        const int beeps = HostBeepCount();
        Export(r.exporter, dir.File("big"));
        ExpectMessageNames("Exporting failed: the objects hold more than the format of ", path,
                           " can store.");
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        EXPECT_FALSE(fs::exists(SystemPath(path)));
        delete box;
    }
    box = nullptr;
}

// A file exported by the program with one coordinate made into a number that is none.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, const std::vector<uint8_t>& find,
                             const std::vector<uint8_t>& put) {
    const auto at = std::search(bytes.begin(), bytes.end(), find.begin(), find.end());
    EXPECT_NE(at, bytes.end());
    if (at != bytes.end()) std::copy(put.begin(), put.end(), at);
    return bytes;
}

// Every input that cannot be imported, by the Import command and (where a 3D importer takes
// the name) handed over with a document open: a beep, the name and why, nothing added, no
// undo step, the inputs as they were.
TEST_F(FailedFileTest, EveryFailedImportNamesTheFileAndWhy) {
    NewDocumentAt("scene.cmf");
    box = ExportSceneTest::MakeMesh("Corner", {{7.25f, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // A FACT file whose first extended real, the 1 of its object's matrix, has the exponent
    // 0x7FFF (an infinity), and a LightWave 1 file whose point at 7.25 became a NaN.
    Export("Norvane FACT", dir.File("corner"));
    Export("Lightwave 1.0 LWO", dir.File("corner"));
    dir.Write("infinite.FAC", Patched(dir.Read("corner.FAC"), {0x3F, 0xFF, 0, 0, 0x80, 0},
                                      {0x7F, 0xFF, 0, 0, 0x80, 0}));
    dir.Write("nan.LWO", Patched(dir.Read("corner.LWO"), {0x40, 0xE8, 0, 0}, {0x7F, 0xC0, 0, 0}));
    const int32_t before = RootCount();
    Import(dir.File("corner.FAC"));
    Import(dir.File("corner.LWO"));
    ASSERT_EQ(RootCount(), before + 2) << "the files as written import";
    for (const char* name :
         {"3ds-random-bytes.3DS", "3ds-truncated.3DS", "3ds-one-bad-face-index.3DS",
          "3ds-nan-vertices.3DS", "obj-nan-inf-vertices.OBJ", "lwo2-wrong-chunk-size.lwo",
          "obj-vertices-no-faces.OBJ", "3ds-vertices-at-float-limit.3DS"})
        fs::copy_file(SourceDir() + "/tests/fixtures/import/" + name, dir.SystemFile(name));
    dir.Write("empty.OBJ", {});
    dir.Write("empty.3DS", {});
    // A PNG cut in half.
    int status = -1;
    RunProgram({MagickConvert(), "-size", "64x64", "gradient:red-blue", dir.SystemFile("whole.png")},
               &status);
    ASSERT_EQ(status, 0) << "ImageMagick is needed";
    std::vector<uint8_t> png = dir.Read("whole.png");
    png.resize(png.size() / 2);
    dir.Write("half.png", png);
    // A filled square written by Ghostscript: PostScript of its own procedures, no outline in
    // the drawing dialect the importer reads.
    RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=eps2write",
                "-sOutputFile=" + dir.SystemFile("square.eps"), "-c",
                "newpath 10 10 moveto 90 10 lineto 90 90 lineto 10 90 lineto closepath fill "
                "showpage"},
               &status);
    ASSERT_EQ(status, 0) << "Ghostscript (gs) is needed";
    RunProgram({"mkfifo", dir.SystemFile("pipe.3DS")}, &status);
    ASSERT_EQ(status, 0);
    fs::create_directory(dir.SystemFile("folder.3DS"));

    const std::string damaged =
        " could not be imported: it is damaged, or of a kind no importer reads.";
    const auto nothing = [](const std::string& name) {
        return "Nothing was imported: " + name +
               " holds no objects or outlines that the importer reads.";
    };
    const struct {
        std::string name;
        std::string says;
        bool handOver; // a 3D importer takes the name
    } rows[] = {
        {"3ds-random-bytes.3DS", "3ds-random-bytes.3DS" + damaged, true},
        {"3ds-truncated.3DS", "3ds-truncated.3DS" + damaged, true},
        {"lwo2-wrong-chunk-size.lwo", "lwo2-wrong-chunk-size.lwo" + damaged, true},
        // Nodes refused: a face past the vertices, positions that are no numbers.
        {"3ds-one-bad-face-index.3DS", "3ds-one-bad-face-index.3DS" + damaged, true},
        {"3ds-nan-vertices.3DS", "3ds-nan-vertices.3DS" + damaged, true},
        {"obj-nan-inf-vertices.OBJ", "obj-nan-inf-vertices.OBJ" + damaged, true},
        {"infinite.FAC", "infinite.FAC" + damaged, true},
        {"nan.LWO", "nan.LWO" + damaged, true},
        // Finite, but a child's placement against its parent at -3.4e38 is not.
        {"3ds-vertices-at-float-limit.3DS", "3ds-vertices-at-float-limit.3DS" + damaged, true},
        {"half.png", "half.png" + damaged, false},
        {"pipe.3DS", "pipe.3DS could not be imported: it is not a regular file.", true},
        {"folder.3DS", "folder.3DS could not be imported: it is not a regular file.", true},
        {"gone.3DS", "gone.3DS could not be imported: there is no such file.", true},
        {"square.eps", nothing("square.eps"), true},
        // Importers that answer success without a single object.
        {"obj-vertices-no-faces.OBJ", nothing("obj-vertices-no-faces.OBJ"), true},
        {"empty.OBJ", nothing("empty.OBJ"), true},
        {"empty.3DS", nothing("empty.3DS"), true},
    };
    const auto files = Folder();
    const int32_t roots = RootCount();
    for (const auto& r : rows) {
        for (const bool handOver : {false, true}) {
            if (handOver && !r.handOver) continue;
            SCOPED_TRACE(r.name + (handOver ? " handed over" : " by the Import command"));
            desk->SetMessage(OSIString());
            const int beeps = HostBeepCount();
            const UndoRing ring = UndoGetRing();
            if (handOver) {
                HandOver(dir.File(r.name));
                Drain();
            } else {
                Import(dir.File(r.name));
            }
            EXPECT_EQ(Message(), r.says);
            EXPECT_EQ(HostBeepCount(), beeps + 1);
            EXPECT_EQ(RootCount(), roots);
            const UndoRing after = UndoGetRing();
            EXPECT_TRUE(after.current == ring.current && after.newest == ring.newest &&
                        after.count == ring.count);
        }
    }
    EXPECT_EQ(Folder(), files);
}

// A name of 0xEE bytes ("î" in the program's code page) as long as the path and the disk allow
// (two bytes each in UTF-8, 255 to a name): whole, the message would run past the desk and hide
// why; the line shows the end of the name after an ellipsis, and the whole sentence.
TEST_F(FailedFileTest, ALongNameGivesUpItsStartSoThatTheSentenceShows) {
    NewDocumentAt("scene.cmf");
    const size_t room = std::min<size_t>((255 - 4) / 2, 255 - dir.Path().size() - 1 - 4);
    const std::string name = std::string(room, '\xEE') + ".3DS";
    dir.Write(name, RandomBytes(100));
    const std::string why =
        " could not be imported: it is damaged, or of a kind no importer reads.";
    EXPECT_FALSE(desk->MessageFits(OSIString((name + why).c_str())));
    Import(dir.File(name));
    const std::string shown = Message();
    ASSERT_GT(shown.size(), why.size() + 10);
    EXPECT_EQ(shown.substr(shown.size() - why.size()), why);
    EXPECT_EQ(shown.substr(0, 1), "\x85");
    const std::string kept = shown.substr(1, shown.size() - 1 - why.size());
    EXPECT_EQ(name.substr(name.size() - kept.size()), kept);
    EXPECT_GE(kept.size(), 20u) << "as much of the name as fits";
    ExpectMessageClear("long_name_read");
    // The same for a path written to.
    box = ExportSceneTest::MakeBox("Box");
    const std::string folder = kUnwritable.substr(0, 6) + std::string(240, '\xEE');
    Export("Wavefront OBJ", folder);
    const std::string written = Message();
    const std::string end = ".OBJ could not be written.";
    ASSERT_GT(written.size(), end.size() + 20);
    EXPECT_EQ(written.substr(0, 19), "Exporting failed: \x85");
    EXPECT_EQ(written.substr(written.size() - end.size()), end);
    ExpectMessageClear("long_name_written");
}

} // namespace

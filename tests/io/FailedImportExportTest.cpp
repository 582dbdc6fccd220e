// Imports, 3D exports and image saves that fail say on the message line which file and why,
// with a beep, and change nothing: no object is added, an old file stays byte for byte, a node
// a link names stays as it was, no temporary file is left. A command that then succeeds clears
// the message, and a name too long for the line gives up its start so that the sentence shows.
#include <csignal>
#include <fstream>
#include <functional>

#include "io/export/ExportCommand.h"
#include "io/images/ImageCommands.h"
#include "io/import/Import3D.h"
#include "platform/types/OSICreate.h"
#include "scene/document/Undo.h"
#include "tests/io/ExportSceneFixture.h"
#include "tests/io/FileErrorsFixture.h"
#include "tests/io/PlugInDialogs.h"

namespace {
namespace fs = std::filesystem;

// Until the end of the scope, writes of this process past `bytes` of a file fail as on a full
// disk: the process's own file-size limit, set from outside through prlimit, with its signal
// ignored so that the write fails instead of ending the process.
class DiskFullAfter {
public:
    explicit DiskFullAfter(uint64_t bytes) : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
        Limit(std::to_string(bytes));
    }
    ~DiskFullAfter() {
        Limit("unlimited");
        std::signal(SIGXFSZ, previous_);
    }

private:
    static void Limit(const std::string& soft) {
        int status = -1;
        RunCommand("prlimit --pid " + fs::read_symlink("/proc/self").string() + " --fsize=" + soft +
                       ":",
                   &status);
        EXPECT_EQ(status, 0) << "prlimit (util-linux) is needed";
    }
    void (*previous_)(int);
};

// A folder that takes no new file, not even from root.
const std::string kUnwritable = "/proc/unwritable";

class FailedFileTest : public FileErrorsTest {
protected:
    static std::vector<std::string> Names(uint32_t kind) {
        std::vector<std::string> out;
        for (PlugInRecord* r = PlugInsOfKind(kind); r; r = r->queryNext)
            out.push_back(r->name.Std());
        return out;
    }
    // The extension the save dialog gives a name for the handler of that display name.
    static std::string Extension(uint32_t kind, const std::string& name) {
        for (PlugInRecord* r = PlugInsOfKind(kind); r; r = r->queryNext)
            if (r->name.Std() == name) {
                OSIString extension;
                r->GetDefaultExtension(&extension);
                return extension.Std();
            }
        ADD_FAILURE() << "no handler " << name;
        return {};
    }
    // The Export command's last step on the box alone: the save dialog answered with the path
    // (without extension) and the exporter.
    void Export(const std::string& exporter, const std::string& typed) {
        ScriptedFileDialogs dialogs;
        dialogs.path = typed;
        dialogs.choice = exporter;
        EXPECT_EQ(CallExporter(ExportSceneTest::ExportOf({box})), 0);
        EXPECT_EQ(dialogs.asked, 1);
    }
    // The image window's Save button, answered the same way.
    void SaveImage(const std::string& exporter, const std::string& typed) {
        ScriptedFileDialogs dialogs;
        dialogs.path = typed;
        dialogs.choice = exporter;
        OSIEvent e;
        e.message = OSIDisplayImage::kSaveButton;
        window->ControlChanged(e);
        EXPECT_EQ(dialogs.asked, 1);
    }
    void Import(const std::string& path) {
        ScriptedFileDialogs dialogs;
        dialogs.path = path;
        EXPECT_EQ(real.ImportFileWithDialog(), 0);
    }
    // A document with a box, and an image window of 64 x 48 not yet saved.
    void SceneAndImage() {
        NewDocumentAt("scene.cmf");
        box = ExportSceneTest::MakeBox("Box");
        std::unique_ptr<OSIImage> image(OSIImage::Create(64, 48));
        ASSERT_NE(image, nullptr);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                image->GetPixels()[y * image->Stride() + x] =
                    0xFF000000u | uint32_t(x * 4 << 8 | y);
        window = OSICreate<DisplayImage>(std::move(image), true);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        delete window;
        FileErrorsTest::TearDown();
    }
    // The message drawn on the screen shows whole: its black text comes no nearer than 4
    // pixels to the columns where the bottom strip, drawn without it, shows the grey of the
    // bar's bottom labels or of the document's name.
    void ExpectMessageClear(const std::string& shot) {
        const OSIString message = desk->GetMessage();
        const auto strip = [&](uint32_t colour) {
            Paint();
            const HostPixels& screen = HostScreen();
            std::vector<bool> columns(size_t(screen.width), false);
            for (int y = screen.height - 20; y < screen.height; ++y)
                for (int x = 0; x < screen.width; ++x)
                    if ((screen.At(x, y) & 0xFFFFFF) == colour) columns[size_t(x)] = true;
            return columns;
        };
        desk->SetMessage(OSIString());
        const std::vector<bool> grey = strip(0x505050);
        desk->SetMessage(message);
        const std::vector<bool> black = strip(0);
        ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/tests/" + shot + ".png"));
        const int left = int(std::find(black.begin(), black.end(), true) - black.begin());
        const int right = int(black.rend() - std::find(black.rbegin(), black.rend(), true)) - 1;
        ASSERT_LT(left, right) << "no message drawn";
        EXPECT_GT(left, 0);
        EXPECT_LT(right, int(black.size()) - 1);
        for (int x = std::max(0, left - 4); x <= std::min(int(grey.size()) - 1, right + 4); ++x)
            EXPECT_FALSE(grey[size_t(x)]) << "the message runs into a label or the name at " << x;
    }
    static int32_t RootCount() {
        int32_t n = 0;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            ++n;
        return n;
    }

    // Every way a write of `kind`'s handler `name` fails, through `write` (a path without
    // extension): a folder that takes no file, a link to each node that is not a regular file,
    // a full disk over an old file. Each beeps once and says "<verb> failed: " and why.
    void ExpectEveryFailedWriteSaid(uint32_t kind, const std::string& name, const std::string& verb,
                                    const std::function<void(const std::string&)>& write) {
        SCOPED_TRACE(name);
        const std::string extension = Extension(kind, name);
        const auto attempt = [&](const std::string& typed, const std::string& says) {
            const int beeps = HostBeepCount();
            write(typed);
            EXPECT_EQ(Message(), verb + " failed: " + typed + extension + says);
            EXPECT_EQ(HostBeepCount(), beeps + 1);
        };
        attempt(kUnwritable, " could not be written.");
        EXPECT_FALSE(fs::exists(kUnwritable + extension));
        for (const std::string& node : nodes) {
            SCOPED_TRACE(node);
            const std::string link = dir.File("linked");
            fs::create_symlink(node, link + extension);
            const std::string before = NodeInfo(node);
            const auto files = Folder();
            attempt(link, " is not a regular file, so it was left as it was.");
            EXPECT_EQ(NodeInfo(node), before);
            EXPECT_EQ(Folder(), files);
            fs::remove(link + extension);
        }
        dir.Write("kept" + extension, std::vector<uint8_t>(300, 'k'));
        const auto files = Folder();
        {
            DiskFullAfter full(64);
            attempt(dir.File("kept"), " could not be written.");
        }
        EXPECT_EQ(Folder(), files) << "the old file kept, no temporary left";
        fs::remove(dir.File("kept" + extension));
    }

    Mesh* box = nullptr;
    DisplayImage* window = nullptr;
    std::vector<std::string> nodes = MakeNodes(dir);
};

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
        EXPECT_EQ(Message(), "Exporting failed: the objects hold more than the format of " + path +
                                 " can store.");
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        EXPECT_FALSE(fs::exists(path));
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
        fs::copy_file(SourceDir() + "/tests/fixtures/import/" + name, dir.File(name));
    dir.Write("empty.OBJ", {});
    dir.Write("empty.3DS", {});
    // A PNG cut in half.
    int status = -1;
    RunCommand(MagickConvert() + " -size 64x64 gradient:red-blue '" + dir.File("whole.png") + "'",
               &status);
    ASSERT_EQ(status, 0) << "ImageMagick is needed";
    std::vector<uint8_t> png = dir.Read("whole.png");
    png.resize(png.size() / 2);
    dir.Write("half.png", png);
    // A filled square written by Ghostscript: PostScript of its own procedures, no outline in
    // the drawing dialect the importer reads.
    RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps2write -sOutputFile='" +
                   dir.File("square.eps") +
                   "' -c 'newpath 10 10 moveto 90 10 lineto 90 90 lineto 10 90 lineto closepath "
                   "fill showpage'",
               &status);
    ASSERT_EQ(status, 0) << "Ghostscript (gs) is needed";
    RunCommand("mkfifo '" + dir.File("pipe.3DS") + "'", &status);
    ASSERT_EQ(status, 0);
    fs::create_directory(dir.File("folder.3DS"));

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

// A failure left on the line by one command is cleared by the next command that succeeds, be
// it an import, an export or an image save; a text set on the line directly stays.
TEST_F(FailedFileTest, ACommandThatSucceedsClearsAnEarlierFailure) {
    SceneAndImage();
    Export("Wavefront OBJ", dir.File("good"));
    ASSERT_EQ(SaveDocumentAndReport(), 0);
    const struct {
        const char* what;
        std::function<void()> succeed;
    } commands[] = {
        {"document open",
         [&] {
             shell.path = dir.File("scene.cmf");
             EXPECT_EQ(OpenDocumentDialogAndReport(), 0);
             shell.path.clear();
             EXPECT_EQ(desk->BarMode(), 1);
         }},
        {"import", [&] { Import(dir.File("good.OBJ")); }},
        {"export", [&] { Export("Norvane FACT", dir.File("good")); }},
        {"image save", [&] { SaveImage("PNG", dir.File("good")); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        ReportError(19248);
        ASSERT_EQ(Message(), "The object has no key frame at the current time.");
        const int32_t roots = RootCount();
        c.succeed();
        EXPECT_EQ(Message(), "");
        desk->SetMessage(OSIString("Rendering time: 1.500 secs"));
        c.succeed();
        EXPECT_EQ(Message(), "Rendering time: 1.500 secs");
        EXPECT_GE(RootCount(), roots);
    }
    EXPECT_TRUE(fs::exists(dir.File("good.FAC")));
    EXPECT_TRUE(fs::exists(dir.File("good.PNG")));
    EXPECT_FALSE(window->IsUnsaved());
}

// A name of 0xEE bytes (no UTF-8; "î" in the program's code page) as long as the path allows:
// whole, the message would run past the desk and hide why; the line shows the end of the name
// after an ellipsis, and the whole sentence.
TEST_F(FailedFileTest, ALongNameGivesUpItsStartSoThatTheSentenceShows) {
    NewDocumentAt("scene.cmf");
    const size_t room = std::min<size_t>(250, 255 - dir.Path().size() - 1 - 4);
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

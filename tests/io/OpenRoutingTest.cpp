// Files handed to the running program go to the first handler kind that takes their name, in
// the fixed order movies, images, documents, 3D scenes; anything else, and anything while a
// render runs, beeps.
#include <fstream>

#include "io/images/ImageCommands.h"
#include "ui/moviewin/OSIDisplayMovie.h"
#include "tests/io/CommandsFixture.h"

namespace {
class RoutingTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        // A 3D importer such as a plug-in registers after the built-ins; it also lists ".MOV"
        // and ".CMF", which the movie and document types take first.
        RegisterPlugIn(new PlugInRecord(kPlugIn3DImport, "Wavefront OBJ", ".OBJ .MOV .CMF"));
    }
    // What opening the path did.
    std::string Open(const std::string& path) {
        log.clear();
        const int beeps = HostBeepCount();
        OSIEvent e;
        e.what = kOSIOpenDocument;
        EXPECT_EQ(e.path.SetPath(path), 0);
        OnOpenDocumentEvent(e);
        std::string all;
        for (const std::string& s : log)
            all += (all.empty() ? "" : ", ") + s;
        if (HostBeepCount() != beeps) all += all.empty() ? "beep" : ", beep";
        return all;
    }
};
} // namespace

TEST_F(RoutingTest, EachKindReachesItsHandler) {
    struct Row {
        std::string path, does;
    };
    const Row rows[] = {
        {"/films/Take 1.MOV", "movie Take 1.MOV"},
        {"/films/intro.swf", "movie intro.swf"},
        {"/pictures/anim.gif", "movie anim.gif"}, // the GIF open type before the importer
        {"/pictures/photo.png", "image photo.png"},
        {"/pictures/scan.TIFF", "image scan.TIFF"},
        {"/pictures/art.pct", "image art.pct"},
        {"/scenes/robot.cmf", "choice robot.cmf"},
        {"/notes/readme.txt", "beep"},
        {"/notes/no-extension", "beep"},
        {"/scenes/cmf", "beep"}, // "CMF" is a type code, not an extension
    };
    for (const Row& r : rows)
        EXPECT_EQ(Open(r.path), r.does) << r.path;
}

TEST_F(RoutingTest, ThreeDScenesGoIntoTheDocumentMadeFirstWhenThereIsNone) {
    // With a document open, straight into it; the importer's status is reported.
    NewDocumentAt("open.cmf");
    EXPECT_EQ(Open("/models/a.obj"), "import a.obj");
    services.importStatus = kOSIErrOpen; // no importer succeeded
    EXPECT_EQ(Open("/models/a.obj"), "import a.obj, beep");
    services.importStatus = kOSINoErr;
    (void)CloseDocument();
    // Without one, the new-document dialog first; a cancelled one reports 257.
    EXPECT_EQ(Open("/models/b.obj"), "save dialog, beep");
    EXPECT_EQ(desk->GetMessage().Std(), "Not enough memory to finish this operation.");
    EXPECT_EQ(Project::Instance(), nullptr);
    shell.path = dir.File("made.cmf");
    EXPECT_EQ(Open("/models/c.OBJ"), "save dialog, import c.OBJ");
    EXPECT_NE(Project::Instance(), nullptr);
}

TEST_F(RoutingTest, WhileARenderRunsEveryFileBeeps) {
    NewDocumentAt("open.cmf");
    desk->SetBarMode(2);
    for (const char* path : {"/a.mov", "/b.png", "/c.cmf", "/d.obj"})
        EXPECT_EQ(Open(path), "beep") << path;
}

// The real image and movie routes: a picture opens in an image window; a damaged picture or
// movie opens none and beeps.
TEST_F(RoutingTest, PicturesOpenInImageWindows) {
    const std::string damaged = dir.File("damaged.png");
    std::ofstream(SystemPath(damaged)) << "not a picture";
    ProgramFileServices real;
    const auto windows = [] {
        int n = 0;
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            n += dynamic_cast<DisplayImage*>(w) != nullptr;
        return n;
    };
    OSIFileSpec file;
    ASSERT_EQ(file.SetPath(SourceDir() + "/resources/PICT/104.png"), 0);
    real.OpenImageWindow(file);
    Drain();
    EXPECT_EQ(windows(), 1);
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/tests/commands_image_window.png"));
    const int beeps = HostBeepCount();
    ASSERT_EQ(file.SetPath(damaged), 0);
    real.OpenImageWindow(file);
    EXPECT_EQ(windows(), 1);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    ASSERT_EQ(file.SetPath(dir.File("damaged.mov")), 0);
    std::ofstream(SystemPath(file.PathStd())) << "not a movie";
    real.OpenMovieWindow(file);
    for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
        EXPECT_EQ(dynamic_cast<OSIDisplayMovie*>(w), nullptr);
    EXPECT_EQ(HostBeepCount(), beeps + 2);
    for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
        if (dynamic_cast<DisplayImage*>(w)) {
            delete w;
            break;
        }
}

// The open-image-or-movie command: its open dialog (answered by keys queued before it opens)
// shows a picture in an image window; cancelled, it opens nothing.
TEST_F(RoutingTest, OpenImageOrMovieCommandShowsTheChosenPicture) {
    ProgramFileServices real;
    HostInputKey(VK_ESCAPE, true);
    HostInputKey(VK_ESCAPE, false);
    EXPECT_EQ(real.OpenImageOrMovieCommand(), kOSIErrOpen);
    HostInputText(SourceDir() + "/resources/PICT/104.png");
    HostInputKey(VK_RETURN, true);
    HostInputKey(VK_RETURN, false);
    EXPECT_EQ(real.OpenImageOrMovieCommand(), 0);
    Drain();
    auto* shown = dynamic_cast<DisplayImage*>(OSIWindow::GetFront(false));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetImage()->GetSize().h, 16);
    delete shown;
}

// The document of the last session reopened at start-up and named again on the command line
// (or by a second start) is opened once: no second question. Another document still asks.
TEST_F(RoutingTest, TheOpenDocumentHandedOverAgainIsNotAskedForTwice) {
    NewDocumentAt("last.cmf");
    (void)CloseDocument();
    ASSERT_EQ(gPreferences.PROJ.SetPath(dir.File("last.cmf")), 0);
    OpenStartupDocument();
    gPreferences.PROJ = OSIFileSpec();
    ASSERT_NE(Project::Instance(), nullptr);
    EXPECT_EQ(Open(dir.File("last.cmf")), "");
    EXPECT_EQ(Project::Instance()->documentFile.PathStd(), dir.File("last.cmf"));
    EXPECT_EQ(Open(dir.File("other.cmf")), "choice other.cmf");
}

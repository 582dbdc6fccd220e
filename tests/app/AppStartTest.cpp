#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/events/OSIPostEvent.h"
#include "tests/app/AppFixture.h"
#include "tests/fixtures/OutsideTools.h"

namespace fs = std::filesystem;

namespace {
// The real application frame, recording what the main loop hands it.
class RecordingFrame : public AppFrame {
public:
    [[nodiscard]] OSIErr StartSubsystems() override {
        return failSubsystems ? kOSIErrMemory : AppFrame::StartSubsystems();
    }
    void Begin() override {
        began = true;
        AppFrame::Begin();
        if (onBegin) onBegin();
    }
    void OnOpenDocument(OSIEvent& e) override {
        opened.push_back(e.path.PathStd());
        if (e.path.PathStd() == "/quit") OSIPostQuit();
    }
    void Shutdown(bool savePreferences) override {
        shutdowns.push_back(savePreferences);
        AppFrame::Shutdown(savePreferences);
    }

    bool failSubsystems = false;
    bool began = false;
    std::function<void()> onBegin;
    std::vector<std::string> opened;
    std::vector<bool> shutdowns;
};

class AppStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        OSISetUserResourceFolder(dir.File("user"));
        options.backend = HostBackendKind::kHeadless;
        options.width = 800;
        options.height = 600;
        options.instanceName = "start-test";
        options.programFolder = BuiltProgramFolder();
    }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

    // A copy of the program folder without one resource.
    void ProgramFolderWithout(const std::string& resource) {
        const std::string copy = dir.File("program");
        fs::copy(BuiltProgramFolder(), SystemPath(copy), fs::copy_options::recursive);
        fs::remove(SystemPath(copy + "/Resources/" + resource));
        options.programFolder = copy;
    }

    TempDir dir;
    RuntimeFolder runtime{dir};
    OSIStartOptions options;
    RecordingFrame frame;
};
} // namespace

TEST_F(AppStartTest, SecondStartsHandOverTheirPathAndRaiseTheFirst) {
    std::thread second;
    frame.onBegin = [&] {
        second = std::thread([this] {
            // Second starts: with a path (quotes are part of it), without one, then a path
            // that tells this test's frame to quit. Each ends at once.
            EXPECT_EQ(OSIStartup("\"/tmp/a b.cmf\"", options), OSIStartResult::kHandedOver);
            EXPECT_EQ(OSIStartup("", options), OSIStartResult::kHandedOver);
            EXPECT_EQ(OSIStartup("/quit", options), OSIStartResult::kHandedOver);
        });
    };
    EXPECT_EQ(OSIWinMain(frame, "/from/the/command/line.cmf", options), 0);
    second.join();
    ASSERT_EQ(frame.opened.size(), 3u);
    EXPECT_EQ(frame.opened[0], "/from/the/command/line.cmf"); // posted by the desk
    EXPECT_EQ(frame.opened[1], "\"/tmp/a b.cmf\"");
    EXPECT_EQ(frame.opened[2], "/quit");
    EXPECT_EQ(HostIsStarted(), false);
    EXPECT_EQ(frame.shutdowns, std::vector<bool>{true});
}

// A relative document names a file of the folder the start was made in: the running instance,
// whose folder differs, is handed the whole path. Whole paths, quoted ones and lines that would
// grow past 255 bytes stay as given.
TEST_F(AppStartTest, RelativeDocumentsAreHandedOverWhole) {
    const fs::path before = fs::current_path();
    const std::string elsewhere = dir.File("elsewhere");
    fs::create_directories(SystemPath(elsewhere));
    fs::current_path(SystemPath(elsewhere));
    const std::string longName(250, 'n');
    const struct {
        std::string argument, line;
    } cases[] = {
        {"scene.cmf", elsewhere + "/scene.cmf"},
        {"../up/scene.cmf", elsewhere + "/../up/scene.cmf"},
        {"/whole/scene.cmf", "/whole/scene.cmf"},
        {"\"/tmp/a b.cmf\"", "\"/tmp/a b.cmf\""},
        {"", ""},
        {longName, longName},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSICommandLineFromArgument(c.argument), c.line) << c.argument;
    // The second start, made here; the first runs in another folder.
    const std::string handed = OSICommandLineFromArgument("scene.cmf");
    fs::current_path(before);

    std::thread second;
    frame.onBegin = [&] {
        second = std::thread([this, handed] {
            EXPECT_EQ(OSIStartup(handed, options), OSIStartResult::kHandedOver);
            EXPECT_EQ(OSIStartup("/quit", options), OSIStartResult::kHandedOver);
        });
    };
    EXPECT_EQ(OSIWinMain(frame, "", options), 0);
    second.join();
    ASSERT_EQ(frame.opened.size(), 2u);
    EXPECT_EQ(frame.opened[0], elsewhere + "/scene.cmf");
}

TEST_F(AppStartTest, QuitRequestOfTheDeskEndsTheLoop) {
    frame.onBegin = [] { OSIPostQuit(); };
    EXPECT_EQ(OSIWinMain(frame, "", options), 0);
    EXPECT_TRUE(frame.began);
    EXPECT_TRUE(frame.opened.empty());
}

// The preferences file replaced by a link to a FIFO: the save at quit leaves the FIFO as it
// was, keeps the link, and says why on the standard error.
TEST_F(AppStartTest, PreferencesThroughALinkToAFifoAreLeftAndTheRefusalSaid) {
    OSIFileSpec prefs;
    ASSERT_EQ(prefs.SetToUserResource(Preferences::kResourceType, Preferences::kResourceNumber), 0);
    const std::string link = prefs.PathStd(), fifo = dir.File("fifo");
    fs::create_directories(fs::path(SystemPath(link)).parent_path());
    int status = -1;
    RunProgram({"mkfifo", SystemPath(fifo)}, &status);
    ASSERT_EQ(status, 0);
    fs::create_symlink(SystemPath(fifo), SystemPath(link));
    frame.onBegin = [] { OSIPostQuit(); };
    testing::internal::CaptureStderr();
    EXPECT_EQ(OSIWinMain(frame, "", options), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(frame.shutdowns, std::vector<bool>{true});
    // The standard error names the file as the system does.
    EXPECT_NE(said.find("the preferences were not saved: " + SystemPath(link) +
                        " is not a regular file, so it was left as it was."),
              std::string::npos)
        << said;
    EXPECT_TRUE(fs::is_symlink(SystemPath(link)));
    EXPECT_TRUE(fs::is_fifo(SystemPath(fifo)));
}

TEST_F(AppStartTest, MissingTitleStripStopsStartUpWithZero) {
    ProgramFolderWithout("PICT/R8201.RES");
    testing::internal::CaptureStderr();
    EXPECT_EQ(OSIWinMain(frame, "", options), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not start: the platform's resources"), std::string::npos) << said;
    EXPECT_NE(said.find(SystemPath(options.programFolder)), std::string::npos) << said;
    EXPECT_FALSE(frame.began);
    EXPECT_TRUE(frame.shutdowns.empty());
    EXPECT_FALSE(HostIsStarted());
}

TEST_F(AppStartTest, ProgramFolderTooDeepForItsResourcesSaysSoAndWhere) {
    options.programFolder = dir.Path() + "/" + std::string(240 - dir.Path().size(), 'd');
    testing::internal::CaptureStderr();
    EXPECT_EQ(OSIWinMain(frame, "", options), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the program folder is too deep"), std::string::npos) << said;
    EXPECT_NE(said.find(SystemPath(options.programFolder)), std::string::npos) << said;
    EXPECT_FALSE(frame.began);
    EXPECT_FALSE(HostIsStarted());
}

TEST_F(AppStartTest, MissingShadowPictureMeansNoDesk) {
    ProgramFolderWithout("PICT/R8007.RES");
    EXPECT_EQ(OSIWinMain(frame, "", options), 0);
    EXPECT_FALSE(frame.began);
    EXPECT_EQ(gAppDesk, nullptr);
}

TEST_F(AppStartTest, MissingErrorStringsStillStartWithAnEmptyList) {
    ProgramFolderWithout("STRN/R1000.RES");
    frame.onBegin = [] {
        ReportError(257); // beeps and clears the line: every entry reads as empty
        EXPECT_TRUE(gAppDesk->GetMessage().IsEmpty());
        OSIPostQuit();
    };
    EXPECT_EQ(OSIWinMain(frame, "", options), 0);
    EXPECT_TRUE(frame.began);
}

TEST_F(AppStartTest, FailedSubsystemStartUpSkipsTheLoopAndKeepsStoredPreferences) {
    frame.failSubsystems = true;
    EXPECT_EQ(OSIWinMain(frame, "", options), 0);
    EXPECT_FALSE(frame.began);
    EXPECT_EQ(frame.shutdowns, std::vector<bool>{false});
}

TEST(AppStart, DelayCountsTicksOfASixtiethOfASecond) {
    const auto t0 = std::chrono::steady_clock::now();
    OSIDelay(6); // 100 ms
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    EXPECT_GE(ms, 100);
    OSIDelay(0);
    OSIDelay(-5);
}

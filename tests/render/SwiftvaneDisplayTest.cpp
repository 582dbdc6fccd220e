// The vector render window on the headless desk, over the default scene's camera: the frames it
// renders and their times by output kind, range and ping-pong; the title's count; a movie of
// backgrounds only when nothing is traced; every file read whole by swfparser and by the player;
// a finished render opening its movie window; closing it part-way (the thread stopped at its
// next safe point, the file without movie data, the desk and the time given back); one render
// of either kind at a time; closing the document part-way ending it as closing the window does;
// and the render settings' OK starting it through the save dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "io/plugins/BuiltInFileTypes.h"
#include "io/swf/SWFWriter.h"
#include "platform/io/PlugInRecord.h"
#include "platform/movie/OSIMovieOpen.h"
#include "platform/windows/OSIFileDialog.h"
#include "render/swiftvane/SwiftvaneDisplay.h"
#include "render/vector/VectorPasses.h"
#include "scene/document/Document.h"
#include "tests/io/swf/SwfTestSupport.h"
#include "tests/render/RenderWindowSupport.h"

namespace {

using rendertest::RenderWindowTest;

class SwiftvaneTest : public RenderWindowTest {
protected:
    void SetUp() override {
        RenderWindowTest::SetUp();
        if (HasFatalFailure()) return;
        project->outputWidth = 32;
        project->outputHeight = 24;
        project->vector508 = 0;
        project->startTime = 0;
        project->endTime = 1;
        project->frameRate = 12;
        project->pingPong = 0;
        path = dir.File("movie.SWF");
        ASSERT_EQ(project->renderOutputFile.SetPath(path), 0);
        ASSERT_EQ(project->renderOutputFile.Create("SWFL"_4cc), 0);
        SwiftvaneDisplay::SetFrameDoneHookForTesting([this](int32_t index, float t) {
            {
                std::lock_guard<std::mutex> g(timesLock);
                times.push_back(t);
            }
            if (index != holdAt) return;
            reached = true;
            while (holdAt == index)
                OSIThreadSleep(0.01); // a safe point: closing the window ends the wait
        });
    }
    void TearDown() override {
        if (SwiftvaneDisplay* w = SwiftvaneDisplay::Running()) delete w;
        SwiftvaneDisplay::SetFrameDoneHookForTesting(nullptr);
        RenderWindowTest::TearDown();
    }
    bool WaitForVectorEnd(double seconds = 120.0) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (SwiftvaneDisplay::Running()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Drain();
        return true;
    }
    // Renders with the Project's settings to the end; the frame times seen.
    std::vector<float> RenderAll(int32_t kind) {
        project->outputKind = kind;
        times.clear();
        SwiftvaneDisplay* w = SwiftvaneDisplay::Create();
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(WaitForVectorEnd());
        std::lock_guard<std::mutex> g(timesLock);
        return times;
    }
    // swfparser's tag names of the output file; its status must be 0.
    std::vector<std::string> Tags() {
        int status = -1;
        const auto lines = SwfParserLines(path, &status);
        EXPECT_EQ(status, 0);
        std::unique_ptr<OSIMovieSource> source;
        EXPECT_EQ(OSIOpenMovie(path, &source), 0);
        return TagNames(lines);
    }
    static int Counted(const std::vector<std::string>& tags, const std::string& name) {
        return int(std::count(tags.begin(), tags.end(), name));
    }
    void CloseMovieWindows() {
        CloseAll<LumicastDisplayMovie>();
        Drain();
    }

    TempDir dir;
    std::string path;
    std::mutex timesLock;
    std::vector<float> times;
};

TEST(SwiftvaneToleranceTest, SmoothnessZeroAndOne) {
    EXPECT_NEAR(TraceTolerance(0.0f), 20.0, 1e-9);
    EXPECT_NEAR(TraceTolerance(1.0f), 1.1, 1e-9);
}

TEST_F(SwiftvaneTest, FramesAndTimesByKindRangeAndPingPong) {
    project->currentTime = 0.25f;
    project->SetTime(0.25f);
    const struct {
        int32_t kind;
        float start, end, rate;
        int32_t pingPong;
        std::vector<float> times;
    } cases[] = {
        // One frame at the current time.
        {2, 0, 1, 12, 0, {0.25f}},
        {3,
         0,
         1,
         12,
         0,
         {0, 1 / 12.f, 2 / 12.f, 3 / 12.f, 4 / 12.f, 5 / 12.f, 6 / 12.f, 7 / 12.f, 8 / 12.f,
          9 / 12.f, 10 / 12.f, 11 / 12.f}},
        {3, 0, 1, 12, 1, {0,        1 / 12.f,  2 / 12.f,  3 / 12.f, 4 / 12.f,  5 / 12.f,
                          6 / 12.f, 7 / 12.f,  8 / 12.f,  9 / 12.f, 10 / 12.f, 11 / 12.f,
                          1,        11 / 12.f, 10 / 12.f, 9 / 12.f, 8 / 12.f,  7 / 12.f,
                          6 / 12.f, 5 / 12.f,  4 / 12.f,  3 / 12.f, 2 / 12.f,  1 / 12.f}},
        // A range shorter than a frame still gives one.
        {3, 0, 0.05f, 12, 0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " pingpong " << c.pingPong);
        project->startTime = c.start;
        project->endTime = c.end;
        project->frameRate = c.rate;
        project->pingPong = c.pingPong;
        const std::vector<float> seen = RenderAll(c.kind);
        ASSERT_EQ(seen.size(), c.times.size());
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i], c.times[i], 1e-5) << i;
        const auto tags = Tags();
        EXPECT_EQ(Counted(tags, "ShowFrame"), int(c.times.size()));
        EXPECT_EQ(Counted(tags, "SetBackgroundColor"), int(c.times.size()));
        // Only a movie removes its frames' shapes; the file ends with the last frame's.
        if (c.kind == 2) {
            EXPECT_EQ(Counted(tags, "RemoveObject"), 0);
        }
        if (c.kind == 3) {
            EXPECT_EQ(Counted(tags, "RemoveObject"), Counted(tags, "PlaceObject2"));
            EXPECT_GT(Counted(tags, "PlaceObject2"), 0);
        }
        EXPECT_EQ(tags.back(), "End");
        // The scene is back at its time, and the movie plays in a window.
        EXPECT_FLOAT_EQ(project->GetTime(), 0.25f);
        EXPECT_EQ(Count<LumicastDisplayMovie>(), 1);
        CloseMovieWindows();
        ExpectComposerDesk();
    }
}

TEST_F(SwiftvaneTest, NoOutlinesAndNoFillsGiveBackgroundsOnly) {
    project->vector500 = 0;
    project->vector504 = 0;
    project->endTime = 0.25f;
    const std::vector<float> seen = RenderAll(3);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(Tags(),
              (std::vector<std::string>{"SetBackgroundColor", "ShowFrame", "SetBackgroundColor",
                                        "ShowFrame", "SetBackgroundColor", "ShowFrame", "End"}));
    CloseMovieWindows();
}

TEST_F(SwiftvaneTest, ALongRangeStopsAt30000AndClosingEndsTheRenderWithoutAMovie) {
    project->endTime = 10000;
    project->frameRate = 600;
    project->outputKind = 3;
    project->currentTime = 0.5f;
    project->SetTime(0.5f);
    HoldAtFrame(0);
    SwiftvaneDisplay* w = SwiftvaneDisplay::Create();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(SwiftvaneDisplay::Running(), w);
    EXPECT_EQ(WorkSpace::GetCurrent(), WorkSpace::Get(WorkSpaceKind::kEmpty));
    EXPECT_EQ(gAppDesk->BarMode(), 2);
    ASSERT_TRUE(WaitUntilReached());
    EXPECT_EQ(w->FrameCount(), 30000);
    EXPECT_EQ(w->GetTitle().Std(), "Rendering 1 of 30000");
    // Meanwhile a second render of either kind: a beep each, nothing opened.
    const int beeps = HostBeepCount();
    EXPECT_EQ(SwiftvaneDisplay::Create(), nullptr);
    EXPECT_EQ(LumicastDisplay::Create(), nullptr);
    EXPECT_EQ(HostBeepCount(), beeps + 2);
    // The close box: the thread ends at its next safe point, within a bounded wait.
    const auto before = std::chrono::steady_clock::now();
    OSIEvent e;
    w->CloseRequest(e);
    ASSERT_TRUE(WaitForVectorEnd(10));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_EQ(std::filesystem::file_size(SystemPath(path)), 0u);
    EXPECT_EQ(Count<LumicastDisplayMovie>(), 0);
    ExpectComposerDesk();
    EXPECT_FLOAT_EQ(project->GetTime(), 0.5f);
}

TEST_F(SwiftvaneTest, ClosingTheDocumentEndsARunningRenderBeforeTheSceneGoes) {
    project->outputKind = 3;
    HoldAtFrame(0);
    ASSERT_NE(SwiftvaneDisplay::Create(), nullptr);
    ASSERT_TRUE(WaitUntilReached());
    // As quitting does: the thread, held after its first frame, would go on to a scene that is
    // gone.
    ASSERT_EQ(CloseDocument(), 0);
    EXPECT_EQ(Project::Instance(), nullptr);
    EXPECT_EQ(SwiftvaneDisplay::Running(), nullptr);
    EXPECT_EQ(Count<SwiftvaneDisplay>(), 0);
    EXPECT_EQ(Count<LumicastDisplayMovie>(), 0);
    // As the close box leaves it, the file without movie data; the desk is the closed
    // document's, the render's end before it.
    EXPECT_EQ(std::filesystem::file_size(SystemPath(path)), 0u);
    EXPECT_EQ(WorkSpace::GetCurrent(), WorkSpace::Get(WorkSpaceKind::kEmpty));
    EXPECT_EQ(gAppDesk->BarMode(), 0);
}

// The render settings' OK for output kind 3: the save dialog over the SWF writers, the file
// made, the render started; a cancelled dialog starts nothing.
class AnsweredDialogs : public OSIFileDialogUI {
public:
    AnsweredDialogs() : previous_(OSIGetFileDialogUI()) { OSISetFileDialogUI(this); }
    ~AnsweredDialogs() override { OSISetFileDialogUI(previous_); }
    bool Run(const Request& r, std::string* path, int32_t* index) override {
        ++runs;
        saving = r.saving;
        if (answer.empty()) return false;
        *path = answer;
        *index = 1;
        return true;
    }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    std::string answer;
    int runs = 0;
    bool saving = false;

private:
    OSIFileDialogUI* previous_;
};

TEST_F(SwiftvaneTest, SettingsOkAsksForTheFileThenRenders) {
    // The built-in file types, the SWF writer among them, as the program registers them.
    if (!PlugInsOfKind(0x200000)) {
        ASSERT_EQ(InitPlugInRegistry(), 0);
    }
    AnsweredDialogs dialogs;
    std::filesystem::remove(SystemPath(path));
    for (bool confirm : {false, true}) {
        dialogs.answer = confirm ? dir.File("asked") : std::string();
        LumicastOptions* options = LumicastOptions::Create(nullptr);
        ASSERT_NE(options, nullptr);
        SetInt(options, LumicastOptions::kOutputKind, 3);
        SetFloat(options, LumicastOptions::kEndTime, 0.25f);
        SetFloat(options, LumicastOptions::kFrameRate, 4);
        Press(options, LumicastOptions::kOK);
        Drain();
        EXPECT_TRUE(dialogs.saving);
        if (!confirm) {
            EXPECT_EQ(SwiftvaneDisplay::Running(), nullptr);
            continue;
        }
        // A one-frame render of 32 x 24 pixels may be over by now.
        ASSERT_TRUE(WaitForVectorEnd());
        path = project->renderOutputFile.PathStd();
        EXPECT_EQ(path, dir.File("asked.SWF"));
        EXPECT_EQ(Counted(Tags(), "ShowFrame"), 1);
        EXPECT_EQ(Count<LumicastDisplayMovie>(), 1);
        CloseMovieWindows();
    }
    EXPECT_EQ(dialogs.runs, 2);
}

} // namespace

// The render window on the headless desk: its geometry, progress bar, frame count, frame times
// and titles; a still that ends in an image window and a movie in a movie window; closing it
// part-way (the thread stopped at its next safe point, the movie holding the frames added so
// far, no result, the desk and the time given back); one render at a time; a height map of an
// empty scene; and the result windows giving the desk back to the Composer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "scene/document/Document.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/render/RenderWindowSupport.h"
#include "ui/imagewin/OSIDisplayImageLoss.h"

namespace {

using rendertest::RenderWindowTest;

TEST(LumicastLayoutTest, ImageAreaBarAndScale) {
    OSIPoint large;
    large.Set(4000, 4000);
    const LumicastLayout small = LumicastLayoutFor(100, 40, large);
    EXPECT_EQ(small.displayShift, 0);
    EXPECT_EQ(small.area.h, 300);
    EXPECT_EQ(small.area.v, 64);
    EXPECT_EQ(small.imageOrigin.h, 100);
    EXPECT_EQ(small.imageOrigin.v, 12);
    EXPECT_EQ(small.content.h, 300);
    EXPECT_EQ(small.content.v, 84);
    EXPECT_EQ(small.barRect.left, 22);
    EXPECT_EQ(small.barRect.top, 66);
    EXPECT_EQ(small.barRect.right, 278);
    EXPECT_EQ(small.barRect.bottom, 82);
    OSIPoint desk;
    desk.Set(1280, 1024);
    const LumicastLayout big = LumicastLayoutFor(4000, 3000, desk);
    EXPECT_EQ(big.available.h, 1216);
    EXPECT_EQ(big.available.v, 944);
    EXPECT_EQ(big.displayShift, 2);
    EXPECT_EQ(big.area.h, 1000);
    EXPECT_EQ(big.area.v, 750);
    EXPECT_EQ(big.imageOrigin.h, 0);
    EXPECT_EQ(big.content.v, 770);
}

TEST(LumicastFramesTest, CountsAndTimes) {
    struct Row {
        float start, end, rate;
        bool pingPong;
        int32_t frames;
    };
    for (const Row& r :
         {Row{0, 0.09f, 10, false, 1}, Row{0, 0.09f, 10, true, 1}, Row{0, 2.5f, 10, true, 50},
          Row{0, 2.5f, 10, false, 25}, Row{0, 100, 600, true, 30000},
          Row{0, 1e30f, 600, false, 30000}, Row{5, 1, 10, false, 1}})
        EXPECT_EQ(LumicastFrameCount(r.start, r.end, r.rate, r.pingPong), r.frames)
            << r.start << " " << r.end << " " << r.rate << " " << r.pingPong;
    EXPECT_FLOAT_EQ(LumicastFrameTime(0, 1, false, 3, 4), 3.0f);
    EXPECT_FLOAT_EQ(LumicastFrameTime(0, 1, true, 3, 4), 3.0f);
    EXPECT_FLOAT_EQ(LumicastFrameTime(25, 50, true, 0, 2.5f), 2.5f);
    EXPECT_NEAR(LumicastFrameTime(49, 50, true, 0, 2.5f), 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(LumicastFrameTime(24, 25, false, 0, 2.5f), 2.4f);
    // 30000 ping-pong frames still run the whole range forward and back.
    EXPECT_FLOAT_EQ(LumicastFrameTime(15000, 30000, true, 0, 100), 100.0f);
    EXPECT_FLOAT_EQ(LumicastFrameTime(7500, 30000, true, 0, 100), 50.0f);
    EXPECT_FLOAT_EQ(LumicastFrameTime(22500, 30000, true, 0, 100), 50.0f);
}

class DisplayTest : public RenderWindowTest {
protected:
    // A movie of `seconds` at `rate` to a file of the temporary folder.
    std::string MovieSettings(const std::string& name, int32_t codec, float seconds, float rate) {
        project->outputKind = 1;
        project->startTime = 0;
        project->endTime = seconds;
        project->frameRate = rate;
        project->movieCodecIndex = codec;
        const std::string path = dir.File(name);
        EXPECT_EQ(project->renderOutputFile.SetPath(path), kOSINoErr);
        return path;
    }
    static int FramesOf(const std::string& path) {
        int status = -1;
        const std::string out =
            RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                        "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", SystemPath(path)},
                       &status);
        EXPECT_EQ(status, 0) << out;
        return std::atoi(out.c_str());
    }
    uint32_t BarPixel(LumicastDisplay* w, int x) {
        w->BeginDraw();
        const HostDC* dc = w->GetDC();
        const uint32_t p =
            dc->pixels->At(dc->originX + w->barRect.left + x, dc->originY + w->barRect.top + 8);
        w->EndDraw();
        return p & 0xFFFFFF;
    }
};

TEST_F(DisplayTest, AStillEndsInAnUnsavedImageWindowThatGivesTheDeskBack) {
    const float time = project->currentTime;
    gAppDesk->SetMessage(OSIString("before"));
    LumicastDisplay* w = LumicastDisplay::Create();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(LumicastDisplay::Running(), w);
    EXPECT_EQ(WorkSpace::GetCurrent(), WorkSpace::Get(WorkSpaceKind::kEmpty));
    EXPECT_EQ(gAppDesk->BarMode(), 2);
    EXPECT_EQ(gAppDesk->SelectedItem(), -1);
    ASSERT_TRUE(WaitForRenderEnd());
    EXPECT_EQ(Count<LumicastDisplay>(), 0);
    auto* image = Front<LumicastDisplayImage>();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetImage(), nullptr);
    EXPECT_EQ(image->GetImage()->Width(), 64);
    EXPECT_EQ(image->GetImage()->Height(), 48);
    EXPECT_TRUE(image->IsUnsaved());
    EXPECT_EQ(image->GetTitle().Std(), "Image");
    EXPECT_EQ(gAppDesk->GetMessage().Std().rfind("Rendering time: ", 0), 0u);
    EXPECT_FLOAT_EQ(project->currentTime, time);
    // The render window gave the desk to its result: still busy.
    EXPECT_EQ(gAppDesk->BarMode(), 2);
    // Closing the unsaved image asks first; the desk stays until the window goes.
    OSIEvent e;
    image->CloseRequest(e);
    EXPECT_NE(image->GetCloseDialog(), nullptr);
    EXPECT_EQ(gAppDesk->BarMode(), 2);
    delete image;
    ExpectComposerDesk();
    EXPECT_EQ(gAppDesk->GetMessage().Std(), "");
    Drain();
}

TEST_F(DisplayTest, TheProgressBarOnlyGrowsAndTitlesCountTheFrames) {
    // 2.5 s at 10 frames a second, forward and back: 50 frames, held at the third.
    MovieSettings("bar.mov", 2, 2.5f, 10);
    project->pingPong = 1;
    HoldAtFrame(1);
    LumicastDisplay* w = LumicastDisplay::Create();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->frameCount, 50);
    ASSERT_TRUE(WaitUntilReached());
    // Drawn by the thread before it stopped: the last pass filled the bar in black.
    EXPECT_EQ(w->barDrawn, 256);
    EXPECT_EQ(BarPixel(w, 0), 0u);
    EXPECT_EQ(BarPixel(w, 255), 0u);
    w->barDrawn = 0;
    w->barColour.Set(255, 0, 0);
    w->ShowProgress(1, 4); // a quarter
    EXPECT_EQ(w->barDrawn, 64);
    EXPECT_EQ(BarPixel(w, 63), 0xFF0000u); // 0x00BBGGRR in the back buffer
    EXPECT_EQ(BarPixel(w, 64), 0u);
    w->ShowProgress(5, 0); // no total: the whole bar
    EXPECT_EQ(w->barDrawn, 256);
    EXPECT_EQ(BarPixel(w, 255), 0xFF0000u);
    w->barColour.Set(0, 0, 255);
    w->ShowProgress(3, 4); // smaller than drawn: nothing painted
    EXPECT_EQ(w->barDrawn, 256);
    EXPECT_EQ(BarPixel(w, 10), 0xFF0000u);
    // On to frame 2 (the third): its title was set before it.
    HoldAtFrame(2);
    ASSERT_TRUE(WaitUntilReached());
    EXPECT_EQ(w->GetTitle().Std(), "Rendering 3 of 50");
    w->outputKind = 0;
    w->UpdateTitle();
    EXPECT_EQ(w->GetTitle().Std(), "Rendering 1 of 1");
    w->outputKind = 1;
}

TEST_F(DisplayTest, ClosingAMovieStopsTheThreadAndKeepsTheFramesSoFar) {
    const std::string path = MovieSettings("cut.mov", 2, 2.0f, 10); // 20 frames, JPEG
    project->currentTime = 0.75f;
    constexpr int32_t kAdded = 3;
    HoldAtFrame(kAdded - 1);
    LumicastDisplay* w = LumicastDisplay::Create();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->frameCount, 20);
    ASSERT_TRUE(WaitUntilReached());
    // The close box's request; the thread is held at a safe point, and never released.
    OSIEvent e;
    w->CloseRequest(e);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForRenderEnd(10));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Count<LumicastDisplayMovie>(), 0);
    EXPECT_EQ(Count<LumicastDisplayImage>(), 0);
    ExpectComposerDesk();
    EXPECT_FLOAT_EQ(project->currentTime, 0.75f);
    EXPECT_FALSE(project->movieSettings->IsOpen());
    EXPECT_EQ(FramesOf(path), kAdded);
}

TEST_F(DisplayTest, ClosingTheDocumentEndsARunningRenderBeforeTheSceneGoes) {
    const std::string path = MovieSettings("closed.mov", 2, 2.0f, 10); // 20 frames, JPEG
    HoldAtFrame(0);
    ASSERT_NE(LumicastDisplay::Create(), nullptr);
    ASSERT_TRUE(WaitUntilReached());
    // As quitting does: the thread, held after its first frame, would go on to a scene that is
    // gone.
    ASSERT_EQ(CloseDocument(), 0);
    EXPECT_EQ(Project::Instance(), nullptr);
    EXPECT_EQ(LumicastDisplay::Running(), nullptr);
    EXPECT_EQ(Count<LumicastDisplay>(), 0);
    EXPECT_EQ(Count<LumicastDisplayMovie>(), 0);
    EXPECT_EQ(FramesOf(path), 1);
}

TEST_F(DisplayTest, ClosingAStillLeavesNothingAndASecondRenderIsRefused) {
    HoldAtFrame(0);
    LumicastDisplay* w = LumicastDisplay::Create();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitUntilReached());
    // Meanwhile a second settings window's OK: a beep, nothing opened, nothing stored.
    const int beeps = HostBeepCount();
    EXPECT_EQ(LumicastDisplay::Create(), nullptr);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    LumicastOptions* options = LumicastOptions::Create(nullptr);
    ASSERT_NE(options, nullptr);
    SetInt(options, LumicastOptions::kWidth, 200);
    const UndoRing ring = UndoGetRing();
    Press(options, LumicastOptions::kOK);
    Drain();
    EXPECT_EQ(HostBeepCount(), beeps + 2);
    EXPECT_EQ(Count<LumicastDisplay>(), 1);
    EXPECT_EQ(project->outputWidth, 64);
    EXPECT_EQ(camtest::StepsSince(ring), 0);
    delete options;
    OSIEvent e;
    w->CloseRequest(e);
    ASSERT_TRUE(WaitForRenderEnd(10));
    EXPECT_EQ(Count<LumicastDisplayImage>(), 0);
    ExpectComposerDesk();
}

TEST_F(DisplayTest, AMovieEndsInAMovieWindow) {
    const std::string path = MovieSettings("done.mov", 2, 1.0f, 5);
    LumicastDisplay* w = LumicastDisplay::Create();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForRenderEnd());
    auto* movie = Front<LumicastDisplayMovie>();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(FramesOf(path), 5);
    EXPECT_EQ(gAppDesk->BarMode(), 2);
    delete movie;
    ExpectComposerDesk();
    EXPECT_EQ(gAppDesk->GetMessage().Std(), "");
}

TEST_F(DisplayTest, AMovieThatCannotBeginEndsWithoutAResult) {
    MovieSettings("no-such-folder/film.mov", 2, 1.0f, 5);
    const int beeps = HostBeepCount();
    ASSERT_NE(LumicastDisplay::Create(), nullptr);
    ASSERT_TRUE(WaitForRenderEnd());
    EXPECT_EQ(Count<LumicastDisplayMovie>(), 0);
    EXPECT_EQ(HostBeepCount(), beeps);
    ExpectComposerDesk();
    // A movie file the players cannot open gives no window and says nothing.
    OSIFileSpec junk;
    ASSERT_EQ(junk.SetPath(dir.File("junk.mov")), kOSINoErr);
    std::ofstream(SystemPath(junk.PathStd())) << "not a movie";
    gAppDesk->SetMessage(OSIString());
    EXPECT_EQ(LumicastDisplayMovie::Create(junk), nullptr);
    EXPECT_EQ(HostBeepCount(), beeps);
    EXPECT_EQ(gAppDesk->GetMessage().Std(), "");
}

TEST_F(DisplayTest, AHeightMapOfAnEmptySceneIsAllZero) {
    // Nothing with a surface stays: the sphere goes.
    std::vector<Object*> solids;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        if (o->faces || o->vertices) solids.push_back(o);
    ASSERT_FALSE(solids.empty());
    for (Object* o : solids) {
        Object::RemoveFromSelection(o);
        o->Unlink();
        delete o;
    }
    Object::BuildFlatList();
    project->outputKind = 4;
    ASSERT_NE(LumicastDisplay::Create(), nullptr);
    ASSERT_TRUE(WaitForRenderEnd());
    auto* image = Front<LumicastDisplayImage>();
    ASSERT_NE(image, nullptr);
    const OSIImage* pixels = image->GetImage();
    ASSERT_EQ(pixels->Width(), 64);
    int nonZero = 0;
    for (int32_t y = 0; y < pixels->Height(); ++y)
        for (int32_t x = 0; x < pixels->Width(); ++x)
            nonZero += pixels->Row(y)[x] != 0;
    EXPECT_EQ(nonZero, 0);
}

TEST_F(DisplayTest, VectorKindsMakeNoWindow) {
    project->outputKind = 2;
    const int beeps = HostBeepCount();
    EXPECT_EQ(LumicastDisplay::Create(), nullptr);
    EXPECT_EQ(HostBeepCount(), beeps + 1); // the out-of-memory report
    EXPECT_EQ(LumicastDisplay::Running(), nullptr);
    ExpectComposerDesk();
}

} // namespace

// The World's properties window: the keyframe rule, the sky preview refined to the exact picture,
// closing without OK leaving the World as it was, and OK as one undo step.
#include <cstring>

#include "app/infowin/InfoControls.h"
#include "app/infowin/WorldInfo.h"
#include "scene/world/World.h"
#include "tests/app/InfoWindowTestSupport.h"

using namespace infotest;

namespace {
class WorldInfoTest : public InfoWindowTest {
protected:
    World* KeyedWorld() {
        World* w = World::Get();
        EXPECT_NE(w, nullptr);
        EXPECT_EQ(w->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
        return w;
    }
    WorldInfo* Open(World* world) {
        world->OpenInfoWindow();
        return dynamic_cast<WorldInfo*>(OSIWindow::GetFront(false));
    }
    // The World's whole state: its record, and its present settings, which only keys hold.
    static std::vector<uint8_t> State(World* w) {
        std::vector<uint8_t> b = SceneBytes();
        const auto* s = reinterpret_cast<const uint8_t*>(&w->settings);
        b.insert(b.end(), s, s + sizeof w->settings);
        const auto* d = reinterpret_cast<const uint8_t*>(&w->backdropDepth);
        b.insert(b.end(), d, d + sizeof w->backdropDepth);
        b.push_back(uint8_t(w->mode));
        return b;
    }
    bool WaitForExactPreview(WorldInfo* w) {
        // The program's window has the focus (not its name field): the workers run.
        HostSetFocus(w->GetHandle());
        return PumpUntil(
            [&] { return !w->PreviewDirty() && w->Progress() >= WorldInfo::kPreviewSamples; });
    }
    static void SetColour(OSIWindow* w, int32_t id, float r, float g, float b) {
        const float rgb[3] = {r, g, b};
        InfoSetColour(w, id, rgb);
        OSINotifyControlChanged(w, w->GetControl(id));
    }
};
} // namespace

TEST_F(WorldInfoTest, NoKeyFrameAtTheCurrentTimeOpensNothing) {
    World* world = KeyedWorld();
    project->SetTime(2.0f);
    const int beeps = HostBeepCount();
    EXPECT_EQ(Open(world), nullptr);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(DeskMessage(), ErrorText(3));
    EXPECT_EQ(ThrownStatus<WorldInfo>(world), kInfoNoKeyFrame);
}

TEST_F(WorldInfoTest, PreviewBecomesTheExactBackground) {
    World* world = KeyedWorld();
    WorldInfo* w = Open(world);
    ASSERT_NE(w, nullptr);
    Change(w, 200, 3.0f); // the sky
    ASSERT_TRUE(WaitForExactPreview(w));
    Shot("info-world.png");
    // A solid colour: every pixel of the finished preview is that colour.
    Change(w, 200, 1.0f);
    SetColour(w, 210, 1.0f, 0.5f, 0.0f);
    ASSERT_TRUE(WaitForExactPreview(w));
    for (int32_t y = 0; y < WorldInfo::kPreviewHeight; y += 7)
        for (int32_t x = 0; x < WorldInfo::kPreviewWidth; x += 5)
            ASSERT_EQ(w->PreviewPixel(x, y), 0xFF8000u) << x << "," << y; // 127.5 rounds up
    // The backdrop mode without a picture is black.
    Change(w, 200, 2.0f);
    ASSERT_TRUE(WaitForExactPreview(w));
    EXPECT_EQ(w->PreviewPixel(64, 48), 0u);
    EXPECT_EQ(w->PreviewPixel(127, 95), 0u);
}

TEST_F(WorldInfoTest, ClosingWithoutOKLeavesTheWorldAsItWas) {
    World* world = KeyedWorld();
    const std::vector<uint8_t> before = State(world);
    WorldInfo* w = Open(world);
    ASSERT_NE(w, nullptr);
    Change(w, 200, 1.0f);
    Change(w, 305, 80.0f);
    EXPECT_FLOAT_EQ(world->settings.cloudCover, 0.8f) << "the World previews the edit";
    OSIPostCloseWindow(w);
    Pump();
    EXPECT_EQ(State(world), before);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(WorldInfoTest, OKIsOneStepAndUndoes) {
    World* world = KeyedWorld();
    world->mode = kWorldSky;
    ASSERT_EQ(world->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    WorldInfo* w = Open(world);
    ASSERT_NE(w, nullptr);
    Change(w, 305, 65.0f);
    Change(w, 232, 2500.0f); // shown as a positive distance
    Change(w, 200, 1.0f);
    Press(w, 0);
    Pump();
    EXPECT_EQ(dynamic_cast<WorldInfo*>(OSIWindow::GetFront(false)), nullptr);
    EXPECT_FLOAT_EQ(world->settings.cloudCover, 0.65f);
    EXPECT_FLOAT_EQ(world->backdropDepth, -2500.0f);
    EXPECT_EQ(world->mode, kWorldSolid);
    EXPECT_EQ(LastStepRecords().size(), 8u);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(world->mode, kWorldSky);
    EXPECT_FLOAT_EQ(world->backdropDepth, -3000.0f);
    EXPECT_FLOAT_EQ(world->settings.cloudCover, 0.5f);
}

// The renderer button: a press in a camera view hands the view's camera to the registered
// render settings maker; without one it beeps once and says so; drags and the release do
// nothing, and the scene and the undo ring stay as they were.
#include <gtest/gtest.h>

#include <vector>

#include "scene/camera/CameraFixed.h"
#include "tests/create/EditToolsSupport.h"
#include "tools/create/CTLumicast.h"
#include "tools/create/RenderSettings.h"

namespace {

// Records the cameras it is asked to open the window for; makes no window.
class OptionsDouble : public LumicastOptionsMaker {
public:
    OSIWindow* Create(Object* camera) override {
        cameras.push_back(camera);
        return nullptr;
    }
    std::vector<Object*> cameras;
};

class RendererButtonTest : public edittest::EditToolsTest {
protected:
    void SetUp() override {
        EditToolsTest::SetUp();
        tool = Find<CTLumicast>("ctLC"_4cc);
        ASSERT_NE(tool, nullptr);
        composer->currentTool = tool;
    }
    void TearDown() override {
        RegisterLumicastOptions(nullptr);
        view->SetObject(camera);
        EditToolsTest::TearDown();
    }
    // A press, two drags and the release in the view.
    void PressDragRelease() {
        Mouse(kOSIMouseDown, 120, 140);
        Mouse(kOSIMouseDragged, 180, 100);
        Mouse(kOSIMouseDragged, 220, 90);
        Mouse(kOSIMouseUp, 220, 90);
    }

    CTLumicast* tool = nullptr;
};

TEST_F(RendererButtonTest, APressHandsTheViewsCameraToTheSettings) {
    OptionsDouble options;
    RegisterLumicastOptions(&options);
    const std::vector<Object*> shown = {CameraFront::Get(), CameraRight::Get(), CameraTop::Get(),
                                        CameraIso::Get(), camera};
    const auto bytes = edittest::SceneBytes();
    const int beeps = HostBeepCount();
    for (Object* c : shown) {
        ASSERT_NE(c, nullptr);
        view->SetObject(c);
        PressDragRelease();
    }
    EXPECT_EQ(options.cameras, shown);
    EXPECT_EQ(HostBeepCount(), beeps);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(edittest::SceneBytes(), bytes);
    // No redraw asked for by any event of the gesture.
    ToolContext c{};
    c.camera = camera;
    EXPECT_EQ(tool->MouseDown(&c), 0);
    EXPECT_EQ(tool->MouseDrag(&c), 0);
    EXPECT_EQ(tool->MouseUp(&c), 0);
    EXPECT_EQ(options.cameras.size(), shown.size() + 1);
}

TEST_F(RendererButtonTest, WithoutARendererAPressBeepsOnceAndSaysSo) {
    view->SetObject(CameraFront::Get());
    const auto bytes = edittest::SceneBytes();
    const int beeps = HostBeepCount();
    PressDragRelease();
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(Message(), "The renderer is not there yet.");
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(edittest::SceneBytes(), bytes);
    // A registered maker taken away again: the same message.
    OptionsDouble options;
    RegisterLumicastOptions(&options);
    RegisterLumicastOptions(nullptr);
    gAppDesk->SetMessage(OSIString());
    PressDragRelease();
    EXPECT_EQ(HostBeepCount(), beeps + 2);
    EXPECT_EQ(Message(), "The renderer is not there yet.");
    EXPECT_TRUE(options.cameras.empty());
}

} // namespace

// The model view's event routing: the modifier-key table of the mouse-down, the tool of a
// gesture fixed to its mouse-up, the record's start and previous points, the key-frame and
// accept filters, the snap filter and the turntable beside the tool, the matrices written
// back, and the progress window.
#include "app/tools/SnapFilter.h"
#include "app/tools/ToolProgressWindow.h"
#include "tests/app/ModelViewSupport.h"

namespace viewtest {
namespace {

// The snap tool's stand-in: a tool and the view's snap filter.
class SnapProbe : public LoggingTool, public SnapFilter {
public:
    SnapProbe(Log& log) : LoggingTool("snSN"_4cc, "snap", log), log_(log) {}
    int32_t SnapMouseDown(ToolContext*) override { return Note("down"); }
    int32_t SnapMouseDrag(ToolContext*) override { return Note("drag"); }
    int32_t SnapMouseStillDown(ToolContext*) override { return Note("still"); }
    int32_t SnapMouseUp(ToolContext*) override { return Note("up"); }
    ListNode* FindNearestSnap(ToolContext*) override { return nullptr; }

private:
    int32_t Note(const char* call) {
        log_.push_back(std::string("filter:") + call);
        return 0;
    }
    Log& log_;
};

class ModelViewRoutingTest : public ModelViewTest {
protected:
    void SetUp() override {
        ModelViewTest::SetUp();
        current = Probe("toBR"_4cc, "tool");
        move = Probe("bmMO"_4cc, "move");
        zoom = Probe("bmZO"_4cc, "zoom");
        rotate = Probe("bmRO"_4cc, "rotate");
        snap = new SnapProbe(log);
        tools->currentTool = current;
        log.clear();
    }
    // The label of the tool whose MouseDown a mouse-down with the modifiers reached, or "none".
    std::string ToolOfDown(int16_t modifiers) {
        Mouse(kOSIMouseDown, 100, 100, modifiers);
        Mouse(kOSIMouseUp, 100, 100);
        std::string found = "none";
        for (const std::string& l : log) {
            const auto colon = l.find(':');
            if (l.compare(colon, std::string::npos, ":down") == 0 && l.rfind("filter", 0) != 0)
                found = l.substr(0, colon);
        }
        log.clear();
        return found;
    }

    LoggingTool *current = nullptr, *move = nullptr, *zoom = nullptr, *rotate = nullptr;
    SnapProbe* snap = nullptr;
};

TEST_F(ModelViewRoutingTest, ModifierKeysChooseTheToolOfTheGesture) {
    const int16_t alt = kOSIAltKey, ctrl = kOSIControlKey, space = kOSISpaceKey,
                  right = kOSIRightButton, shift = kOSIShiftKey;
    const struct {
        int16_t modifiers;
        const char* tool;
    } table[] = {
        {0, "tool"},
        {shift, "tool"},
        {alt, "snap"},
        {int16_t(alt | ctrl), "snap"}, // alt is tested first
        {int16_t(alt | right), "snap"},
        {int16_t(alt | space | ctrl), "snap"},
        {right, "none"}, // the view's pop-up menu, no tool
        {int16_t(right | ctrl), "none"},
        {int16_t(right | space), "none"},
        {ctrl, "rotate"},
        {int16_t(ctrl | space), "zoom"},
        {int16_t(ctrl | shift), "rotate"},
        {space, "move"},
    };
    for (const auto& row : table)
        EXPECT_EQ(ToolOfDown(row.modifiers), row.tool)
            << "modifiers 0x" << std::hex << row.modifiers;
}

TEST_F(ModelViewRoutingTest, TheToolOfAGestureStaysFromMouseDownToMouseUp) {
    Mouse(kOSIMouseDown, 100, 100, kOSISpaceKey);
    // The space bar is let go, then control is held: the move tool keeps the gesture.
    Mouse(kOSIMouseDragged, 110, 104);
    Mouse(kOSIMouseHeld, 110, 104, kOSIControlKey);
    Mouse(kOSIMouseUp, 112, 104, kOSIControlKey);
    // Each event's word redraws the view once (the current tool draws its feedback).
    EXPECT_EQ(Calls(), "filter:down move:down filter:drag move:drag tool:feedback "
                       "filter:drag move:drag tool:feedback filter:still move:still tool:feedback "
                       "filter:up move:up tool:feedback");
    // The mouse-down and its drag see the start point as previous and current; the next drag
    // sees the mouse-down's point as previous.
    current->answer = 0;
    Mouse(kOSIMouseDown, 50, 60);
    EXPECT_EQ(current->seen.previousPoint.x, 50.0f);
    EXPECT_EQ(current->seen.startPoint.y, 60.0f);
    EXPECT_EQ(current->seen.object, sphere);
    EXPECT_EQ(current->seen.window, view);
    EXPECT_EQ(current->seen.hasTimes, 1);
    Mouse(kOSIMouseDragged, 70, 65, kOSIShiftKey);
    EXPECT_EQ(current->seen.previousPoint.x, 50.0f);
    EXPECT_EQ(current->seen.currentPoint.x, 70.0f);
    EXPECT_EQ(current->seen.startPoint.x, 50.0f);
    EXPECT_EQ(current->seen.shiftDown, 1);
    // View-plane points of the 400 x 380 view: (70, 65) is ((140 - 400) x 200 / 380, ...).
    EXPECT_NEAR(current->seen.currentPlanePoint.x, (140.0f - 400.0f) * 200.0f / 380.0f, 1e-3);
    EXPECT_NEAR(current->seen.currentPlanePoint.y, (380.0f - 130.0f) * 200.0f / 380.0f, 1e-3);
    Mouse(kOSIMouseUp, 70, 65);
}

TEST_F(ModelViewRoutingTest, FiltersRefuseTheToolAndItsWholeGesture) {
    // A tool that refuses the object: nothing for the whole gesture.
    current->accepts = 0;
    Mouse(kOSIMouseDown, 100, 100);
    Mouse(kOSIMouseDragged, 120, 100);
    Mouse(kOSIMouseUp, 120, 100);
    EXPECT_EQ(Calls(), "");
    current->accepts = 1;
    // A tool that needs a key frame runs only on an object with one at the current time.
    current->needsKey = 1;
    Mouse(kOSIMouseDown, 100, 100);
    EXPECT_EQ(Calls(), "");
    ASSERT_EQ(sphere->SetKeyFrameAt(Project::Instance()->GetTime(), kKeyPartsAll), 0);
    Mouse(kOSIMouseDown, 100, 100);
    Mouse(kOSIMouseUp, 100, 100);
    EXPECT_EQ(Calls(), "filter:down tool:down filter:drag tool:drag tool:feedback filter:up "
                       "tool:up tool:feedback");
    // A tool that does not use snaps runs without the snap filter.
    current->usesSnaps = 0;
    Mouse(kOSIMouseDown, 100, 100);
    EXPECT_EQ(Calls(), "tool:down tool:drag tool:feedback");
    Mouse(kOSIMouseUp, 100, 100);
    // Without an edited object no tool runs.
    tools->SetEditedObject(nullptr);
    log.clear();
    Mouse(kOSIMouseDown, 100, 100);
    EXPECT_EQ(Calls(), "");
}

// The navigation tools change the view through the record; the view writes the matrices back.
TEST_F(ModelViewRoutingTest, ADragWithControlTurnsTheViewThroughTheRotateTool) {
    delete rotate; // the real rotate tool again
    rotate = nullptr;
    Mouse(kOSIMouseDown, 100, 100, kOSIControlKey);
    EXPECT_EQ(view->GetViewDirection(), 0);
    Mouse(kOSIMouseDragged, 140, 100);
    EXPECT_EQ(view->GetViewDirection(), -1);
    OSIMatrix want;
    want.SetRotation(0.4f, 0, 1, 0); // 0.01 radians per pixel about y
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(record->viewRotation[i], want[i], 1e-5f);
    Mouse(kOSIMouseUp, 140, 100);
    EXPECT_EQ(view->GetTitle().Std(), "Sphere ( Custom )");
}

TEST_F(ModelViewRoutingTest, TheTurntableRunsFirstAndPinsThePointerInModeThree) {
    record->SetTurntableModeField(kTurntableDrag);
    Mouse(kOSIMouseDown, 100, 100);
    Mouse(kOSIMouseDragged, 110, 100);
    // The stroke tool saw the pointer held at the mouse-down while the view turned.
    EXPECT_EQ(current->seen.currentPoint.x, 100.0f);
    EXPECT_EQ(current->seen.previousPoint.x, 100.0f);
    OSIMatrix want;
    want.SetRotation(0.1f, 0, -1, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(record->viewRotation[i], want[i], 1e-5f);
    Mouse(kOSIMouseUp, 110, 100);
}

TEST_F(ModelViewRoutingTest, TheProgressBarShowsTheStatusTextDuringTheDrag) {
    Mouse(kOSIMouseDown, 100, 100);
    EXPECT_EQ(ToolProgressWindow::Current(), nullptr); // an empty text shows nothing
    current->status = "1.500";
    Mouse(kOSIMouseDragged, 104, 100);
    ASSERT_NE(ToolProgressWindow::Current(), nullptr);
    EXPECT_EQ(ToolProgressWindow::ShownText().Std(), "1.500");
    Mouse(kOSIMouseUp, 104, 100);
    EXPECT_EQ(ToolProgressWindow::Current(), nullptr);
}

} // namespace
} // namespace viewtest

// The camera view's event routing and result words: the tool of a gesture fixed at its
// mouse-down (shift the select tool, the right button the object menu and no tool), the hover
// record, the redraws a tool word asks for, the title, and a camera deleted under the view.
#include "app/prefs/Preferences.h"
#include "tests/app/camview/CameraViewSupport.h"

namespace camtest {
namespace {

class CameraViewEventsTest : public CameraViewTest {
protected:
    void SetUp() override {
        CameraViewTest::SetUp();
        current = new ProbeTool("toBR"_4cc, "tool", log);
        select = new ProbeTool("ctSE"_4cc, "select", log);
        composer->currentTool = current;
        log.clear();
    }
    void TearDown() override {
        gPreferences.IDCC = idcc;
        gPreferences.UOCW = uocw;
        CameraViewTest::TearDown();
    }
    // Another camera view of the Composer, looking through the iso camera.
    CameraWindow* SecondView() {
        CameraWindowParams* r = CameraWindowParams::Create();
        if (!r) return nullptr;
        r->rect.Set(620, 100, 900, 400);
        r->camera = CameraIso::Get();
        composer->OpenWindow(r);
        Drain();
        return dynamic_cast<CameraWindow*>(r->window);
    }

    ProbeTool *current = nullptr, *select = nullptr;
    int32_t idcc = gPreferences.IDCC, uocw = gPreferences.UOCW;
};

TEST_F(CameraViewEventsTest, AGestureGoesToTheToolChosenAtItsMouseDown) {
    Mouse(kOSIMouseDown, 100, 100);
    EXPECT_EQ(current->seen.startPoint.x, 100.0f);
    EXPECT_EQ(current->seen.previousPoint.y, 100.0f);
    composer->currentTool = nullptr; // changing the tool meanwhile changes nothing
    Mouse(kOSIMouseDragged, 110, 104);
    EXPECT_EQ(current->seen.previousPoint.x, 100.0f);
    EXPECT_EQ(current->seen.currentPoint.x, 110.0f);
    EXPECT_EQ(current->seen.startPoint.x, 100.0f);
    Mouse(kOSIMouseHeld, 110, 104);
    EXPECT_EQ(current->seen.previousPoint.x, 110.0f);
    Mouse(kOSIMouseUp, 112, 104);
    EXPECT_EQ(Calls(), "tool:down tool:drag tool:drag tool:still tool:up");

    // Shift at the mouse-down: the select tool takes the whole gesture, shift let go or not.
    composer->currentTool = current;
    Mouse(kOSIMouseDown, 50, 60, kOSIShiftKey);
    EXPECT_EQ(select->seen.shiftDown, 1);
    Mouse(kOSIMouseDragged, 70, 65);
    EXPECT_EQ(select->seen.shiftDown, 0);
    Mouse(kOSIMouseUp, 70, 65);
    EXPECT_EQ(Calls(), "select:down select:drag select:drag select:up");

    // No current tool and no shift: nothing for the whole gesture.
    composer->currentTool = nullptr;
    Mouse(kOSIMouseDown, 50, 60);
    Mouse(kOSIMouseUp, 50, 60);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(menu.opened, 0);
}

TEST_F(CameraViewEventsTest, ARightClickOpensTheObjectMenuAndNoTool) {
    Object* sphere = FirstOfType("MESH"_4cc);
    ASSERT_NE(sphere, nullptr);
    // The view's centre looks at the origin, where the default sphere sits.
    Mouse(kOSIMouseDown, 200, 190, kOSIRightButton);
    Mouse(kOSIMouseDragged, 210, 190);
    Mouse(kOSIMouseUp, 210, 190);
    EXPECT_EQ(Calls(), "");
    ASSERT_EQ(menu.opened, 1);
    EXPECT_EQ(menu.window, view);
    EXPECT_EQ(menu.object, sphere);
    OSIPoint click;
    click.Set(200 + view->ViewArea().left, 190 + view->ViewArea().top);
    view->LocalToGlobal(click);
    EXPECT_EQ(menu.at.h, click.h + 2);
    EXPECT_EQ(menu.at.v, click.v - 96);

    // An object not shown in views is not picked: nothing under the click.
    sphere->flags &= ~kObjectInCameraViews;
    Mouse(kOSIMouseDown, 200, 190, kOSIRightButton);
    Mouse(kOSIMouseUp, 200, 190);
    ASSERT_EQ(menu.opened, 2);
    EXPECT_EQ(menu.object, nullptr);
    EXPECT_EQ(menu.at.v, click.v - 56);
    // Without the menu's services the click still reaches no tool.
    SetCameraViewServices(nullptr);
    Mouse(kOSIMouseDown, 200, 190, kOSIRightButton);
    Mouse(kOSIMouseUp, 200, 190);
    EXPECT_EQ(Calls(), "");
}

TEST_F(CameraViewEventsTest, HoverMovesRunTheCurrentToolsIdleWithAFreshRecord) {
    Mouse(kOSIMouseMoved, 30, 40);
    EXPECT_EQ(Calls(), "tool:idle");
    EXPECT_EQ(current->seen.camera, camera);
    EXPECT_EQ(current->seen.startPoint.x, 30.0f);
    EXPECT_EQ(current->seen.previousPoint.y, 40.0f);
    EXPECT_EQ(current->seen.currentPoint.y, 40.0f);
    composer->currentTool = nullptr;
    Mouse(kOSIMouseMoved, 31, 40);
    EXPECT_EQ(Calls(), "");
}

TEST_F(CameraViewEventsTest, ToolWordsRedrawThisViewAndByBits30And31TheOthers) {
    CameraWindow* other = SecondView();
    ASSERT_NE(other, nullptr);
    auto* probe = new ProbeObject("probe", log);
    log.clear();
    // Each row: IDCC, UOCW, the tool's word, the draw flags seen in this view, in the other.
    const struct {
        int32_t idcc, uocw, word;
        const char *here, *there;
    } table[] = {
        {0, 0, 0, "", ""},
        {0, 0, 2, "30001", ""}, // a quick redraw alone becomes full with IDCC off
        {1, 0, 2, "30002", ""},
        {0, 0, 3, "30003", ""},
        {0, 0, int32_t(0x80000002u), "80030002", "80030002"},
        {0, 1, int32_t(0x80000001u), "80030001", "80030001"},
        {0, 0, 0x40000001, "40030001", "40030001"},
        {0, 1, 0x40000001, "40030001", ""},
    };
    for (const auto& row : table) {
        gPreferences.IDCC = row.idcc;
        gPreferences.UOCW = row.uocw;
        current->answer = row.word;
        std::string here, there;
        Mouse(kOSIMouseDown, 10, 10);
        log.clear();
        probe->lastContext = nullptr;
        Mouse(kOSIMouseUp, 10, 10);
        for (const std::string& l : log) {
            if (l.rfind("probe:", 0) != 0) continue;
            (here.empty() ? here : there) = l.substr(6);
        }
        EXPECT_EQ(here, row.here) << std::hex << row.word << " IDCC " << row.idcc;
        EXPECT_EQ(there, row.there) << std::hex << row.word << " UOCW " << row.uocw;
    }
}

TEST_F(CameraViewEventsTest, TheTitleNamesTheCameraAndItsProjection) {
    EXPECT_EQ(view->GetTitle().Std(), "Camera   ( Perspective )");
    EXPECT_EQ(cameraRecord->viewIndex, 5);
    const struct {
        Object* camera;
        int32_t index;
        const char* title;
    } table[] = {{CameraFront::Get(), 1, "Front   ( Orthographic )"},
                 {CameraTop::Get(), 2, "Top   ( Orthographic )"},
                 {CameraRight::Get(), 3, "Right   ( Orthographic )"},
                 {CameraIso::Get(), 4, "Isometric   ( Orthographic )"}};
    for (const auto& row : table) {
        view->SetObject(row.camera);
        EXPECT_EQ(view->GetTitle().Std(), row.title);
        EXPECT_EQ(cameraRecord->viewIndex, row.index);
        EXPECT_EQ(cameraRecord->camera, row.camera);
    }
    // A name with a parameter marker stays as it is.
    camera->name = "Cam ^1";
    camera->perspective = 0;
    view->SetObject(camera);
    EXPECT_EQ(view->GetTitle().Std(), "Cam ^1   ( Orthographic )");
    // No camera: an empty title, and the view index kept.
    view->SetObject(nullptr);
    EXPECT_EQ(view->GetTitle().Std(), "");
    EXPECT_EQ(cameraRecord->viewIndex, 5);
}

TEST_F(CameraViewEventsTest, ADeletedCameraIsDroppedAtTheNextEvent) {
    delete camera;
    EXPECT_EQ(cameraRecord->camera, camera) << "not noticed at the deletion";
    Mouse(kOSIMouseDown, 100, 100);
    Mouse(kOSIMouseUp, 100, 100);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(cameraRecord->camera, nullptr);
    EXPECT_EQ(view->GetTitle().Std(), "");
    EXPECT_EQ(view->GetDisplayMode(), -1);
    // The view shows its background only.
    FrameRecorder rec(400, 380);
    view->Draw(&rec, 1);
    EXPECT_EQ(rec.frames, 1);
    EXPECT_EQ(rec.endFrames, 1);
    EXPECT_TRUE(rec.prims.empty());
    Mouse(kOSIMouseMoved, 100, 100);
    EXPECT_EQ(Calls(), "");
}

} // namespace
} // namespace camtest

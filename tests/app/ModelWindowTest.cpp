// The model view: creation by the view-menus preference with its spin thread, the title, the
// presets and their menus, zoom to fit, the refresh by result words and the hover updates.
#include "app/prefs/Preferences.h"
#include "app/views/ModelViewState.h"
#include "app/views/PottersWheelDialogs.h"
#include "app/views/TurntableSpin.h"
#include "geometry/volume/Wax.h"
#include "platform/events/OSIThread.h"
#include "tests/app/ModelViewSupport.h"
#include "tests/geometry/VolumeTestSupport.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlMenu.h"

namespace viewtest {
namespace {

TEST_F(ModelViewTest, OpensForTheToolsWorkSpaceWithItsTitle) {
    EXPECT_EQ(view->GetTitle().Std(), "Sphere ( Front )");
    EXPECT_EQ(view->GetParams(), record);
    // Template 3000 has the menus; its view starts below them.
    EXPECT_NE(view->GetControl(0), nullptr);
    EXPECT_EQ(view->ViewArea().top, 20);
    // The spin thread exists and waits suspended while the turntable is off.
    ASSERT_NE(view->Spin(), nullptr);
    EXPECT_EQ(view->Spin()->Thread()->Depth(), -1);
    // A turn that leaves the standard orientations makes it a custom view.
    record->viewRotation.RotateTrackball(1.0f, 0.0f, 1.0f);
    view->Retitle();
    EXPECT_EQ(view->GetTitle().Std(), "Sphere ( Custom )");
    // Without an edited object: None.
    tools->SetEditedObject(nullptr);
    EXPECT_EQ(view->GetTitle().Std(), "None ( Custom )");
}

TEST_F(ModelViewTest, ThePreferenceChoosesTheTemplateAndTheModeTheThread) {
    gPreferences.WMEN = 0;
    record->SetTurntableModeField(kTurntableAllAxes);
    record->CloseWindow();
    record->OpenWindow();
    auto* plain = dynamic_cast<ModelWindow*>(record->window);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetControl(0), nullptr);
    EXPECT_EQ(plain->ViewArea().top, 0);
    EXPECT_EQ(plain->Spin()->Thread()->Depth(), 0); // spinning at once
    // A thread the system refuses: no window.
    gPreferences.WMEN = 1;
    record->CloseWindow();
    OSIWindow* front = OSIWindow::GetFront(true); // the tool palette or the desk
    OSIThread::FailNextCreateForTesting();
    record->OpenWindow();
    EXPECT_EQ(record->window, nullptr);
    EXPECT_EQ(OSIWindow::GetFront(true), front);
    record->OpenWindow();
    EXPECT_NE(record->window, nullptr);
}

TEST_F(ModelViewTest, PresetsAndTheirMarks) {
    Project::Instance()->documentModified = 0;
    for (int32_t preset = 1; preset <= 7; ++preset) {
        view->SetZoomPreset(preset);
        EXPECT_EQ(view->GetZoomPreset(), preset);
    }
    EXPECT_EQ(Project::Instance()->documentModified, 1);
    view->SetZoomPreset(-1);
    EXPECT_EQ(view->GetZoomPreset(), 7);
    // View directions: 7 resets the pan and keeps the rotation.
    view->SetViewDirection(6);
    EXPECT_EQ(view->GetTitle().Std(), "Sphere ( Iso )");
    record->viewPan.Translate(5, 5, 0);
    view->SetViewDirection(7);
    EXPECT_EQ(view->GetViewDirection(), 6);
    EXPECT_EQ(record->viewPan[3], 0.0f);
    view->SetViewDirection(8);
    EXPECT_EQ(view->GetViewDirection(), 6);
    // Light presets are the inverse orientations.
    view->SetRotationPreset(2);
    EXPECT_EQ(view->GetRotationPreset(), 2);
    record->lightRotation.RotateTrackball(3, 0, 1);
    EXPECT_EQ(view->GetRotationPreset(), -1);

    // The light menu opens with no mark when the light matches no preset; then with the
    // current one marked.
    auto* light = dynamic_cast<OSIControlArrowPopUp*>(view->GetControl(2));
    ASSERT_NE(light, nullptr);
    OSIEvent e;
    e.message = 2;
    view->ControlPressed(e);
    auto marked = [&](int32_t i) {
        OSIString label, suffix;
        int state = 0;
        light->Items().GetChoiceItem(i, &label, &suffix, &state);
        return state == 2; // 1 unmarked, 2 marked
    };
    ASSERT_EQ(light->Items().Count(), 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_FALSE(marked(i)) << i;
    view->SetRotationPreset(4);
    view->ControlPressed(e);
    EXPECT_TRUE(marked(4));
    EXPECT_FALSE(marked(3));
    // A choice made in the view-direction menu goes to its setter.
    auto* direction = view->GetControl(1);
    const int32_t top = 2;
    direction->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &top);
    e.message = 1;
    view->ControlChanged(e);
    EXPECT_EQ(view->GetTitle().Std(), "Sphere ( Top )");
}

TEST_F(ModelViewTest, TurntableModesSuspendAndResumeTheThread) {
    TurntableSpin* spin = view->Spin();
    view->SetTurntableMode(1);
    EXPECT_EQ(spin->Thread()->Depth(), 0);
    view->SetTurntableMode(2);
    EXPECT_EQ(spin->Thread()->Depth(), 0);
    view->SetTurntableMode(3);
    EXPECT_EQ(spin->Thread()->Depth(), -1);
    view->SetTurntableMode(0);
    EXPECT_EQ(spin->Thread()->Depth(), -1);
    EXPECT_EQ(view->GetTurntableMode(), 0);
    // 4 and 5 open the speed dialogs and leave the mode as it was.
    Project::Instance()->documentModified = 0;
    view->SetTurntableMode(4);
    view->SetTurntableMode(5);
    EXPECT_EQ(view->GetTurntableMode(), 0);
    EXPECT_EQ(Project::Instance()->documentModified, 1);
    ASSERT_NE(TurntableDialog::First(), nullptr);
    EXPECT_NE(dynamic_cast<PottersWheelAllAxes*>(TurntableDialog::First()), nullptr);
    EXPECT_NE(dynamic_cast<PottersWheelVertical*>(TurntableDialog::First()->NextDialog()), nullptr);
    view->SetTurntableMode(6);
    EXPECT_EQ(view->GetTurntableMode(), 0);
}

TEST_F(ModelViewTest, ZoomToFitCentresTheSphereAndKeepsTheViewForAnEmptyObject) {
    record->viewRotation.SetStandardView(0);
    sphere->localMatrix.SetIdentity();
    sphere->localMatrix.Translate(30, -10, 5);
    view->SetZoomPreset(0);
    // The stock sphere of size 100 has a radius of 50 (its box is 100 wide), centred at the
    // translation; the view area is 400 x 380: s = min(400/380 x 200 / 50, 200 / 50) x 0.8.
    OSIBox3 box;
    OSIMatrix m = sphere->GetWorldMatrix();
    sphere->GetBounds(&m, &box);
    const float half = (box.max.y - box.min.y) / 2;
    EXPECT_NEAR(record->viewPan[3], -30.0f, 1e-3);
    EXPECT_NEAR(record->viewPan[7], 10.0f, 1e-3);
    EXPECT_NEAR(record->viewZoom[0], 200.0f / half * 0.8f, 1e-3);
    // After the fit the object's centre lies at the view's centre.
    OSIMatrix v;
    view->GetViewMatrix(v);
    const OSIVector3 c = MatrixTransformPoint(v, {0, 0, 0});
    EXPECT_NEAR(c.x, 0.0f, 1e-3);
    EXPECT_NEAR(c.y, 0.0f, 1e-3);

    // An object without vertices keeps the view as it was.
    Mesh* empty = Mesh::Create(0, 0);
    ASSERT_NE(empty, nullptr);
    tools->SetEditedObject(empty);
    const OSIMatrix pan = record->viewPan, zoom = record->viewZoom;
    view->SetZoomPreset(0);
    EXPECT_EQ(record->viewPan[3], pan[3]);
    EXPECT_EQ(record->viewZoom[0], zoom[0]);
    tools->SetEditedObject(nullptr);
    view->ZoomToFit(); // no object: nothing
    EXPECT_EQ(record->viewZoom[0], zoom[0]);
}

// Zoom to fit frames the edited object wherever it lies: a mesh, and a wax being edited, away
// from the origin in depth too, show centred and filling 80 % of the view's shorter side
// (152 of 190 pixels from the centre), whatever the zoom scales the depth to.
TEST_F(ModelViewTest, ZoomToFitFramesTheObjectWhateverItsDepth) {
    Wax* wax = Wax::Create(21, 21, 21);
    ASSERT_NE(wax, nullptr);
    wax->name = "Wax";
    geomtest::FillBall(wax->grid, 6.0f); // a ball of 6 of the 20 cells' radius
    ASSERT_EQ(wax->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    struct Case {
        const char* what;
        Object* object;
        WorkSpaceKind workspace;
        float size;      // the wax's cube; its ball's radius is 0.3 of it
        OSIVector3 at;
    };
    const Case cases[] = {
        {"the sphere at the origin", sphere, WorkSpaceKind::kTools, 0, {0, 0, 0}},
        {"the sphere in front", sphere, WorkSpaceKind::kTools, 0, {150, 0, 210}},
        {"the sphere far behind", sphere, WorkSpaceKind::kTools, 0, {-40, 20, -900}},
        {"the wax at the origin", wax, WorkSpaceKind::kWax, 100, {0, 0, 0}},
        {"a small wax in front", wax, WorkSpaceKind::kWax, 21.6f, {73, 0, 102}},
        {"a smaller wax further in front", wax, WorkSpaceKind::kWax, 14.6f, {148, 0, 207}},
        {"a small wax far behind", wax, WorkSpaceKind::kWax, 20, {-40, 20, -900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkSpace* ws = WorkSpace::Get(c.workspace);
        WorkSpace::SetCurrent(ws);
        ws->SetEditedObject(c.object);
        Drain();
        auto* v = dynamic_cast<ModelWindow*>(record->window);
        ASSERT_NE(v, nullptr);
        record->viewRotation.SetStandardView(0);
        if (c.object == wax) {
            (void)wax->EndEditing();
            wax->size = {c.size, c.size, c.size};
            ASSERT_EQ(wax->BeginEditing(), 0);
            ASSERT_NE(wax->polygonizer, nullptr);
        }
        OSIMatrix* local = c.object == wax ? &wax->localMatrix : &sphere->localMatrix;
        local->SetIdentity();
        local->Translate(c.at.x, c.at.y, c.at.z);
        v->SetZoomPreset(0);
        Drain();
        const OSIRect area = v->ViewArea();
        OSIPoint centre;
        centre.Set((area.left + area.right) / 2, (area.top + area.bottom) / 2);
        v->LocalToGlobal(centre);
        auto at = [&](int dx, int dy) { return HostScreen().At(centre.h + dx, centre.v + dy) & 0xFFFFFF; };
        const uint32_t background = 0xB2B2B2;
        EXPECT_NE(at(0, 0), background);
        for (const int d : {-140, 140}) {
            EXPECT_NE(at(d, 0), background) << d;
            EXPECT_NE(at(0, d), background) << d;
        }
        for (const int d : {-165, 165}) {
            EXPECT_EQ(at(d, 0), background) << d;
            EXPECT_EQ(at(0, d), background) << d;
        }
    }
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kTools));
    delete wax;
}

// A window whose draws are counted.
TEST_F(ModelViewTest, RefreshDrawsByTheResultWord) {
    ModelWindowParams* second = ModelWindowParams::Create();
    ASSERT_NE(second, nullptr);
    second->SetLayout(2);
    tools->OpenWindow(second);
    ASSERT_NE(second->window, nullptr);
    LoggingTool* probe = Probe("toBR"_4cc, "t");
    tools->currentTool = probe;
    Drain();
    log.clear();
    // 0: nothing, not even the title.
    view->SetTitle("stale");
    view->Refresh(0);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(view->GetTitle().Std(), "stale");
    // Bit 30 alone: only this window, retitled.
    view->Refresh(kToolRedrawOthersInCameraViews);
    EXPECT_EQ(Calls(), "t:feedback");
    EXPECT_EQ(view->GetTitle().Std(), "Sphere ( Front )");
    // Bits 31 and 0: this window, then the other.
    view->Refresh(kToolRedrawOthers | kToolRedrawFull);
    EXPECT_EQ(Calls(), "t:feedback t:feedback");
    EXPECT_EQ(probe->feedbackObject, sphere);
}

TEST_F(ModelViewTest, SpinTicksAndHoverTurnTheView) {
    view->SetTurntableMode(kTurntableVertical);
    OSIEvent e;
    e.where.Set(100, 100);
    view->BeginDraw();
    view->Notify(e);
    view->EndDraw();
    OSIMatrix want;
    want.SetRotation(-0.1f, 0, 1, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(record->viewRotation[i], want[i], 2e-6f);
    EXPECT_EQ(view->GetTitle().Std(), "Sphere ( Custom )");
    // Mode 3: the idle step does nothing.
    view->SetTurntableMode(kTurntableDrag);
    const float before = record->viewRotation[0];
    view->BeginDraw();
    view->MouseMoved(e);
    view->EndDraw();
    EXPECT_EQ(record->viewRotation[0], before);
}

TEST_F(ModelViewTest, BrushCircleFollowsThePointerAndLeavesWithIt) {
    LoggingTool* probe = Probe("toBR"_4cc, "t");
    probe->circle = 1;
    tools->currentTool = probe;
    view->Select();
    Drain();
    log.clear();
    OSIEvent e;
    e.where.Set(250, 120); // view pixels (250, 100): plane point (50, 90)
    view->BeginDraw();
    view->MouseMoved(e);
    view->EndDraw();
    EXPECT_EQ(view->brushCircleShown, 1);
    EXPECT_NEAR(view->brushCircleMatrix[3], 50.0f * 400.0f / 380.0f - 0.0f, 60.0f);
    EXPECT_EQ(Calls(), "t:feedback"); // drawn at once
    // Moving on redraws the shown circle at every move.
    e.where.Set(260, 120);
    view->BeginDraw();
    view->MouseMoved(e);
    view->EndDraw();
    EXPECT_EQ(Calls(), "t:feedback");
    // Leaving the view hides it, with one redraw.
    e.where.Set(250, 5); // the menu strip
    view->BeginDraw();
    view->MouseLeave(e);
    view->EndDraw();
    EXPECT_EQ(view->brushCircleShown, 0);
    EXPECT_EQ(Calls(), "t:feedback");
    view->BeginDraw();
    view->MouseLeave(e);
    view->EndDraw();
    EXPECT_EQ(Calls(), "");
}

} // namespace
} // namespace viewtest

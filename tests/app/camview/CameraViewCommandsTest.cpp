// The camera view's menus: the camera list (rebuilt at each press), looking through another
// camera and making a new camera view (with its undo step), and selecting by kind, each chosen
// through the window's menu controls.
#include <set>

#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "ui/controls/OSIControlMenu.h"

namespace camtest {
namespace {

std::vector<std::string> Items(const OSIStringList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back(list.GetItem(i).Std());
    return out;
}

class CameraViewCommandsTest : public CameraViewTest {
protected:
    std::vector<std::string> PressedCameraMenu() {
        Press(kCameraListMenu);
        auto* c = dynamic_cast<OSIControlArrowPopUp*>(view->GetControl(kCameraListMenu));
        return c ? Items(c->Items()) : std::vector<std::string>{};
    }
    std::set<std::string> SelectedNames() {
        std::set<std::string> s;
        for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected())
            s.insert(o->name.Std());
        return s;
    }
};

TEST_F(CameraViewCommandsTest, TheCameraListHoldsTheScenesCamerasInFlatListOrder) {
    const std::vector<std::string> want = {
        "0Front   ( Orthographic )#", "0Right   ( Orthographic )#",
        "0Top   ( Orthographic )#",   "0Isometric   ( Orthographic )#",
        "1Camera   ( Perspective )#", "---",
        "0New Camera View#"};
    EXPECT_EQ(PressedCameraMenu(), want);
    // Rebuilt at every press: a second free camera appears, the mark follows the shown one.
    Camera* second = Camera::Create();
    ASSERT_NE(second, nullptr);
    second->name = "Second";
    second->perspective = 0;
    view->SetObject(CameraTop::Get());
    const std::vector<std::string> after = {"0Front   ( Orthographic )#",
                                            "0Right   ( Orthographic )#",
                                            "1Top   ( Orthographic )#",
                                            "0Isometric   ( Orthographic )#",
                                            "0Camera   ( Perspective )#",
                                            "0Second   ( Orthographic )#",
                                            "---",
                                            "0New Camera View#"};
    EXPECT_EQ(PressedCameraMenu(), after);
    // A view without a camera offers no new view.
    view->SetObject(nullptr);
    std::vector<std::string> none(after.begin(), after.end() - 2);
    none[2][0] = '0';
    EXPECT_EQ(PressedCameraMenu(), none);
}

TEST_F(CameraViewCommandsTest, LookingThroughAnotherCameraRetitlesAndMarksTheDocument) {
    Project::Instance()->documentModified = 0;
    view->SetDisplayMode(1);
    EXPECT_EQ(Project::Instance()->documentModified, 0) << "a display mode is no change";
    Choose(kCameraListMenu, 2); // Top
    EXPECT_EQ(cameraRecord->camera, CameraTop::Get());
    EXPECT_EQ(cameraRecord->viewIndex, 2);
    EXPECT_EQ(view->GetTitle().Std(), "Top   ( Orthographic )");
    EXPECT_EQ(Project::Instance()->documentModified, 1);
    Choose(kCameraListMenu, -1); // nothing chosen
    EXPECT_EQ(cameraRecord->camera, CameraTop::Get());
}

TEST_F(CameraViewCommandsTest, TheNewCameraViewItemMakesAKeyedCameraThatUndoTakesAway) {
    camera->eye = {120.0f, 80.0f, -60.0f};
    camera->target = {5.0f, 6.0f, 7.0f};
    camera->bank = 12.0f;
    camera->fieldOfView = 33.0f;
    camera->workPlaneNormal = {1.0f, 0.0f, 0.0f};
    // The shown camera is linked below a moved parent: the new one takes world positions.
    Object* parent = FirstOfType("MESH"_4cc);
    ASSERT_NE(parent, nullptr);
    OSIMatrix move;
    move.SetIdentity();
    move.Translate(0.0f, 100.0f, 0.0f);
    parent->Transform(move, 1);
    camera->Unlink();
    parent->AddChild(camera);
    Project::Instance()->currentTime = 2.0f;
    const UndoRing before = UndoGetRing();

    // The list's item past the cameras and the separator.
    const std::vector<std::string> items = [&] {
        Press(kCameraListMenu);
        auto* c = dynamic_cast<OSIControlArrowPopUp*>(view->GetControl(kCameraListMenu));
        return Items(c->Items());
    }();
    ASSERT_EQ(items.back(), "0New Camera View#");
    Choose(kCameraListMenu, int32_t(items.size()) - 1);
    auto* made = static_cast<Camera*>(cameraRecord->camera);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, camera);
    EXPECT_EQ(made->GetType(), "CAM "_4cc);
    EXPECT_EQ(made->GetParent(), nullptr) << "a root object";
    EXPECT_EQ(made->name.Std(), "Camera");
    EXPECT_EQ(made->flags, 0x30810u);
    EXPECT_EQ(made->orientationLocked, 0);
    EXPECT_EQ(made->perspective, camera->perspective);
    EXPECT_EQ(made->fieldOfView, 33.0f);
    EXPECT_EQ(made->bank, 12.0f);
    EXPECT_FLOAT_EQ(made->eye.y, 180.0f);
    EXPECT_FLOAT_EQ(made->eye.x, 120.0f);
    EXPECT_FLOAT_EQ(made->target.y, 106.0f);
    EXPECT_EQ(made->workPlaneNormal.x, 0.0f);
    EXPECT_EQ(made->workPlaneNormal.y, 1.0f);
    EXPECT_EQ(view->GetDisplayMode(), 3);
    ASSERT_NE(made->FindKeyFrameAt(2.0f), nullptr);
    EXPECT_EQ(StepsSince(before), 1);

    ASSERT_EQ(Undo(), 0);
    EXPECT_FALSE(Object::IsInScene(made));
    // The view goes back to the camera it showed before, titled and checked in the list.
    view->CheckCamera();
    EXPECT_EQ(cameraRecord->camera, camera);
    EXPECT_EQ(cameraRecord->viewIndex, 5);
    EXPECT_EQ(view->GetTitle().Std(), "Camera   ( Perspective )");
    EXPECT_EQ(PressedCameraMenu().at(4), "1Camera   ( Perspective )#");
}

// Undoing a new view whose first camera has left the scene meanwhile leaves the view without
// one; a view that has looked elsewhere since its new view is not turned back by the undo.
TEST_F(CameraViewCommandsTest, UndoingANewViewTurnsBackOnlyToACameraStillThere) {
    const int32_t newView = int32_t(PressedCameraMenu().size()) - 1;
    Camera* first = Camera::Create();
    ASSERT_NE(first, nullptr);
    view->SetObject(first);
    Choose(kCameraListMenu, newView + 1); // one camera more in the list
    ASSERT_NE(cameraRecord->camera, first);
    delete first;
    ASSERT_EQ(Undo(), 0);
    view->CheckCamera();
    EXPECT_EQ(cameraRecord->camera, nullptr);
    EXPECT_EQ(view->GetTitle().Std(), "");

    view->SetObject(camera);
    Choose(kCameraListMenu, newView);
    Object* made = cameraRecord->camera;
    ASSERT_NE(made, camera);
    Choose(kCameraListMenu, 2); // Top
    const std::vector<std::string> items = PressedCameraMenu();
    Choose(kCameraListMenu, int32_t(items.size()) - 3); // the new camera, the last of them
    ASSERT_EQ(cameraRecord->camera, made);
    ASSERT_EQ(Undo(), 0);
    view->CheckCamera();
    EXPECT_EQ(cameraRecord->camera, nullptr);
}

TEST_F(CameraViewCommandsTest, SelectingByKindTakesTheMenusKinds) {
    const struct {
        OSIType type;
        const char* name;
    } objects[] = {{"MESH"_4cc, "mesh"},   {"BSPH"_4cc, "blob"}, {"WAX "_4cc, "wax"},
                   {"LIGR"_4cc, "radial"}, {"LIGS"_4cc, "spot"}, {"TIN "_4cc, "tin"},
                   {"VSMO"_4cc, "smoke"}};
    // Rename the default scene's mesh and light; add one object of each other kind.
    FirstOfType("MESH"_4cc)->name = "mesh";
    FirstOfType("LIGP"_4cc)->name = "parallel";
    for (const auto& o : objects) {
        if (o.type == "MESH"_4cc) continue;
        Object* made = Object::Create(o.type);
        ASSERT_NE(made, nullptr) << o.name;
        made->name = o.name;
    }
    using Names = std::set<std::string>;
    const Names lights = {"parallel", "radial", "spot"};
    Names all = lights;
    all.insert({"mesh", "blob", "wax"});
    const struct {
        int32_t choice;
        Names selected;
    } table[] = {
        {0, all}, {1, {}}, {2, {"mesh"}}, {3, {"blob"}}, {4, {"wax"}}, {5, lights}, {8, {}},
    };
    for (const auto& row : table) {
        FirstOfType("TIN "_4cc)->Select(nullptr); // cleared by every choice
        Choose(kCameraSelectMenu, row.choice);
        EXPECT_EQ(SelectedNames(), row.selected) << "choice " << row.choice;
    }
    Choose(kCameraSelectMenu, 3);
    Choose(kCameraSelectMenu, -1);
    EXPECT_EQ(SelectedNames(), Names{"blob"}) << "no choice, no change";
}

TEST_F(CameraViewCommandsTest, DuplicateAndDeleteActOnTheSelectionAsItIs) {
    Object* mesh = FirstOfType("MESH"_4cc);
    mesh->name = "mesh";
    mesh->Select(nullptr);
    auto count = [](OSIType t) {
        int n = 0;
        Object::BuildFlatList();
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
            n += o->GetType() == t;
        return n;
    };
    Choose(kCameraSelectMenu, 6);
    EXPECT_EQ(count("MESH"_4cc), 2);
    EXPECT_TRUE(mesh->flags & kObjectSelected) << "the selection is not cleared first";
    Choose(kCameraSelectMenu, 7);
    EXPECT_EQ(count("MESH"_4cc), 1);
    EXPECT_FALSE(Object::IsInScene(mesh));
}

} // namespace
} // namespace camtest

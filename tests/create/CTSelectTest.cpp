// The selection tool: the mode a press's first event settles, dragging over selected and
// unselected objects, empty space, the spot light's two handles and the view's own camera.
#include <gtest/gtest.h>

#include <memory>

#include "scene/light/LightKinds.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/convert/ConvertTestSupport.h"
#include "tests/create/CreateTestSupport.h"
#include "platform/types/OSIStringList.h"
#include "tools/create/CTSelect.h"

namespace {

using camtest::CameraViewTest;
using convtest::MakeBox;
using createtest::SelectedCount;

constexpr int32_t kAll = int32_t(0x80000001u);

class CTSelectTest : public CameraViewTest {
protected:
    void SetUp() override {
        CameraViewTest::SetUp();
        while (Object* o = Object::SelectionList())
            o->Deselect(nullptr);
        for (int i = 0; i < 4; ++i) {
            const float x = 100.0f + 10.0f * float(i);
            boxes[i] = MakeBox({x, 0, 0}, {x + 2, 2, 2});
            ASSERT_TRUE(boxes[i]);
        }
        context.camera = camera;
        tool = new CTSelect(); // in the tool list, deleted with the tool set
    }
    // The ray down -z over box i (-1: empty space).
    void Over(int i) {
        const float x = i < 0 ? 500.0f : 101.0f + 10.0f * float(i);
        OverPoint(x, 1.0f);
    }
    void OverPoint(float x, float y) { context.pickRay = createtest::DownZ(x, y); }
    // A press over box i: MouseDown then at once MouseDrag, as the view does; their results.
    int32_t Press(int i) {
        Over(i);
        return tool->MouseDown(&context) | tool->MouseDrag(&context);
    }
    int32_t Drag(int i) {
        Over(i);
        return tool->MouseDrag(&context);
    }
    bool Selected(int i) const { return (boxes[i]->flags & 2) != 0; }

    CTSelect* tool = nullptr;
    ToolContext context;
    Mesh* boxes[4] = {};
};

TEST_F(CTSelectTest, ModeTable) {
    struct Case {
        int32_t mode;     // before the event
        bool selectFirst; // box 0 selected before the event
        int over;         // -1 empty space, 0 box 0
        int32_t newMode;
        bool selectedAfter; // box 0
        int32_t result;
    };
    const Case cases[] = {
        {0, false, -1, 1, false, 0},  {0, true, -1, 1, false, kAll}, {0, true, 0, 3, false, kAll},
        {0, false, 0, 2, true, kAll}, {1, false, 0, 1, false, 0},    {1, true, 0, 1, true, 0},
        {2, false, 0, 2, true, kAll}, {2, true, 0, 2, true, 0},      {2, false, -1, 2, false, 0},
        {3, true, 0, 3, false, kAll}, {3, false, 0, 3, false, 0},    {3, true, -1, 3, true, 0},
    };
    int row = 0;
    for (const Case& k : cases) {
        (void)CT::ClearSelection();
        if (k.selectFirst) boxes[0]->Select(nullptr);
        tool->mode = k.mode;
        Over(k.over);
        EXPECT_EQ(tool->MouseDrag(&context), k.result) << "row " << row;
        EXPECT_EQ(tool->mode, k.newMode) << "row " << row;
        EXPECT_EQ(Selected(0), k.selectedAfter) << "row " << row;
        ++row;
    }
}

TEST_F(CTSelectTest, EmptySpaceClearsOnceThenSelectsNothing) {
    for (int i = 1; i < 4; ++i)
        boxes[i]->Select(nullptr);
    EXPECT_EQ(Press(-1), kAll); // one full redraw for the whole clearing
    EXPECT_EQ(SelectedCount(), 0);
    EXPECT_EQ(Drag(1), 0);
    EXPECT_EQ(Drag(2), 0);
    EXPECT_EQ(tool->MouseUp(&context), 0);
    EXPECT_EQ(SelectedCount(), 0);
    // With nothing selected a press on empty space answers 0.
    EXPECT_EQ(Press(-1), 0);
}

TEST_F(CTSelectTest, DragSelectsOrDeselectsByTheFirstObject) {
    boxes[1]->Select(nullptr);
    boxes[2]->Select(nullptr);
    EXPECT_EQ(Press(0), kAll);
    EXPECT_EQ(Drag(1), 0); // already selected: stays
    EXPECT_EQ(Drag(2), 0);
    EXPECT_EQ(Drag(3), kAll);
    EXPECT_EQ(SelectedCount(), 4);

    (void)CT::ClearSelection();
    boxes[0]->Select(nullptr);
    boxes[2]->Select(nullptr);
    EXPECT_EQ(Press(0), kAll); // deselects from here on
    EXPECT_EQ(Drag(1), 0);     // unselected: left alone
    EXPECT_EQ(Drag(2), kAll);
    EXPECT_EQ(SelectedCount(), 0);
    EXPECT_FALSE(Selected(1));
}

TEST_F(CTSelectTest, SpotLightHandles) {
    LightSpot* spot = LightSpot::Create();
    ASSERT_TRUE(spot);
    spot->position = {300.0f, 0.0f, 0.0f};
    spot->target = {300.0f, 40.0f, 0.0f};
    // The position alone selected.
    OverPoint(300.0f, 0.0f);
    EXPECT_EQ(tool->MouseDown(&context) | tool->MouseDrag(&context), kAll);
    ASSERT_EQ(spot->flags & 3u, 2u);
    // A press on the target selects the target as well.
    OverPoint(300.0f, 40.0f);
    EXPECT_EQ(tool->MouseDown(&context) | tool->MouseDrag(&context), kAll);
    EXPECT_EQ(tool->mode, 2);
    EXPECT_EQ(spot->flags & 3u, 3u);
    // A press on the position deselects the position only.
    OverPoint(300.0f, 0.0f);
    EXPECT_EQ(tool->MouseDown(&context) | tool->MouseDrag(&context), kAll);
    EXPECT_EQ(tool->mode, 3);
    EXPECT_EQ(spot->flags & 3u, 1u);
    // The line between the handles hits both: with only the target selected it selects.
    int32_t bits = 0;
    OverPoint(300.0f, 20.0f);
    ASSERT_EQ(CT::FindObjectAt(camera, context.pickRay, &bits), spot);
    ASSERT_EQ(bits, 3);
    EXPECT_EQ(tool->MouseDown(&context) | tool->MouseDrag(&context), kAll);
    EXPECT_EQ(tool->mode, 2);
    EXPECT_EQ(spot->flags & 3u, 3u);
}

TEST_F(CTSelectTest, NeverSelectsTheViewsOwnCamera) {
    const OSIVector3 e = camera->eye;
    OSIVector3 d{camera->target.x - e.x, camera->target.y - e.y, camera->target.z - e.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // From behind the eye, outside its handle: a ray from within a handle does not pick it.
    context.pickRay.origin = {e.x - d.x / len * 30, e.y - d.y / len * 30, e.z - d.z / len * 30};
    context.pickRay.direction = {d.x / len, d.y / len, d.z / len};
    (void)tool->MouseDown(&context);
    (void)tool->MouseDrag(&context);
    EXPECT_EQ(camera->flags & 3u, 0u);
    context.camera = nullptr; // from another view it would be picked
    (void)tool->MouseDown(&context);
    (void)tool->MouseDrag(&context);
    EXPECT_NE(camera->flags & 3u, 0u);
}

// A new camera view's camera stands at the eye of the camera it was made from. Looking through
// that one again, clicks pick what they are on: the sphere, or nothing, not the new camera.
TEST_F(CTSelectTest, ANewViewsCameraTakesNoClicksFromTheEyeItStandsAt) {
    Object* sphere = FirstOfType("MESH"_4cc);
    ASSERT_NE(sphere, nullptr);
    std::unique_ptr<OSIStringList> list(view->BuildCameraMenu());
    ASSERT_NE(list, nullptr);
    const int32_t shown = 4, newView = list->Count() - 1;
    ASSERT_EQ(list->GetItem(shown).Std(), "1Camera   ( Perspective )#");
    Choose(kCameraListMenu, newView);
    Object* made = cameraRecord->camera;
    ASSERT_NE(made, camera);
    Choose(kCameraListMenu, shown);
    ASSERT_EQ(cameraRecord->camera, camera);

    composer->currentTool = tool;
    const struct {
        const char* where;
        int h, v;
        Object* picked;
    } clicks[] = {
        {"the sphere in the middle", 200, 190, sphere},
        {"empty space in a corner", 390, 370, nullptr},
        {"the sphere again", 205, 185, sphere},
    };
    for (const auto& c : clicks) {
        Mouse(kOSIMouseDown, c.h, c.v);
        Mouse(kOSIMouseUp, c.h, c.v);
        EXPECT_EQ(made->flags & 3u, 0u) << c.where;
        EXPECT_EQ(Object::SelectionList(), c.picked) << c.where;
        (void)CT::ClearSelection();
    }
}

} // namespace

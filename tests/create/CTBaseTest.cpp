// The CT base on the camera view's default scene: the pick rule, toggling the selection, the
// press-only pick, the key-frame check and the selection's centre.
#include <gtest/gtest.h>

#include "tests/app/camview/CameraViewSupport.h"
#include "tests/convert/ConvertTestSupport.h"
#include "tests/create/CreateTestSupport.h"
#include "tools/create/CT.h"

namespace {

using camtest::CameraViewTest;
using convtest::MakeBox;
using createtest::DownZ; // the boxes lie far from the default scene
using createtest::SelectedCount;

class CTBaseTest : public CameraViewTest {
protected:
    void SetUp() override {
        CameraViewTest::SetUp();
        while (Object* o = Object::SelectionList())
            o->Deselect(nullptr);
        probe = new camtest::ProbeObject("probe", log); // logs every redraw of the views
        a = MakeBox({100, 0, 0}, {102, 2, 2});
        b = MakeBox({100, 0, 0}, {102, 2, 2}); // the same faces, later in the flat list
        c = MakeBox({110, 0, 0}, {112, 2, 4});
        ASSERT_TRUE(a && b && c);
        log.clear();
    }
    bool Redrawn() {
        const bool drawn = !log.empty();
        log.clear();
        return drawn;
    }
    Object* probe = nullptr;
    Mesh *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(CTBaseTest, PickRule) {
    struct Case {
        const char* what;
        uint32_t clearA, clearB; // flag bits taken away
        bool excludeA;
        float x;
        int expected; // 0 none, 1 a, 2 b, 3 c
    };
    const Case cases[] = {
        {"tie keeps the earlier in the flat list", 0, 0, false, 101, 1},
        {"an object not shown is never picked", kObjectInCameraViews, 0, false, 101, 2},
        {"neither shown", kObjectInCameraViews, kObjectInCameraViews, false, 101, 0},
        {"the excluded object is skipped", 0, 0, true, 101, 2},
        {"the nearer of two at different heights", 0, 0, false, 111, 3},
        {"a ray that misses", 0, 0, false, 150, 0},
    };
    const uint32_t fa = a->flags, fb = b->flags;
    for (const Case& k : cases) {
        a->flags = fa & ~k.clearA;
        b->flags = fb & ~k.clearB;
        int32_t bits = -1;
        Object* got = CT::FindObjectAt(k.excludeA ? a : nullptr, DownZ(k.x, 1), &bits);
        Object* want[] = {nullptr, a, b, c};
        EXPECT_EQ(got, want[k.expected]) << k.what;
        EXPECT_EQ(bits, k.expected ? 2 : 0) << k.what;
    }
    a->flags = fa;
    b->flags = fb;
}

TEST_F(CTBaseTest, AViewNeverPicksItsOwnCamera) {
    // A ray through the camera's eye, from behind it along its line of sight (from outside its
    // handle: a ray from within a handle does not hit it).
    const OSIVector3 e = camera->eye;
    OSIVector3 d{camera->target.x - e.x, camera->target.y - e.y, camera->target.z - e.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    d = {d.x / len, d.y / len, d.z / len};
    OSIRay r;
    r.origin = {e.x - d.x * 30, e.y - d.y * 30, e.z - d.z * 30};
    r.direction = d;
    int32_t bits = 0;
    ASSERT_EQ(CT::FindObjectAt(nullptr, r, &bits), camera); // it is there to be hit
    EXPECT_NE(CT::FindObjectAt(camera, r, &bits), camera);
}

TEST_F(CTBaseTest, TogglingTheSelection) {
    CT tool;
    // Empty space with nothing selected: no change, no redraw.
    EXPECT_EQ(CT::ToggleSelectAt(camera, DownZ(150, 1)), nullptr);
    EXPECT_FALSE(Redrawn());
    // A hit selects and redraws.
    EXPECT_EQ(CT::ToggleSelectAt(camera, DownZ(101, 1)), a);
    EXPECT_TRUE(Redrawn());
    EXPECT_EQ(CT::ToggleSelectAt(camera, DownZ(111, 1)), c);
    EXPECT_EQ(SelectedCount(), 2);
    log.clear();
    // A hit on a selected object deselects it.
    EXPECT_EQ(CT::ToggleSelectAt(camera, DownZ(101, 1)), nullptr);
    EXPECT_TRUE(Redrawn());
    EXPECT_EQ(Object::SelectionList(), c);
    EXPECT_EQ(SelectedCount(), 1);
    // PickOnPress with a selection picks nothing, even over an unselected object.
    EXPECT_FALSE(tool.PickOnPress(camera, DownZ(101, 1)));
    EXPECT_EQ(tool.pickedObject, nullptr);
    EXPECT_EQ(SelectedCount(), 1);
    // Empty space with a selection clears it and redraws.
    log.clear();
    EXPECT_EQ(CT::ToggleSelectAt(camera, DownZ(150, 1)), nullptr);
    EXPECT_TRUE(Redrawn());
    EXPECT_EQ(Object::SelectionList(), nullptr);
    // With nothing selected the press picks the object for itself; the release gives it back.
    EXPECT_TRUE(tool.PickOnPress(camera, DownZ(101, 1)));
    EXPECT_EQ(tool.pickedObject, a);
    EXPECT_EQ(Object::SelectionList(), a);
    EXPECT_TRUE(tool.ReleasePick());
    EXPECT_EQ(Object::SelectionList(), nullptr);
    EXPECT_FALSE(tool.ReleasePick());
}

TEST_F(CTBaseTest, ReleaseAfterTheObjectLeftTheSceneOnlyForgetsIt) {
    CT tool;
    ASSERT_TRUE(tool.PickOnPress(camera, DownZ(111, 1)));
    c->Deselect(nullptr);
    delete c;
    c = nullptr;
    EXPECT_TRUE(tool.ReleasePick()); // ASan would catch a deselect of the freed object
    EXPECT_EQ(tool.pickedObject, nullptr);
}

TEST_F(CTBaseTest, KeyFramesAndCentre) {
    EXPECT_TRUE(CT::AllSelectedKeyed(1.0f)); // empty selection
    const OSIVector3 none = CT::GetSelectionBounds();
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    c->Select(nullptr);
    const OSIVector3 centre = CT::GetSelectionBounds();
    EXPECT_FLOAT_EQ(centre.x, 111.0f);
    EXPECT_FLOAT_EQ(centre.y, 1.0f);
    EXPECT_FLOAT_EQ(centre.z, 2.0f);
    a->Select(nullptr); // together: x 100 .. 112, z 0 .. 4
    const OSIVector3 both = CT::GetSelectionBounds();
    EXPECT_FLOAT_EQ(both.x, 106.0f);
    EXPECT_FLOAT_EQ(both.z, 2.0f);
    ASSERT_EQ(c->SetKeyFrameAt(1.0f, 0x7FFFFFFF), kOSINoErr);
    EXPECT_FALSE(CT::AllSelectedKeyed(1.0f)); // a has none
    ASSERT_EQ(a->SetKeyFrameAt(1.0f, 0x7FFFFFFF), kOSINoErr);
    EXPECT_TRUE(CT::AllSelectedKeyed(1.0f));
    EXPECT_FALSE(CT::AllSelectedKeyed(1.5f));
}

} // namespace

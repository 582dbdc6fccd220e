// The BioSphere properties window (lattice size in the OK step, also while the object is being
// edited) and the element window (its scales, the direction table, an element that goes).
#include <cmath>

#include "app/infowin/BioSphereInfo.h"
#include "geometry/blob/BioSphere.h"
#include "tests/app/InfoWindowTestSupport.h"

using namespace infotest;

namespace {
// The tests drive real windows: they make a keyed object, open its window, type into controls by
// number, press OK and pump events. Then they compare the object's fields and the undo records
// with what was typed.
class BioSphereInfoTest : public InfoWindowTest {
protected:
    // Gives the object a key at time 0, which the tests that call SetTime(0) blend from. Failures
    // are only expectations here because a function returning a value cannot use ASSERT, so each
    // caller checks for null.
    BioSphere* KeyedBlob() {
        BioSphere* b = BioSphere::Create();
        EXPECT_NE(b, nullptr);
        if (b) {
            EXPECT_EQ(b->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
        }
        return b;
    }
    // Counts the records that match both the direction and the event.
    static int Count(const std::vector<Record>& r, OSIType direction, OSIType event) {
        int n = 0;
        for (const Record& x : r)
            n += x.direction == direction && x.event == event;
        return n;
    }
    static BioSphereElementInfo* ElementWindow() { return Front<BioSphereElementInfo>(); }
};
} // namespace

// The first OK changes nothing and leaves three records each way, six in all. Changing one axis
// adds a lattice change and a workspace note each way, so five records per direction make ten.
TEST_F(BioSphereInfoTest, GridSizeIsOneStepWithTheWorkspaceNote) {
    BioSphere* b = KeyedBlob();
    ASSERT_NE(b, nullptr);
    b->OpenInfoWindow();
    BioSphereInfo* w = Front<BioSphereInfo>();
    ASSERT_NE(w, nullptr);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(w->IntValue(800 + a), kBioSphereDefaultGridSize);
    Shot("info-biosphere.png");
    Press(w, kInfoOK);
    Pump();
    std::vector<Record> r = LastStepRecords();
    EXPECT_EQ(r.size(), 6u); // name, flags and key, both ways; no lattice records
    EXPECT_EQ(Count(r, kUndoDirection, kUndoWorkspaceNote), 0);

    b->OpenInfoWindow();
    // Fetched again because the window is opened anew for the second edit.
    w = Front<BioSphereInfo>();
    ASSERT_NE(w, nullptr);
    Change(w, 801, 16.0f);
    Press(w, kInfoOK);
    Pump();
    EXPECT_EQ(b->gridSize[0], 32);
    EXPECT_EQ(b->gridSize[1], 16);
    r = LastStepRecords();
    EXPECT_EQ(r.size(), 10u);
    for (OSIType d : {kUndoDirection, kRedoDirection}) {
        EXPECT_EQ(Count(r, d, kUndoWorkspaceNote), 1);
        EXPECT_EQ(Count(r, d, kUndoChange), 3); // name, flags, lattice
    }
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(b->gridSize[1], 32);
    ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_EQ(b->gridSize[1], 16);
}

// The cases run in order on one object, so each starts from the sizes the previous one stored.
// Single axes are held to 3..1024: 0, -5 and 2 all become 3. The last case is within range on each
// axis, but 1024 cubed is over a billion values, so the whole edit is refused and 1024, 8, 8
// remain.
TEST_F(BioSphereInfoTest, GridSizesOutsideTheRecordsRangeAreKeptWithinIt) {
    BioSphere* b = KeyedBlob();
    ASSERT_NE(b, nullptr);
    struct Case {
        float typed[3];
        int32_t stored[3];
    };
    const Case cases[] = {
        {{0.0f, -5.0f, 2.0f}, {3, 3, 3}},
        {{5000.0f, 8.0f, 8.0f}, {1024, 8, 8}},
        {{1024.0f, 1024.0f, 1024.0f}, {1024, 8, 8}}, // too many values: unchanged
    };
    for (const Case& c : cases) {
        b->OpenInfoWindow();
        BioSphereInfo* w = Front<BioSphereInfo>();
        ASSERT_NE(w, nullptr);
        for (int a = 0; a < 3; ++a)
            Change(w, 800 + a, c.typed[a]);
        Press(w, kInfoOK);
        Pump();
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(b->gridSize[a], c.stored[a]) << c.typed[0] << " axis " << a;
    }
}

TEST_F(BioSphereInfoTest, GridChangedWhileEditingRebuildsTheEditingGrid) {
    BioSphere* b = KeyedBlob();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->BeginEditing(), kOSINoErr);
    ASSERT_NE(b->editGrid, nullptr);
    b->OpenInfoWindow();
    BioSphereInfo* w = Front<BioSphereInfo>();
    ASSERT_NE(w, nullptr);
    Change(w, 800, 8.0f);
    Change(w, 802, 48.0f);
    Press(w, kInfoOK);
    Pump();
    // The grid is read through the object again, since a rebuild may replace it. The untouched y
    // axis keeps its 32.
    ASSERT_NE(b->editGrid, nullptr);
    EXPECT_EQ(b->editGrid->nx, 8);
    EXPECT_EQ(b->editGrid->ny, 32);
    EXPECT_EQ(b->editGrid->nz, 48);
    // Undone while still editing: the grid follows back.
    ASSERT_EQ(Undo(), kOSINoErr);
    project->SetTime(0.0f);
    ASSERT_NE(b->editGrid, nullptr);
    EXPECT_EQ(b->editGrid->nx, 32);
    EXPECT_EQ(b->editGrid->nz, 32);
    ASSERT_EQ(b->EndEditing(), kOSINoErr);
}

TEST_F(BioSphereInfoTest, ElementWindowScalesAndDirectionTable) {
    BioSphere* b = KeyedBlob();
    ASSERT_NE(b, nullptr);
    OvalElement* e = b->elements;
    ASSERT_NE(e, nullptr);
    ASSERT_NE(BioSphereElementInfo::Create(b, e), nullptr);
    BioSphereElementInfo* w = ElementWindow();
    ASSERT_NE(w, nullptr);
    auto value = [&](int32_t id) {
        float v = 0.0f;
        w->GetControl(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        return v;
    };
    // The window shows scaled values: radius 50 appears as 12.5 (a quarter), energy 1.5 as 15 (ten
    // times) and oblateness 1 as 20 (twenty times).
    EXPECT_FLOAT_EQ(value(300), 12.5f);
    EXPECT_FLOAT_EQ(value(301), 15.0f);
    EXPECT_FLOAT_EQ(value(302), 20.0f);
    EXPECT_FLOAT_EQ(value(201), 1.0f);
    Shot("info-biosphere-element.png");
    const int32_t steps = Steps();
    // Pressing OK without typing must convert the values back unchanged, yet it still counts as
    // one undo step.
    Press(w, kInfoOK);
    Pump();
    EXPECT_EQ(ElementWindow(), nullptr);
    EXPECT_FLOAT_EQ(e->radius, 50.0f);
    EXPECT_FLOAT_EQ(e->energy, 1.5f);
    EXPECT_FLOAT_EQ(e->oblateness, 1.0f);
    EXPECT_EQ(Steps(), steps + 1);

    struct Case {
        OSIVector3 typed, stored;
    };
    // Directions are stored at unit length: (3, -4, 0) has length 5 and becomes (0.6, -0.8, 0). A
    // zero vector has no direction and becomes the y axis.
    const Case table[] = {
        {{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{3.0f, -4.0f, 0.0f}, {0.6f, -0.8f, 0.0f}},
        {{-0.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : table) {
        w = BioSphereElementInfo::Create(b, e);
        ASSERT_NE(w, nullptr);
        Change(w, 100, 7.0f);
        Change(w, 200, c.typed.x);
        Change(w, 201, c.typed.y);
        Change(w, 202, c.typed.z);
        // A typed 25 is stored as radius 100, four times the shown value.
        Change(w, 300, 25.0f);
        Press(w, kInfoOK);
        Pump();
        EXPECT_NEAR(e->direction.x, c.stored.x, 1e-6f) << c.typed.x << c.typed.y << c.typed.z;
        EXPECT_NEAR(e->direction.y, c.stored.y, 1e-6f);
        EXPECT_NEAR(e->direction.z, c.stored.z, 1e-6f);
        EXPECT_FLOAT_EQ(e->centre.x, 7.0f);
        EXPECT_FLOAT_EQ(e->radius, 100.0f);
    }
    // The keys hold the edit: the element blends back to it.
    project->SetTime(0.0f);
    EXPECT_FLOAT_EQ(e->radius, 100.0f);
    EXPECT_FLOAT_EQ(e->direction.x, -1.0f);
}

TEST_F(BioSphereInfoTest, ElementWindowForgetsAnElementThatWent) {
    BioSphere* b = KeyedBlob();
    ASSERT_NE(b, nullptr);
    // The added element makes sure one is left in the list after the removal, for the later checks
    // to read.
    ASSERT_EQ(b->AddElement(), kOSINoErr);
    OvalElement* gone = b->elements;
    BioSphereElementInfo* w = BioSphereElementInfo::Create(b, gone);
    ASSERT_NE(w, nullptr);
    b->RemoveElement(gone); // another tool removes it while the window is open
    // Counted after the removal, so only a step made by the window's OK could change the number.
    const int32_t steps = Steps();
    const float radius = b->elements->radius;
    Change(w, 300, 99.0f);
    Press(w, kInfoOK);
    Pump();
    EXPECT_EQ(ElementWindow(), nullptr); // closed without storing
    EXPECT_EQ(Steps(), steps);
    EXPECT_FLOAT_EQ(b->elements->radius, radius);

    // The scene deleted under an open element window: it lets go and closes.
    w = BioSphereElementInfo::Create(b, b->elements);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Element(), b->elements);
    InfoWindowList::LetGoAll();
    // Letting go clears the element at once, but the window itself closes only in the following
    // Pump, so w must not be used after that.
    EXPECT_EQ(w->Element(), nullptr);
    Pump();
    EXPECT_EQ(ElementWindow(), nullptr);
}

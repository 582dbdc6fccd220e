// The Wax properties window's grid resolution: 32 to 16 and back keeps a sphere's surface
// within one cell, the change is one undo step, and sizes of 2 or less are refused.
#include "geometry/volume/Wax.h"
#include "geometry/volume/WaxKF.h"
#include "tests/app/InfoWindowTestSupport.h"
#include "tests/geometry/WaxSphereField.h"

using namespace infotest;

namespace {
class WaxInfoTest : public InfoWindowTest {
protected:
    // A 32-cube wax holding a sphere, keyed at time 0.
    Wax* SphereWax() {
        Wax* wax = Wax::Create(32, 32, 32);
        EXPECT_NE(wax, nullptr);
        wax->size = {100.0f, 100.0f, 100.0f}; // as every made Wax has one
        const int32_t n[3] = {32, 32, 32};
        waxsphere::Fill(wax->grid->Values(), n);
        EXPECT_EQ(wax->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
        return wax;
    }
    WaxInfo* Open(Wax* wax) {
        wax->OpenInfoWindow();
        return Front<WaxInfo>();
    }
    static void SetResolution(WaxInfo* w, int32_t a, int32_t b, int32_t c) {
        ChangeInt(w, 800, a);
        ChangeInt(w, 801, b);
        ChangeInt(w, 802, c);
    }
    static WaxKF* Key(Wax* wax) { return static_cast<WaxKF*>(wax->KeyFrames()); }
};

TEST_F(WaxInfoTest, ResamplesToSixteenAndBackKeepingTheSurface) {
    Wax* wax = SphereWax();
    WaxInfo* w = Open(wax);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->IntValue(800), 32);
    EXPECT_EQ(w->IntValue(801), 32);
    EXPECT_EQ(w->IntValue(802), 32);
    // The grid size is shown as the whole numbers it is.
    for (int32_t id : {800, 801, 802})
        EXPECT_EQ(FieldText(w, id), "32") << id;
    SetResolution(w, 16, 16, 16);
    EXPECT_EQ(FieldText(w, 801), "16");
    Shot("info-wax.png");
    const int32_t stepsBefore = Steps();
    Press(w, kInfoOK);
    Pump();
    EXPECT_EQ(Front<WaxInfo>(), nullptr);
    EXPECT_EQ(Steps(), stepsBefore + 1);
    ASSERT_EQ(wax->grid->ValueCount(), 16 * 16 * 16);
    ASSERT_EQ(Key(wax)->ValueCount(), 4096);
    const int32_t small[3] = {16, 16, 16};
    EXPECT_EQ(waxsphere::SurfaceWithin(Key(wax)->values.data(), small, 1.0f), "");
    EXPECT_EQ(waxsphere::SurfaceWithin(wax->grid->Values(), small, 1.0f), "");
    EXPECT_EQ(Key(wax)->values[0], -1.0f);
    // The mesh's records, then per key its values, the grid, the note; the same as REDO.
    const std::vector<Record> r = LastStepRecords();
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r[3].direction, kUndoDirection);
    EXPECT_EQ(r[3].event, kUndoChangeKey);
    EXPECT_EQ(r[4].event, kUndoChange);
    EXPECT_EQ(r[5].event, kUndoWorkspaceNote);
    EXPECT_EQ(r[6].direction, kRedoDirection);
    EXPECT_EQ(r[6].event, kUndoChangeKey);

    w = Open(wax);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->IntValue(800), 16);
    SetResolution(w, 32, 32, 32);
    Press(w, kInfoOK);
    Pump();
    const int32_t big[3] = {32, 32, 32};
    ASSERT_EQ(Key(wax)->ValueCount(), 32 * 32 * 32);
    EXPECT_EQ(waxsphere::SurfaceWithin(Key(wax)->values.data(), big, 1.0f), "");
    EXPECT_EQ(waxsphere::SurfaceWithin(wax->grid->Values(), big, 1.0f), "");

    // Undo gives back the 16-cube grid and key.
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(wax->grid->nx, 16);
    EXPECT_EQ(Key(wax)->ValueCount(), 4096);
}

TEST_F(WaxInfoTest, UnchangedOrRefusedResolutionLeavesTheGrid) {
    Wax* wax = SphereWax();
    const std::vector<float> values = Key(wax)->values;
    WaxInfo* w = Open(wax);
    ASSERT_NE(w, nullptr);
    Press(w, kInfoOK);
    Pump();
    EXPECT_EQ(LastStepRecords().size(), 6u); // the mesh's records only
    EXPECT_EQ(Key(wax)->values, values);

    const int32_t steps = Steps();
    const int32_t refused[][3] = {{2, 32, 32}, {32, 1, 32}, {32, 32, 0}, {300, 300, 300}};
    for (const auto& size : refused) {
        w = Open(wax);
        ASSERT_NE(w, nullptr);
        SetResolution(w, size[0], size[1], size[2]);
        Press(w, kInfoOK);
        Pump();
        // The window stays, back at the grid's resolution; nothing is stored.
        ASSERT_EQ(Front<WaxInfo>(), w) << size[0] << " " << size[1] << " " << size[2];
        EXPECT_EQ(w->IntValue(800), 32);
        EXPECT_EQ(w->IntValue(801), 32);
        EXPECT_EQ(w->IntValue(802), 32);
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(wax->grid->ValueCount(), 32 * 32 * 32);
        EXPECT_EQ(Key(wax)->values, values);
        Press(w, kInfoCancel);
        Pump();
    }
}
} // namespace

// The mesh, camera, smoke and Project properties windows: what they show, what the preview and
// OK change, the undo step of each, and Cancel leaving everything as it was.
#include <cstring>

#include "app/infowin/BioSphereInfo.h"
#include "app/infowin/ProjectInfo.h"
#include "geometry/blob/BioSphere.h"
#include "geometry/volume/Wax.h"
#include "scene/camera/Camera.h"
#include "scene/light/LightKinds.h"
#include "scene/volume/VolSmoke.h"
#include "tests/app/InfoWindowTestSupport.h"

using namespace infotest;

namespace {
std::string Title(OSIWindow* w, int32_t id) {
    OSIString s;
    w->GetControl(id)->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &s);
    return s.Std();
}

// Gives the matrix as raw bytes, so a comparison demands the very same floats and not merely close
// ones.
std::vector<uint8_t> MatrixBytes(Object* o) {
    const OSIMatrix m = o->GetLocalMatrix();
    std::vector<uint8_t> b(sizeof m.m);
    std::memcpy(b.data(), m.m, sizeof m.m);
    return b;
}

class ObjectInfoTest : public InfoWindowTest {
protected:
    // Returns a mesh of one triangle with a key at time 0. The key is a precondition for the tests
    // below, as an info window refuses an object that has none at the current time.
    Mesh* KeyedMesh() {
        Mesh* m = Mesh::Create(3, 1);
        // EXPECT and not ASSERT, because a fatal googletest assertion returns without a value and
        // so can't stand in a function that returns a pointer.
        EXPECT_NE(m, nullptr);
        // Each axis has its least and greatest value at different vertices, so the ranges shown
        // must come from a walk over all three.
        const OSIVector3 p[3] = {{-2.0f, 1.0f, 0.5f}, {4.0f, -3.0f, 0.25f}, {1.0f, 2.0f, -6.0f}};
        int i = 0;
        // The array holds exactly as many points as Create was asked for; a larger vertex count
        // would need more entries.
        for (MeshVertex* v = m->vertices; v; v = v->next)
            v->position = p[i++];
        EXPECT_EQ(m->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
        return m;
    }
};
} // namespace

TEST_F(ObjectInfoTest, MeshWindowShowsStatisticsAndPreviewsTheMove) {
    Mesh* m = KeyedMesh();
    m->smoothingCos = 1.5f; // out of range, as a damaged file may give
    m->OpenInfoWindow();
    MeshInfo* w = Front<MeshInfo>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Title(w, 900), "Nr of Vertices:   3");
    EXPECT_EQ(Title(w, 901), "Nr of triangles:   1");
    // The bracketed figure is the extent: 4 - (-2) = 6 for x, 2 - (-3) = 5 for y and 0.5 - (-6) =
    // 6.5 for z.
    EXPECT_EQ(Title(w, 902), "X Range:   -2.000   to   4.000   (   6.000   )");
    EXPECT_EQ(Title(w, 903), "Y Range:   -3.000   to   2.000   (   5.000   )");
    EXPECT_EQ(Title(w, 904), "Z Range:   -6.000   to   0.500   (   6.500   )");
    EXPECT_FLOAT_EQ(w->FloatValue(305), 0.0f);
    // Opening the window writes the limited value back to the mesh itself: 1.5 becomes 1, the
    // cosine of the angle 0 shown above.
    EXPECT_FLOAT_EQ(m->smoothingCos, 1.0f);
    EXPECT_FLOAT_EQ(w->FloatValue(120), 1.0f);
    Shot("info-mesh.png");

    const std::vector<uint8_t> placed = MatrixBytes(m);
    Change(w, 100, 10.0f);
    // A preview does not follow a change at once; the clock has to move on and events be pumped
    // before the matrix is seen to change.
    Advance(1.1f);
    // Element 3 is the x translation of the row-major matrix, and 10 is exact in float, so plain
    // equality is enough to wait on.
    ASSERT_TRUE(PumpUntil([&] { return m->GetLocalMatrix()[3] == 10.0f; }));
    Press(w, kInfoCancel);
    Pump();
    EXPECT_EQ(MatrixBytes(m), placed);
    // A cancelled preview leaves no undo step behind.
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ObjectInfoTest, MeshOKKeysTheEditAsOneStep) {
    Mesh* m = KeyedMesh();
    // A copy, since OK replaces the name in the mesh.
    const OSIString oldName = m->name;
    m->OpenInfoWindow();
    MeshInfo* w = Front<MeshInfo>();
    ASSERT_NE(w, nullptr);
    const OSIString name("Rock");
    w->GetControl(kInfoName)->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &name);
    Change(w, 112, 90.0f);
    EXPECT_EQ(w->IntValue(302), 1); // a new mesh receives shadows
    Change(w, 302, 0.0f);           // not previewed, taken at OK
    // OK is pressed without advancing the clock, so the edits must be taken from the controls and
    // not depend on a preview having run.
    Press(w, kInfoOK);
    Pump();
    EXPECT_EQ(m->name.Std(), "Rock");
    EXPECT_FALSE(m->flags & kObjectReceivesShadows);
    const std::vector<uint8_t> turned = MatrixBytes(m);
    // Row 0, column 1 of a turn about z is -sin(90 degrees) = -1; the tolerance allows for the
    // sine being computed in float.
    EXPECT_NEAR(m->GetLocalMatrix()[1], -1.0f, 1e-5f); // a quarter turn about z
    const std::vector<Record> r = LastStepRecords();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[2].event, kUndoChangeKey);
    // Setting the time evaluates the object from its keys again, so equal bytes afterwards show
    // that the edit reached the key and not just the live matrix.
    project->SetTime(0.0f); // from the key
    EXPECT_EQ(MatrixBytes(m), turned);
    // One undo must bring back the name, the flag and the matrix together.
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(m->name, oldName);
    EXPECT_TRUE(m->flags & kObjectReceivesShadows);
    EXPECT_FLOAT_EQ(m->GetLocalMatrix()[1], 0.0f);
}

TEST_F(ObjectInfoTest, CameraLensPreviewIsTakenBackByCancel) {
    Camera* c = Camera::Create();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    const float lens = c->fieldOfView;
    c->OpenInfoWindow();
    CameraInfo* w = Front<CameraInfo>();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->FloatValue(202), lens);
    // The window shows the orthographic scale multiplied by 300, while the field of view is shown
    // as stored.
    EXPECT_FLOAT_EQ(w->FloatValue(201), c->orthoScale * 300.0f);
    Shot("info-camera.png");
    Change(w, 202, 20.0f);
    Advance(1.5f);
    // The preview writes to the camera itself, which is why Cancel has to put the old lens back.
    ASSERT_TRUE(PumpUntil([&] { return c->fieldOfView == 20.0f; }));
    Press(w, kInfoCancel);
    Pump();
    EXPECT_FLOAT_EQ(c->fieldOfView, lens);

    // The perspective switch: the UNDO record holds the old value, REDO the new one.
    c->OpenInfoWindow();
    w = Front<CameraInfo>();
    ASSERT_NE(w, nullptr);
    Change(w, 200, 0.0f);
    Advance(1.5f);
    // The preview has already stored 0 before OK is pressed, so the old value for undo can't be
    // read from the camera at that moment.
    ASSERT_TRUE(PumpUntil([&] { return c->perspective == 0; }));
    Press(w, kInfoOK);
    Pump();
    EXPECT_EQ(c->perspective, 0);
    ASSERT_EQ(LastStepRecords().size(), 4u);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(c->perspective, 1);
    ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_EQ(c->perspective, 0);
}

TEST_F(ObjectInfoTest, SmokeWindowShowsItsDefaultsAndConfirmsInSixRecords) {
    VolSmoke* s = VolSmoke::Create();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    s->OpenInfoWindow();
    VolSmokeInfo* w = Front<VolSmokeInfo>();
    ASSERT_NE(w, nullptr);
    // Density is shown as a percentage: 0.5 appears as 50, and the 80 entered below is stored as
    // 0.8.
    EXPECT_FLOAT_EQ(w->FloatValue(301), 50.0f);
    EXPECT_FLOAT_EQ(w->FloatValue(302), 100.0f);
    EXPECT_FLOAT_EQ(w->FloatValue(303), 50.0f);
    EXPECT_EQ(w->IntValue(200), 32);
    EXPECT_FLOAT_EQ(w->FloatValue(201), 0.35f);
    Shot("info-smoke.png");
    Change(w, 301, 80.0f); // not previewed
    Change(w, 110, 3.0f);
    Advance(1.5f);
    // Waiting for the radius proves that a preview ran, so the unchanged density after it means
    // density is left out and not merely late.
    ASSERT_TRUE(PumpUntil([&] { return s->radius == 3.0f; }));
    EXPECT_FLOAT_EQ(s->density, 0.5f);
    Press(w, kInfoOK);
    Pump();
    EXPECT_FLOAT_EQ(s->density, 0.8f);
    EXPECT_EQ(LastStepRecords().size(), 6u);
}

TEST_F(ObjectInfoTest, ProjectWindowKeepsTheRangeOpen) {
    project->OpenInfoWindow();
    ProjectInfo* w = dynamic_cast<ProjectInfo*>(OSIWindow::GetFront(false));
    ASSERT_NE(w, nullptr);
    // Control 100 is the start, 102 the end and 101 the current time. The end of 3 is deliberately
    // before the start of 4.
    Change(w, 100, 4.0f);
    Change(w, 102, 3.0f);
    Change(w, 101, 2.5f);
    Press(w, 1); // Cancel: nothing changes, nothing is journalled
    Pump();
    EXPECT_FLOAT_EQ(project->startTime, 0.0f);
    EXPECT_FLOAT_EQ(project->endTime, 10.0f);
    EXPECT_EQ(Steps(), 0);

    project->OpenInfoWindow();
    w = dynamic_cast<ProjectInfo*>(OSIWindow::GetFront(false));
    ASSERT_NE(w, nullptr);
    Change(w, 100, 4.0f);
    Change(w, 102, 3.0f);
    Change(w, 101, 2.5f);
    // This window is confirmed with button 0 and cancelled with button 1.
    Press(w, 0);
    Pump();
    EXPECT_FLOAT_EQ(project->startTime, 4.0f);
    // An end at or before the start is moved to just after it: start 4 and end 3 give 4 + 0.01.
    EXPECT_FLOAT_EQ(project->endTime, 4.01f);
    // The current time is taken as entered, even though 2.5 lies before the new start.
    EXPECT_FLOAT_EQ(project->currentTime, 2.5f);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(LastStepRecords().size(), 2u);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_FLOAT_EQ(project->endTime, 10.0f);
}

TEST_F(ObjectInfoTest, WaxWindowMovesAndKeysTheVolume) {
    Wax* wax = Wax::Create(8, 8, 8);
    ASSERT_NE(wax, nullptr);
    wax->size = {100.0f, 100.0f, 100.0f}; // as every made Wax has one
    ASSERT_EQ(wax->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    const std::vector<uint8_t> placed = MatrixBytes(wax);
    wax->OpenInfoWindow();
    WaxInfo* w = Front<WaxInfo>();
    ASSERT_NE(w, nullptr);
    Change(w, 101, -7.0f);
    Advance(1.5f);
    // Element 7 is the y translation, so control 101 moves along y.
    ASSERT_TRUE(PumpUntil([&] { return wax->GetLocalMatrix()[7] == -7.0f; }));
    Press(w, kInfoCancel);
    Pump();
    EXPECT_EQ(MatrixBytes(wax), placed);

    wax->OpenInfoWindow();
    w = Front<WaxInfo>();
    ASSERT_NE(w, nullptr);
    Change(w, 121, 2.0f);
    // Pressed with no preview in between, as in the mesh test.
    Press(w, kInfoOK);
    Pump();
    EXPECT_EQ(LastStepRecords().size(), 6u);
    project->SetTime(0.0f);
    // Read after the time is set again, so the doubled y scale comes from the key.
    EXPECT_FLOAT_EQ(wax->GetLocalMatrix().GetScale().y, 2.0f);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(MatrixBytes(wax), placed);
}

// Every window refuses an object keyed only at another time with the keyframe status itself,
// after reporting it, and opening the object's window the usual way shows nothing.
TEST_F(ObjectInfoTest, EveryWindowRefusesAnObjectWithoutAKeyWithItsStatus) {
    struct Case {
        const char* name;
        Object* object;
        // Each window class has its own instantiation of ThrownStatus; the shared signature lets
        // one loop try them all.
        int (*thrown)(Object*);
    };
    const Case cases[] = {
        {"mesh", Mesh::Create(3, 1), &ThrownStatus<MeshInfo>},
        {"wax", Wax::Create(8, 8, 8), &ThrownStatus<WaxInfo>},
        {"biosphere", BioSphere::Create(), &ThrownStatus<BioSphereInfo>},
        {"camera", Camera::Create(), &ThrownStatus<CameraInfo>},
        {"smoke", VolSmoke::Create(), &ThrownStatus<VolSmokeInfo>},
        {"parallel", LightParallel::Create(), &ThrownStatus<LightParallelInfo>},
        {"radial", LightRadial::Create(), &ThrownStatus<LightRadialInfo>},
        {"spot", LightSpot::Create(), &ThrownStatus<LightSpotInfo>},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.name;
        // Keys every object at 0 first, so that the single change of time below takes all of them
        // off their key.
        ASSERT_EQ(c.object->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr) << c.name;
    }
    project->SetTime(4.0f);
    for (const Case& c : cases) {
        // Emptied before each case, so a message left by the previous window can't pass for this
        // one's.
        desk->SetMessage(OSIString(""));
        const int beeps = HostBeepCount();
        EXPECT_EQ(c.thrown(c.object), kInfoNoKeyFrame) << c.name;
        // Exactly one beep: the failure is reported once and not again by a caller.
        EXPECT_EQ(HostBeepCount(), beeps + 1) << c.name;
        EXPECT_EQ(DeskMessage(), ErrorText(3)) << c.name;
        c.object->OpenInfoWindow();
        Pump();
        // The usual way of opening meets the same refusal but must neither leave a window nor let
        // the exception out.
        EXPECT_EQ(ObjectInfoWindow(), nullptr) << c.name;
    }
    // Back on the key every one of them builds.
    project->SetTime(0.0f);
    // The same objects now build their windows, so the refusals above were due to the time alone.
    for (const Case& c : cases)
        EXPECT_EQ(c.thrown(c.object), kBuilt) << c.name;
}

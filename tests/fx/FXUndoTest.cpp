// The undo FX: a share of the most recent keyframe change taken back and stored as a step of
// its own, the colours blended channel by channel with the mask byte kept, twice in a row,
// and the steps it leaves alone (another kind of step, keys of another vertex count), which
// still record their task step. Also the commit when the recording stream cannot be written,
// and a step the journal refuses.
#include "app/tools/TaskRecording.h"
#include "geometry/mesh/MeshKF.h"
#include "scene/document/Undo.h"
#include "tests/fx/FXMeshSupport.h"
#include "tools/fx/FXRelief.h"
#include "tools/fx/FXUndo.h"

namespace fxmesh {
namespace {

class FXUndoTest : public FXMeshTest {
protected:
    std::vector<uint32_t> Colours() const {
        std::vector<uint32_t> out;
        for (MeshVertex* v = mesh->vertices; v; v = v->next)
            out.push_back(v->colour);
        return out;
    }
    MeshKF* Key() const { return static_cast<MeshKF*>(mesh->FindKeyFrameAt(0.0f)); }
};

TEST_F(FXUndoTest, AllTheWayGivesBackThePositionsBeforeADeformationAndKeepsTheColours) {
    const Points before = Positions(mesh);
    const std::vector<uint32_t> colours = Colours();
    FXBulge bulge;
    (void)Stroke(bulge, 0.0f);
    const Points bulged = Positions(mesh);
    ASSERT_FALSE(SameBytes(bulged, before));
    FXUndo undo;
    const UndoRing ring = UndoGetRing();
    EXPECT_EQ(Stroke(undo, 1.0f), int32_t(0x80000001u));
    const Points now = Positions(mesh);
    for (size_t k = 0; k < now.size(); ++k)
        ASSERT_EQ(std::memcmp(&now[k], &before[k], sizeof now[k]), 0) << k;
    EXPECT_EQ(Colours(), colours);
    EXPECT_NE(UndoGetRing().current, ring.current) << "its own step";
    EXPECT_EQ(Key()->records->x, before[0].x) << "stored in the key";
    EXPECT_EQ(Key()->records->next->x, before[1].x);
    EXPECT_EQ(undo.redoKeyFrame, nullptr);

    // Twice in a row: halfway, then all the way back from there goes to the halfway state's
    // before, the bulged one.
    (void)Stroke(bulge, 0.0f);
    (void)Stroke(undo, 0.5f);
    (void)Stroke(undo, 1.0f);
    const Points again = Positions(mesh);
    for (size_t k = 0; k < again.size(); ++k)
        EXPECT_LT(Distance(again[k], bulged[k]), 1e-5f) << k;
}

TEST_F(FXUndoTest, ColourChannelsComeBackWhileTheMaskByteStays) {
    // A step changing only the colours: before 0xFF10E080 in the key, after 0x40F02010.
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        v->colour = 0xFF10E080u;
    ASSERT_EQ(StoreVertexColoursInKeyFrame(mesh), 0);
    for (MeshVertex* v = mesh->vertices; v; v = v->next)
        v->colour = 0x40F02010u;
    ASSERT_EQ(StoreVertexColoursInKeyFrame(mesh), 0);
    FXUndo undo;
    (void)Drag(undo, 1.0f);
    for (uint32_t colour : Colours())
        ASSERT_EQ(colour, 0x4010E080u);
    // Halfway: k = 128, each channel the mean (rounded down).
    c.currentUnit.x = 0.5f;
    (void)undo.MouseDrag(&c);
    for (uint32_t colour : Colours())
        ASSERT_EQ(colour, 0x40808048u);
    (void)undo.MouseUp(&c);
}

TEST_F(FXUndoTest, AnotherKindOfStepIsLeftAloneButTheTaskStepIsRecorded) {
    OSIFile stream;
    ASSERT_EQ(stream.OpenScratch(), 0);
    SetRecordingStream(&stream);
    // The most recent step made an object.
    Mesh* made = Cylinder();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(UndoBegin(), 0);
    ASSERT_EQ(UndoRecord(kUndoDirection, made, kUndoDelete, nullptr, 0), 0);
    ASSERT_EQ(UndoRecord(kRedoDirection, made, kUndoNew, nullptr, 0), 0);
    ASSERT_EQ(UndoEnd(), 0);
    const Points saved = Positions(mesh);
    const UndoRing ring = UndoGetRing();
    FXUndo undo;
    EXPECT_EQ(Drag(undo, 1.0f), 0);
    EXPECT_EQ(undo.MouseUp(&c), int32_t(0x80000001u));
    EXPECT_TRUE(SameBytes(Positions(mesh), saved));
    EXPECT_EQ(UndoGetRing().current, ring.current);
    EXPECT_EQ(stream.Length(), 76);
    ASSERT_EQ(stream.Seek(0, 0), 0);
    OSIType id = 0;
    ASSERT_EQ(stream.ReadLong(&id), 0);
    EXPECT_EQ(id, "fxUN"_4cc);
}

TEST_F(FXUndoTest, AKeyChangeOfAnotherVertexCountBlendsNothing) {
    FXBulge bulge;
    (void)Stroke(bulge, 0.0f);
    // The mesh has grown since: the step's keys hold 40 records, the mesh 41 vertices.
    ASSERT_NE(mesh->AddVertices(1), nullptr);
    const Points saved = Positions(mesh);
    const UndoRing ring = UndoGetRing();
    FXUndo undo;
    EXPECT_EQ(Drag(undo, 1.0f), 0);
    EXPECT_EQ(undo.redoKeyFrame, nullptr);
    (void)undo.MouseUp(&c);
    EXPECT_TRUE(SameBytes(Positions(mesh), saved));
    EXPECT_EQ(UndoGetRing().current, ring.current);
}

// A step the journal cannot keep (its undo or its redo record refused): the mesh and its key
// stay as the drag found them, and no step is added.
TEST_F(FXUndoTest, AStepTheJournalRefusesLeavesTheMeshAndItsKeyAsTheyWere) {
    FXBulge bulge;
    (void)Stroke(bulge, 0.0f);
    const Points bulged = Positions(mesh);
    std::vector<float> key;
    for (MeshKeyVertex* r = Key()->records; r; r = r->next)
        key.insert(key.end(), {r->x, r->y, r->z});
    for (const int at : {0, 1}) {
        SCOPED_TRACE(at ? "the redo record" : "the undo record");
        const UndoRing ring = UndoGetRing();
        FXUndo undo;
        (void)Drag(undo, 1.0f);
        ASSERT_NE(undo.redoKeyFrame, nullptr);
        UndoFailRecordForTests(at, kOSIErrMemory);
        (void)undo.MouseUp(&c);
        EXPECT_LT(UndoFailRecordForTests(-1, 0), 0) << "the record was taken";
        EXPECT_TRUE(SameBytes(Positions(mesh), bulged));
        std::vector<float> now;
        for (MeshKeyVertex* r = Key()->records; r; r = r->next)
            now.insert(now.end(), {r->x, r->y, r->z});
        EXPECT_EQ(now, key);
        EXPECT_EQ(UndoGetRing().current, ring.current);
    }
}

TEST_F(FXUndoTest, AStreamThatCannotBeWrittenIsReportedAndTheCommitStillHappens) {
    OSIFile full;
    ASSERT_EQ(full.SetPath(std::string("/dev/full")), 0);
    OSIFile::AllowDeviceForTesting("/dev/full");
    OSIFile::ForceUnbufferedForTesting(true);
    const OSIErr opened = full.Open(1);
    OSIFile::ForceUnbufferedForTesting(false);
    OSIFile::AllowDeviceForTesting("");
    ASSERT_EQ(opened, 0);
    SetRecordingStream(&full);
    const int beeps = HostBeepCount();
    const UndoRing ring = UndoGetRing();
    FXBulge bulge;
    EXPECT_EQ(Stroke(bulge, 1.0f), int32_t(0x80000001u));
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_NE(UndoGetRing().current, ring.current);
    int i = 0;
    for (MeshKeyVertex* r = Key()->records; r; r = r->next, ++i)
        if (i == At(2, 0)) {
            EXPECT_NEAR(r->x, 1.9f * kRadius, 1e-4) << "stored";
        }
}

} // namespace
} // namespace fxmesh

// The mesh manipulation tools on boxes away from the default scene: what a press acts on, one
// undo step for every mesh of the press, a kernel that runs out of memory for one mesh, the
// replaced geometry's key frames and snap points, mirror, and decimation without free vertices.
#include <gtest/gtest.h>

#include <tuple>

#include "geometry/mesh/MeshKF.h"
#include "scene/light/Light.h"
#include "scene/object/ObjectKF.h"
#include "tests/create/EditToolsSupport.h"
#include "tests/fixtures/AllocationFailure.h"
#include "tools/create/CTMeshMan.h"

namespace {

using edittest::EditToolsTest;
using Positions = std::vector<std::tuple<float, float, float>>;

Positions PositionsOf(const Object* o) {
    Positions p;
    for (const MeshVertex* v = o->vertices; v; v = v->next)
        p.emplace_back(v->position.x, v->position.y, v->position.z);
    return p;
}

// Each face's corners as vertex numbers.
std::vector<int> Corners(const Object* o) {
    std::vector<const MeshVertex*> list;
    for (const MeshVertex* v = o->vertices; v; v = v->next)
        list.push_back(v);
    std::vector<int> out;
    for (const MeshFace* f = o->faces; f; f = f->next)
        for (int k = 0; k < 3; ++k)
            out.push_back(int(std::find(list.begin(), list.end(), f->corner[k].vertex) - list.begin()));
    return out;
}

Positions KeyPositions(const Object* o) {
    Positions p;
    for (ObjectKF* k = o->KeyFrames(); k; k = k->next)
        if (auto* key = dynamic_cast<MeshKF*>(k))
            for (MeshKeyVertex* r = key->records; r; r = r->next)
                p.emplace_back(r->x, r->y, r->z);
    return p;
}

int CountSnaps(const Mesh* m) {
    int n = 0;
    for (ListNode* s = m->snapPoints; s; s = s->next)
        ++n;
    return n;
}

void AddSnap(Mesh* m, MeshVertex* v) {
    ListNode* n = NewListNode();
    ASSERT_NE(n, nullptr);
    n->item = v;
    m->snapPoints = NodeListAppend(m->snapPoints, n);
}

class MeshManToolsTest : public EditToolsTest {
protected:
    void SetUp() override {
        EditToolsTest::SetUp();
        weld = Find<CTMeshManWeld>("ctHW"_4cc);
        mirror = Find<CTMeshManMirror>("ctHM"_4cc);
        decimate = Find<CTMeshManDecimation>("ctHD"_4cc);
        ASSERT_TRUE(weld && mirror && decimate);
        ASSERT_TRUE(Find<CTMeshManDrawer>("ctmm"_4cc));
        a = Box({200, 0, 0}, {204, 4, 4}, "A");
        b = Box({210, 0, 0}, {214, 4, 4}, "B");
        c = Box({220, 0, 0}, {224, 4, 4}, "C");
        ASSERT_TRUE(a && b && c);
    }
    // Explodes the box (36 vertices) in place of the welded one, as the next tests' input.
    Mesh* Exploded(Mesh* m) {
        Select({m});
        (void)Click(Find<CTMeshMan>("ctHE"_4cc), camera, 0, 500);
        (void)CT::ClearSelection();
        ring = UndoGetRing();
        return m;
    }
    CTMeshManWeld* weld = nullptr;
    CTMeshManMirror* mirror = nullptr;
    CTMeshManDecimation* decimate = nullptr;
    Mesh *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(MeshManToolsTest, WhatAPressActsOn) {
    Object* light = AnyLight();
    ASSERT_NE(light, nullptr);
    // Nothing selected, empty space: 0 and nothing recorded.
    EXPECT_EQ(Click(weld, camera, 0, 500), 0);
    EXPECT_EQ(Steps(), 0);
    // Only a light and the World selected: a full redraw, nothing changed or recorded.
    Select({light, world});
    const auto bytes = edittest::SceneBytes();
    EXPECT_EQ(Click(weld, camera, 0, 500), kCTRedrawAll);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(edittest::SceneBytes(), bytes);
    (void)CT::ClearSelection();
    // Nothing selected, over a mesh: that mesh changes and ends unselected.
    Exploded(a);
    EXPECT_EQ(a->CountVertices(false), 36);
    EXPECT_EQ(Click(weld, camera, 201, 1), kCTRedrawAll);
    EXPECT_EQ(a->CountVertices(false), 8);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(Steps(), 1);
}

TEST_F(MeshManToolsTest, ThreeMeshesAreOneStepAndAFailingKernelSparesTheOthers) {
    for (Mesh* m : {a, b, c})
        Exploded(m);
    Select({b, a, c});
    // The first allocation of the press is b's kernel's.
    allocfail::FailAt(0);
    EXPECT_EQ(Click(weld, camera, 0, 500), kCTRedrawAll);
    allocfail::Disarm();
    EXPECT_TRUE(allocfail::Fired());
    EXPECT_EQ(Message(), "Not enough memory to finish this operation.");
    EXPECT_EQ(b->CountVertices(false), 36);
    EXPECT_EQ(a->CountVertices(false), 8);
    EXPECT_EQ(c->CountVertices(false), 8);
    EXPECT_EQ(Steps(), 1);
    ASSERT_EQ(Undo(), kOSINoErr);
    for (Mesh* m : {a, b, c})
        EXPECT_EQ(m->CountVertices(false), 36) << m->name.Std();

    // Without the failure the three change together and one undo reverts all three.
    ring = UndoGetRing();
    Select({a, b, c});
    (void)Click(weld, camera, 0, 500);
    for (Mesh* m : {a, b, c})
        EXPECT_EQ(m->CountVertices(false), 8) << m->name.Std();
    EXPECT_EQ(Steps(), 1);
    ASSERT_EQ(Undo(), kOSINoErr);
    for (Mesh* m : {a, b, c})
        EXPECT_EQ(m->CountVertices(false), 36) << m->name.Std();
}

TEST_F(MeshManToolsTest, ReplacedGeometryHasOneKeyAndNoSnapsAndUndoRestoresBoth) {
    for (OSIType id : {"ctHW"_4cc, "ctHE"_4cc, "ctHQ"_4cc, "ctHD"_4cc, "ctHF"_4cc}) {
        const std::string what{char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
        // Two keys (0 and 10) and two snap points.
        ASSERT_EQ(a->SetKeyFrameAt(10.0f, kKeyPartsAll), kOSINoErr);
        AddSnap(a, a->vertices);
        AddSnap(a, a->vertices->next);
        ASSERT_EQ(a->CountKeyFrames(), 2) << what;
        const Positions before = PositionsOf(a);
        ring = UndoGetRing();
        Select({a});
        (void)Click(Find<CTMeshMan>(id), camera, 0, 500);
        EXPECT_EQ(a->CountKeyFrames(), 1) << what;
        ASSERT_NE(a->KeyFrames(), nullptr);
        EXPECT_EQ(a->KeyFrames()->time, 0.0f) << what;
        EXPECT_EQ(CountSnaps(a), 0) << what;
        EXPECT_EQ(Steps(), 1) << what;
        ASSERT_EQ(Undo(), kOSINoErr) << what;
        EXPECT_EQ(a->CountKeyFrames(), 2) << what;
        EXPECT_EQ(CountSnaps(a), 2) << what;
        EXPECT_EQ(PositionsOf(a), before) << what;
        (void)CT::ClearSelection();
        ASSERT_EQ(a->DeleteKeyFrameAt(10.0f), kOSINoErr);
        NodeListFree(&a->snapPoints);
    }
}

// A mesh whose new geometry would hold more than a document can store (the limit lowered to
// the record it has): the command is refused as a key past the limit is, and said; the mesh,
// its keys and the journal stay as they were.
TEST_F(MeshManToolsTest, GeometryPastWhatADocumentHoldsIsRefusedAndSaid) {
    ASSERT_EQ(a->SetKeyFrameAt(10.0f, kKeyPartsAll), kOSINoErr);
    struct LimitAtRecord {
        explicit LimitAtRecord(Mesh* m) {
            SetMeshRecordLimitForTesting(MeshRecordBytes(m->RecordCountsWith(0)));
        }
        ~LimitAtRecord() { SetMeshRecordLimitForTesting(0); }
    } limit(a);
    // The mesh's record (the default scene's meshes pass the lowered limit).
    const auto record = [&] {
        OSIFile f;
        EXPECT_EQ(f.OpenScratch(), kOSINoErr);
        EXPECT_EQ(a->Write(&f, nullptr, 0xFFFFFFFF), kOSINoErr);
        std::vector<uint8_t> bytes(size_t(f.Length()));
        EXPECT_EQ(f.Seek(0, 0), kOSINoErr);
        EXPECT_EQ(f.Read(bytes.data(), int32_t(bytes.size())), kOSINoErr);
        return bytes;
    };
    for (OSIType id : {"ctHQ"_4cc, "ctHE"_4cc}) { // subdivision, explosion: more vertices
        const std::string what{char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
        const std::vector<uint8_t> bytes = record();
        gAppDesk->SetMessage(OSIString());
        Select({a});
        (void)Click(Find<CTMeshMan>(id), camera, 0, 500);
        (void)CT::ClearSelection();
        EXPECT_EQ(Message(),
                  "An object would hold more than a document can store, so it was left as it was.")
            << what;
        EXPECT_EQ(a->CountVertices(false), 8) << what;
        EXPECT_EQ(a->CountKeyFrames(), 2) << what;
        EXPECT_EQ(record(), bytes) << what;
        EXPECT_EQ(Steps(), 0) << what;
    }
}

TEST_F(MeshManToolsTest, MirrorTwiceGivesEverythingBackAndLeavesChildrenAlone) {
    Mesh* child = Box({230, 0, 0}, {231, 1, 1}, "Child");
    child->Unlink();
    a->AddChild(child);
    ASSERT_EQ(a->SetKeyFrameAt(10.0f, kKeyPartsAll), kOSINoErr);
    const Positions p0 = PositionsOf(a), k0 = KeyPositions(a), cp = PositionsOf(child);
    const std::vector<int> f0 = Corners(a);
    Select({a});
    (void)Click(mirror, camera, 0, 500);
    const Positions p1 = PositionsOf(a);
    ASSERT_EQ(p1.size(), p0.size());
    for (size_t i = 0; i < p0.size(); ++i)
        EXPECT_EQ(std::get<0>(p1[i]), -std::get<0>(p0[i]));
    EXPECT_NE(Corners(a), f0); // faces turned to keep facing out
    EXPECT_EQ(PositionsOf(child), cp);
    EXPECT_EQ(Children(a), std::vector<Object*>{child});
    Select({a});
    (void)Click(mirror, camera, 0, 500);
    EXPECT_EQ(PositionsOf(a), p0);
    EXPECT_EQ(KeyPositions(a), k0);
    EXPECT_EQ(Corners(a), f0);
    EXPECT_EQ(Steps(), 2);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(Children(a), std::vector<Object*>{child});
    EXPECT_EQ(PositionsOf(child), cp);
}

TEST_F(MeshManToolsTest, DecimationWithoutFreeVerticesStillReplacesTheGeometry) {
    for (MeshVertex* v = a->vertices; v; v = v->next)
        v->colour &= 0x00FFFFFF; // every vertex fully masked: weight 0
    ASSERT_EQ(a->SetKeyFrameAt(10.0f, kKeyPartsAll), kOSINoErr);
    const Positions before = PositionsOf(a);
    Select({a});
    (void)Click(decimate, camera, 0, 500);
    EXPECT_EQ(a->CountKeyFrames(), 1); // replaced: the key at 10 is gone
    EXPECT_EQ(a->CountVertices(false), 8);
    Positions after = PositionsOf(a), sortedBefore = before;
    std::sort(after.begin(), after.end());
    std::sort(sortedBefore.begin(), sortedBefore.end());
    EXPECT_EQ(after, sortedBefore);
    EXPECT_EQ(Steps(), 1);
}

} // namespace

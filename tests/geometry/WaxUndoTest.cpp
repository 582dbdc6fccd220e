// The journal's steps on volume objects: a wax's field stored into its key at the document's
// time (with the cases that store nothing), and a BioSphere's elements stored and taken back.
#include <gtest/gtest.h>

#include "geometry/blob/BioSphere.h"
#include "geometry/blob/BioSphereKF.h"
#include "geometry/volume/Wax.h"
#include "geometry/volume/WaxKF.h"
#include "platform/host/Host.h"
#include "tests/scene/DocumentTestSupport.h"

namespace scenetest {
namespace {

class WaxUndoTest : public DocumentTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(HostStartup(HostBackendKind::kHeadless)); // counts the beeps
        shell.newp = 0;
        MakeDocument(DocPath());
        Wax::RegisterType();
        wax = Wax::Create(5, 5, 5);
        ASSERT_NE(wax, nullptr);
    }
    void TearDown() override {
        DocumentTest::TearDown();
        HostShutdown();
    }
    WaxKF* Key() { return static_cast<WaxKF*>(wax->FindKeyFrameAt(0.0f)); }

    Wax* wax = nullptr;
};

TEST_F(WaxUndoTest, GridStepStoresTheFieldAndUndoes) {
    ASSERT_EQ(wax->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    const int32_t centre = int32_t(wax->grid->Index(2, 2, 2));
    wax->grid->Values()[centre] = 0.75f;
    EXPECT_EQ(Key()->values[size_t(centre)], -1.0f);
    const UndoRing ring = UndoGetRing();
    ASSERT_EQ(StoreWaxGridInKeyFrame(wax), 0);
    EXPECT_EQ(Key()->values[size_t(centre)], 0.75f);
    EXPECT_NE(UndoGetRing().current, ring.current);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(Key()->values[size_t(centre)], -1.0f);
    EXPECT_EQ(wax->grid->Values()[centre], -1.0f); // the replay evaluates the wax again
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(Key()->values[size_t(centre)], 0.75f);
}

TEST_F(WaxUndoTest, NothingIsStoredWithoutAKeyOrValues) {
    const int beeps = HostBeepCount();
    const UndoRing ring = UndoGetRing();
    ASSERT_EQ(StoreWaxGridInKeyFrame(wax), 0); // no key: a beep, no step
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(UndoGetRing().current, ring.current);
    ASSERT_EQ(StoreWaxGridInKeyFrame(nullptr), 0);
    ASSERT_EQ(StoreWaxGridInKeyFrame(Project::Instance()), 0); // not a wax: nothing
    // A key holding no values: no step either.
    ASSERT_EQ(wax->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    Key()->values.clear();
    ASSERT_EQ(StoreWaxGridInKeyFrame(wax), 0);
    EXPECT_EQ(UndoGetRing().current, ring.current);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    // A smaller key takes only what it holds.
    Key()->values.assign(10, 0.0f);
    wax->grid->Values()[3] = 0.5f;
    wax->grid->Values()[20] = 0.5f;
    ASSERT_EQ(StoreWaxGridInKeyFrame(wax), 0);
    EXPECT_EQ(Key()->ValueCount(), 10);
    EXPECT_EQ(Key()->values[3], 0.5f);
}

TEST_F(WaxUndoTest, BioSphereElementsStoreAndUndoAsOneStep) {
    BioSphere::RegisterType();
    BioSphere* b = BioSphere::Create();
    ASSERT_EQ(b->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    ASSERT_EQ(b->AddElement(), 0);
    b->elements->radius = 20.0f;
    b->elements->centre = {60, 0, 0};
    ASSERT_EQ(StoreObjectInKeyFrame(b), 0);
    auto* key = static_cast<BioSphereKF*>(b->FindKeyFrameAt(0.0f));
    ASSERT_EQ(key->CountElements(), 2);
    EXPECT_EQ(key->elements->radius, 20.0f);
    // Undo re-reads the key's elements chunk, which replaces its list; the object is evaluated.
    b->elements->radius = 5.0f;
    ASSERT_EQ(StoreObjectInKeyFrame(b), 0);
    ASSERT_EQ(Undo(), 0);
    key = static_cast<BioSphereKF*>(b->FindKeyFrameAt(0.0f));
    ASSERT_EQ(key->CountElements(), 2);
    EXPECT_EQ(key->elements->radius, 20.0f);
    EXPECT_EQ(b->elements->radius, 20.0f);
    EXPECT_FLOAT_EQ(b->elementBounds.max.x, 80.0f);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(b->elements->radius, 5.0f);
}

} // namespace
} // namespace scenetest

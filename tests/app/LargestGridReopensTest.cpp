// The largest BioSphere lattice and the largest Wax grid their properties windows accept: saved
// in a document, the document opens again with them. One value more is refused by the window,
// as the reader would refuse it.
#include "app/infowin/BioSphereInfo.h"
#include "geometry/blob/BioSphere.h"
#include "geometry/volume/Wax.h"
#include "geometry/volume/WaxKF.h"
#include "scene/document/Document.h"
#include "tests/app/InfoWindowTestSupport.h"

using namespace infotest;

namespace {
// 2^24 values: 1024 on two axes, 16 on the third.
constexpr int32_t kWide = 1024, kThin = 16;

class LargestGridReopensTest : public InfoWindowTest {
protected:
    // Saves the scene as a new document, closes it and opens the file again.
    OSIErr SaveAndReopen() {
        OSIFileSpec spec;
        EXPECT_EQ(spec.SetPath(dir.File("largest.cmf")), kOSINoErr);
        EXPECT_EQ(SaveSceneCMF2(spec), kOSINoErr);
        EXPECT_EQ(CloseDocument(), kOSINoErr);
        EXPECT_EQ(Object::RootList(), nullptr);
        return ReadDocument(spec);
    }
    template <class T> static T* OnlyRoot(OSIType type) {
        Object* found = nullptr;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
            if (o->GetType() != type) continue;
            EXPECT_EQ(found, nullptr);
            found = o;
        }
        return static_cast<T*>(found);
    }
};
} // namespace

TEST_F(LargestGridReopensTest, BioSphereLattice) {
    BioSphere* b = BioSphere::Create();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    const int32_t refused[3] = {kWide, kWide, kThin + 1};
    const int32_t largest[3] = {kWide, kThin, kWide};
    for (const int32_t* typed : {refused, largest}) {
        b->OpenInfoWindow();
        BioSphereInfo* w = Front<BioSphereInfo>();
        ASSERT_NE(w, nullptr);
        for (int a = 0; a < 3; ++a)
            ChangeInt(w, 800 + a, typed[a]);
        Press(w, kInfoOK);
        Pump();
    }
    for (int a = 0; a < 3; ++a)
        ASSERT_EQ(b->gridSize[a], largest[a]) << a;

    ASSERT_EQ(SaveAndReopen(), kOSINoErr);
    auto* back = OnlyRoot<BioSphere>("BSPH"_4cc);
    ASSERT_NE(back, nullptr);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(back->gridSize[a], largest[a]) << a;
}

TEST_F(LargestGridReopensTest, WaxGrid) {
    Wax* wax = Wax::Create(8, 8, 8);
    ASSERT_NE(wax, nullptr);
    wax->size = {100.0f, 100.0f, 100.0f};
    int32_t lo[3], hi[3];
    wax->AddEllipsoid({3.5f, 3.5f, 3.5f}, {2.5f, 2.5f, 2.5f}, 1.5f, lo, hi);
    ASSERT_EQ(wax->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    const int32_t refused[3] = {kWide, kWide, kThin + 1};
    const int32_t largest[3] = {kWide, kThin, kWide};
    for (const int32_t* typed : {refused, largest}) {
        wax->OpenInfoWindow();
        WaxInfo* w = Front<WaxInfo>();
        ASSERT_NE(w, nullptr);
        for (int a = 0; a < 3; ++a)
            ChangeInt(w, 800 + a, typed[a]);
        Press(w, kInfoOK);
        Pump();
        if (typed == refused) {
            // Refused: the window stays with the grid's own resolution.
            ASSERT_EQ(Front<WaxInfo>(), w);
            EXPECT_EQ(wax->grid->nz, 8);
            Press(w, kInfoCancel);
            Pump();
        }
    }
    ASSERT_EQ(wax->grid->nx, largest[0]);
    ASSERT_EQ(wax->grid->ny, largest[1]);
    ASSERT_EQ(wax->grid->nz, largest[2]);
    const int64_t values = int64_t(kWide) * kThin * kWide;
    ASSERT_EQ(static_cast<WaxKF*>(wax->KeyFrames())->ValueCount(), values);
    const int32_t faces = wax->CountFaces(false);
    EXPECT_GT(faces, 0);

    ASSERT_EQ(SaveAndReopen(), kOSINoErr);
    auto* back = OnlyRoot<Wax>("WAX "_4cc);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->grid, nullptr);
    EXPECT_EQ(back->grid->nx, largest[0]);
    EXPECT_EQ(back->grid->ny, largest[1]);
    EXPECT_EQ(back->grid->nz, largest[2]);
    ASSERT_EQ(back->CountKeyFrames(), 1);
    EXPECT_EQ(static_cast<WaxKF*>(back->KeyFrames())->ValueCount(), values);
    // The key was blended into the grid when the document was evaluated: the same surface.
    EXPECT_EQ(back->CountFaces(false), faces);
}

// The BioSphere object: the default blob's mesh, element lists kept in step with the keys,
// storing and blending keys, editing mode, placement and elements that cannot be evaluated.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/blob/BioSphere.h"
#include "geometry/blob/BioSphereKF.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/geometry/VolumeTestSupport.h"

namespace geomtest {
namespace {

// Checks a blob object whose closed mesh is the surface of a field summed over a list of oval
// elements. The object, its keys and its editing grid hold related state: element changes must
// reach the key lists, setting a time blends the keys back into the object, and editing replaces
// the mesh by cells polygonized from a sampled lattice. The tests write element fields directly,
// so a new value shows in the bounds and surface only after Regenerate, Repolygonize or SetTime.
// Expected numbers follow from the default element, centred on the origin with radius 50.
class BioSphereTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        BioSphere::RegisterType();
    }
    // The cast is unchecked, so ask only for times at which the test has set a key on this blob.
    static BioSphereKF* Key(BioSphere* b, float t) {
        return static_cast<BioSphereKF*>(b->FindKeyFrameAt(t));
    }
};

// Averages the vertices' distances from the origin of the object's own space, so it is a radius
// only while the blob is centred there. Casting the first factor makes each product double; an
// object without vertices gives 0.
double MeanRadius(const Object* o) {
    double sum = 0.0;
    int n = 0;
    for (const MeshVertex* v = o->vertices; v; v = v->next, ++n)
        sum += std::sqrt(double(v->position.x) * v->position.x +
                         double(v->position.y) * v->position.y +
                         double(v->position.z) * v->position.z);
    return n ? sum / n : 0.0;
}

TEST_F(BioSphereTest, DefaultBlobIsAClosedSphereOfTheFieldsRadius) {
    BioSphere* b = BioSphere::Create();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Object::RootList(), b);
    EXPECT_EQ(b->GetType(), "BSPH"_4cc);
    ASSERT_EQ(OvalElement::CountList(b->elements), 1);
    EXPECT_EQ(b->elementBounds.min.x, -50.0f);
    EXPECT_EQ(b->elementBounds.max.z, 50.0f);
    const SurfaceTopology t = MeasureSurface(b);
    EXPECT_TRUE(IsClosedSurface(t));
    // V - E + F is 2 for one sphere; a torus would give 0 and two separate spheres 4, though both
    // are closed.
    EXPECT_EQ(t.Euler(), 2);
    // The field's surface is the sphere of radius 50 sqrt(0.555556) = 37.27. The mesh is not
    // shrunk by 30/31 (36.07); the one smoothing step pulls it in by well under a sample step.
    const double r = MeanRadius(b);
    // The lower limit lies above 36.07, so a mesh shrunk by 30/31 fails; the upper one leaves only
    // rounding room over 37.27.
    EXPECT_GT(r, 36.6);
    EXPECT_LT(r, 37.35);
    for (const MeshVertex* v = b->vertices; v; v = v->next) {
        const double d = std::sqrt(double(v->position.x) * v->position.x +
                                   double(v->position.y) * v->position.y +
                                   double(v->position.z) * v->position.z);
        // The mean alone could hide dents and bulges that cancel out, so each vertex is held to it
        // as well.
        EXPECT_NEAR(d, r, 0.5);
    }
    // Faces point outwards.
    int inward = 0;
    for (const MeshFace* f = b->faces; f; f = f->next) {
        const OSIVector3& p = f->corner[0].vertex->position;
        // Position dot normal is the same for any corner of a flat face, so one corner is enough.
        // It is positive for an outward face because the origin lies inside the blob; a zero
        // normal counts as inward.
        inward += p.x * f->normal.x + p.y * f->normal.y + p.z * f->normal.z <= 0.0f;
    }
    EXPECT_EQ(inward, 0);
    // Creation by type code relies on the registration done in SetUp.
    Object* made = Object::Create("BSPH"_4cc);
    ASSERT_NE(made, nullptr);
    EXPECT_GT(made->CountFaces(false), 0);
}

TEST_F(BioSphereTest, NoElementsNoMesh) {
    BioSphere* b = BioSphere::Create();
    b->RemoveElement(b->elements);
    EXPECT_EQ(b->elements, nullptr);
    b->Regenerate();
    EXPECT_EQ(b->CountVertices(false), 0);
    EXPECT_EQ(b->CountFaces(false), 0);
    b->RemoveElement(nullptr); // not in the list: nothing
}

TEST_F(BioSphereTest, ElementOperationsKeepEveryKeyInStep) {
    BioSphere* b = BioSphere::Create();
    ASSERT_EQ(b->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    ASSERT_EQ(b->SetKeyFrameAt(1.0f, kKeyPartsAll), 0);
    ASSERT_EQ(b->AddElement(), 0);
    ASSERT_EQ(b->AddElement(), 0);
    b->elements->radius = 11.0f; // the newest is first everywhere
    Key(b, 0.0f)->elements->radius = 11.0f;
    for (const ObjectKF* k = b->KeyFrames(); k; k = k->next)
        EXPECT_EQ(static_cast<const BioSphereKF*>(k)->CountElements(), 3);
    EXPECT_EQ(OvalElement::CountList(b->elements), 3);
    // The lists run newest, first added, original. Removing position 1 drops the first added one
    // from the object and from both keys, leaving the marked head and the original.
    b->RemoveElement(b->elements->next); // position 1
    EXPECT_EQ(OvalElement::CountList(b->elements), 2);
    for (const ObjectKF* k = b->KeyFrames(); k; k = k->next) {
        const auto* key = static_cast<const BioSphereKF*>(k);
        ASSERT_EQ(key->CountElements(), 2);
        EXPECT_EQ(key->elements->next->radius, 50.0f); // the original element stays last
    }
    EXPECT_EQ(Key(b, 0.0f)->elements->radius, 11.0f);
}

TEST_F(BioSphereTest, KeysStoreCopiesAndBlendIntoTheElements) {
    BioSphere* b = BioSphere::Create();
    b->elements->radius = 40.0f;
    b->elements->centre = {0, 0, 0};
    b->glowIntensity = 2.0f;
    ASSERT_EQ(b->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    b->elements->radius = 60.0f;
    b->elements->centre = {10, 0, 0};
    OSIMatrix moved;
    moved.SetIdentity();
    // Only the second key sees this offset, as the first was stored before the move; halfway
    // between 0 and 4 gives the 2 expected below.
    moved.m[7] = 4.0f;
    b->Transform(moved, 1);
    ASSERT_EQ(b->SetKeyFrameAt(1.0f, kKeyPartsAll), 0);
    EXPECT_NE(Key(b, 0.0f)->elements, b->elements); // a copy, not the object's list
    EXPECT_EQ(Key(b, 0.0f)->elements->radius, 40.0f);
    EXPECT_EQ(Key(b, 0.0f)->glowIntensity, 2.0f);

    ASSERT_EQ(b->SetTime(0.5f, kKeyPartsAll), 0);
    EXPECT_FLOAT_EQ(b->elements->radius, 50.0f);
    EXPECT_FLOAT_EQ(b->elements->centre.x, 5.0f);
    EXPECT_NEAR(b->localMatrix.m[7], 2.0f, 1e-5f);
    // The blended centre 5 plus the blended radius 50 gives 55, so the bounds were recomputed from
    // the blended elements.
    EXPECT_NEAR(b->elementBounds.max.x, 55.0f, 1e-4f); // the mesh followed
    EXPECT_GT(b->CountFaces(false), 0);

    // A key with fewer elements: blending goes only as far as every list reaches.
    ASSERT_EQ(b->AddElement(), 0);
    b->elements->radius = 33.0f;
    // Elements are paired by position, not identity: with its head gone, key 1's element of radius
    // 60 moves up to position 0 and blends with key 0's newest element.
    OvalElement::DeleteAt(&Key(b, 1.0f)->elements, 0);
    ASSERT_EQ(b->SetTime(0.25f, kKeyPartsAll), 0);
    EXPECT_NE(b->elements->radius, 33.0f);             // blended from 50 and 60
    // The 50 is left over from the blend at 0.5. Blending the original's 40 and 60 at a quarter
    // would have given 45.
    EXPECT_FLOAT_EQ(b->elements->next->radius, 50.0f); // past key 1's end: kept
}

TEST_F(BioSphereTest, EditingShowsTheMeshsSurfaceAndFollowsTheElements) {
    BioSphere* b = BioSphere::Create();
    // Without a key the call still returns 0, so success does not mean that editing began;
    // IsEditing tells.
    ASSERT_EQ(b->BeginEditing(), 0); // no key at the document's time
    EXPECT_FALSE(b->IsEditing());
    EXPECT_EQ(b->editGrid, nullptr);
    b->Repolygonize(); // nothing outside editing
    OSIBox3 mesh;
    // Taken before editing starts, while the bounds still come from the mesh, for comparison with
    // the cells' bounds below.
    b->GetBounds(nullptr, &mesh);

    ASSERT_EQ(b->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    ASSERT_EQ(b->BeginEditing(), 0);
    ASSERT_TRUE(b->IsEditing());
    ASSERT_NE(b->editGrid, nullptr);
    OSIBox3 cells;
    b->GetBounds(nullptr, &cells);
    // Same placement as the mesh (which is one smoothing step smaller).
    const float step = 100.0f / 30.0f;
    EXPECT_NEAR(cells.max.x, mesh.max.x, step);
    EXPECT_NEAR(cells.min.y, mesh.min.y, step);
    EXPECT_LT(mesh.max.x, cells.max.x + 0.01f);

    b->elements->radius = 25.0f;
    b->Repolygonize();
    OSIBox3 smaller;
    b->GetBounds(nullptr, &smaller);
    // Halving the radius from 50 to 25 halves the surface, about 37.3 to 18.6; the factor 0.6
    // leaves room for coarse sampling.
    EXPECT_LT(smaller.max.x, 0.6f * cells.max.x);

    // A new lattice size while editing: grid and cells are rebuilt for it.
    b->gridSize[0] = 20;
    b->Repolygonize();
    ASSERT_EQ(b->editGrid->nx, 20);
    b->GetBounds(nullptr, &smaller);
    EXPECT_GT(smaller.max.x, 10.0f);

    ASSERT_EQ(b->EndEditing(), 0);
    EXPECT_FALSE(b->IsEditing());
    EXPECT_EQ(b->editGrid, nullptr);
    EXPECT_TRUE(IsClosedSurface(b));
}

TEST_F(BioSphereTest, EditingGridHoldsTheSummedFieldAtEveryLatticePoint) {
    BioSphere* b = BioSphere::Create();
    // Three different sizes, so that an index with swapped axes cannot pass.
    b->gridSize[0] = 20;
    b->gridSize[1] = 17;
    b->gridSize[2] = 23;
    // Overlapping blobs, one carving, one with a short (unnormalised) direction whose field
    // reaches past its box, one flattened.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(b->AddElement(), 0);
    // The head is the element added last; the three steps along the list leave the original
    // default element unchanged at the end.
    OvalElement* e = b->elements;
    e->centre = {30, 10, -5};
    e->radius = 35.0f;
    e->energy = -0.8f;
    e = e->next;
    e->centre = {-40, 0, 10};
    e->radius = 20.0f;
    e->direction = {0.5f, 0.0f, 0.0f};
    e = e->next;
    e->centre = {0, -30, 0};
    e->oblateness = 0.3f;
    e->direction = {0.0f, 0.6f, 0.8f};
    ASSERT_EQ(b->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    ASSERT_EQ(b->BeginEditing(), 0);
    ASSERT_NE(b->editGrid, nullptr);
    const OSIBox3& bounds = b->elementBounds;
    // The outermost lattice points are a border, so 20 points leave 18 samples across the bounds.
    // Each sits in the middle of its step: x = 1 is half a step above the minimum and x = 18 half
    // a step below the maximum.
    const float step[3] = {(bounds.max.x - bounds.min.x) / 18.0f,
                           (bounds.max.y - bounds.min.y) / 15.0f,
                           (bounds.max.z - bounds.min.z) / 21.0f};
    int inside = 0;
    for (int y = 0; y < 17; ++y)
        for (int z = 0; z < 23; ++z)
            for (int x = 0; x < 20; ++x) {
                const float got = b->editGrid->Values()[b->editGrid->Index(x, y, z)];
                if (x == 0 || y == 0 || z == 0 || x == 19 || y == 16 || z == 22) {
                    // The border keeps the value of an empty field, which is outside, so the
                    // surface closes before the lattice ends.
                    ASSERT_EQ(got, -1.0f);
                    continue;
                }
                const OSIVector3 p{bounds.min.x + (float(x) - 0.5f) * step[0],
                                   bounds.min.y + (float(y) - 0.5f) * step[1],
                                   bounds.min.z + (float(z) - 0.5f) * step[2]};
                float v = -1.0f;
                // The comparison below is exact, so the sum must start at -1 and add the elements
                // in list order; another order could round differently.
                for (const OvalElement* el = b->elements; el; el = el->next)
                    v += el->Evaluate(p);
                // Only the final sum is capped at 1. A running 1.4 followed by -0.8 gives 0.6,
                // where capping early would give 0.2. Values below -1, which carving can cause,
                // are kept.
                ASSERT_EQ(got, v > 1.0f ? 1.0f : v) << x << " " << y << " " << z;
                inside += v >= 0.0f;
            }
    // Guards against a match between two fields that are empty everywhere.
    EXPECT_GT(inside, 50);
}

TEST_F(BioSphereTest, TransformModes) {
    BioSphere* b = BioSphere::Create();
    OSIMatrix m;
    m.SetIdentity();
    m.m[3] = 2.0f;
    b->Transform(m, 1);
    EXPECT_EQ(b->localMatrix.m[3], 2.0f);
    b->Transform(m, 0); // a root object: premultiplied
    EXPECT_EQ(b->localMatrix.m[3], 4.0f);
    // The low bits are 0, so this acts as mode 0 and adds another 2 to the offset.
    b->Transform(m, int32_t(0x80000000u)); // the high bit changes nothing
    EXPECT_EQ(b->localMatrix.m[3], 6.0f);
    // A mode that is neither 0 nor 1 leaves the matrix as it was.
    b->Transform(m, 7);
    EXPECT_EQ(b->localMatrix.m[3], 6.0f);
    EXPECT_EQ(b->elements->centre.x, 0.0f); // the elements stay in the object's space
}

TEST_F(BioSphereTest, NonFiniteElementsStayOutOfTheBoundsAndTheField) {
    BioSphere* b = BioSphere::Create();
    const int32_t faces = b->CountFaces(false);
    ASSERT_EQ(b->AddElement(), 0);
    b->elements->centre = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    ASSERT_EQ(b->AddElement(), 0);
    b->elements->radius = std::numeric_limits<float>::infinity();
    ASSERT_EQ(b->AddElement(), 0);
    // Centre and radius are finite here, so a check of the element's box alone would let it
    // through, and a NaN added to a sample stays NaN.
    b->elements->energy = std::numeric_limits<float>::quiet_NaN();
    b->elements->radius = 5.0f;
    b->Regenerate();
    EXPECT_EQ(b->elementBounds.min.x, -50.0f);
    EXPECT_EQ(b->elementBounds.max.y, 50.0f);
    // The same face count as before shows that the good element is meshed as if it were alone.
    EXPECT_EQ(b->CountFaces(false), faces);
    EXPECT_TRUE(IsClosedSurface(b));
}

} // namespace
} // namespace geomtest

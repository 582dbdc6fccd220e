/*
 * Picks with rays and transforms vertices to view space, using one triangle that the object's own
 * matrix moves ten units along z. Both tests build it with the same helper, then compare the hit
 * result and distance, or the view positions left in the vertex list, with numbers worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using ObjectPickTest = SceneTest;

// One triangle in the plane z = 0 of an object moved by (0, 0, 10).
TestObject* Triangle() {
    auto* o = new TestObject;
    o->local.Translate(0, 0, 10);
    MeshVertex* v[3];
    const OSIVector3 corners[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    // Prepending from the last corner leaves v[0] at the head and v[1] after it, the order the
    // view test reads.
    for (int i = 2; i >= 0; --i) {
        v[i] = new MeshVertex;
        v[i]->position = corners[i];
        v[i]->next = o->vertices;
        o->vertices = v[i];
    }
    auto* f = new MeshFace;
    for (int i = 0; i < 3; ++i)
        f->corner[i].vertex = v[i];
    o->faces = f;
    return o;
}

TEST_F(ObjectPickTest, FacesArePickedInWorldSpace) {
    TestObject* o = Triangle();
    float d = 0;
    EXPECT_EQ(o->PickDistance(OSIRay{{2, 2, 50}, {0, 0, -1}}, &d), 2);
    EXPECT_FLOAT_EQ(d, 40.0f);
    EXPECT_EQ(o->PickDistance(OSIRay{{20, 20, 50}, {0, 0, -1}}, &d), 0);
    EXPECT_FLOAT_EQ(d, 10000000.0f);
    // A hit behind the origin counts, without a distance.
    EXPECT_EQ(o->PickDistance(OSIRay{{2, 2, 0}, {0, 0, -1}}, &d), 2);
    EXPECT_FLOAT_EQ(d, 10000000.0f);
}

TEST_F(ObjectPickTest, ViewPositionsThroughMatrixAndWorld) {
    TestObject* o = Triangle();
    OSIMatrix m;
    m.SetIdentity();
    m.Scale(2, 2, 2);
    MeshVertex* v = o->TransformToView(m);
    ASSERT_EQ(v, o->vertices);
    // The second corner (10, 0, 0) is moved to (10, 0, 10) by the object and then doubled by m to
    // (20, 0, 20).
    EXPECT_EQ(v->next->viewPosition.x, 20.0f);
    EXPECT_EQ(v->next->viewPosition.z, 20.0f);
    EXPECT_EQ(v->next->position.z, 0.0f);
    TestObject empty;
    EXPECT_EQ(empty.TransformToView(m), nullptr);
}

} // namespace
} // namespace scenetest

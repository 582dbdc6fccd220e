// Boolean inputs placed by their local matrices (one also by a parent's): cubes touching face to
// face and boxes sharing part of a face. The engine works on the float world positions a bake
// of each input gives, so its results are checked against CGAL's corefinement of exactly those
// positions, each made here by transforming the object-space vertex by the world matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "geometry/boolean/BooleanStages.h"
#include "tests/geometry/boolean/BooleanTestSupport.h"

namespace booltest {
namespace {

// The box lo..hi, wound outwards (the cube's corners, stretched).
Mesh* Box(OSIVector3 lo, OSIVector3 hi) {
    Mesh* m = Cube(1.0f);
    for (MeshVertex* v = m->vertices; v; v = v->next) {
        v->position.x = v->position.x < 0 ? lo.x : hi.x;
        v->position.y = v->position.y < 0 ? lo.y : hi.y;
        v->position.z = v->position.z < 0 ? lo.z : hi.z;
    }
    m->Update();
    return m;
}

// Moves by the offset, turns by the angle about the axis, then moves by the step in the turned
// frame: world = T(offset) R T(step).
OSIMatrix Placement(OSIVector3 offset, float angle, OSIVector3 axis, OSIVector3 step) {
    OSIMatrix m;
    m.SetIdentity();
    m.Translate(offset.x, offset.y, offset.z);
    m.Rotate(angle, axis.x, axis.y, axis.z);
    m.Translate(step.x, step.y, step.z);
    return m;
}

// The vertices where the world matrix puts them, as floats.
Indexed WorldIndexed(Object* m) {
    Indexed out = IndexedOf(m);
    const OSIMatrix world = m->GetWorldMatrix();
    size_t i = 0;
    for (const MeshVertex* v = m->vertices; v; v = v->next, i += 3) {
        const OSIVector3 p = MatrixTransformPoint(world, v->position);
        out.xyz[i] = p.x;
        out.xyz[i + 1] = p.y;
        out.xyz[i + 2] = p.z;
    }
    return out;
}

struct Placed {
    const char* name;
    OSIVector3 loA, hiA, loB, hiB;
    OSIVector3 stepB; // B's placement: A's, then this step in A's turned frame
    bool parented;    // A sits under a scaling parent, B carries the parent's scale itself
};

const OSIVector3 kOffset{0.3f, 0.1f, -0.2f};
const OSIVector3 kAxis{1.0f, 2.0f, 3.0f};
constexpr float kAngle = 0.7f;

const Placed kPlaced[] = {
    {"touching cubes",
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f},
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f},
     {1.0f, 0.0f, 0.0f},
     false},
    {"touching cubes, shifted",
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f},
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f},
     {1.0f, 0.3f, 0.2f},
     false},
    {"box outside sharing part of a face",
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f},
     {0.5f, -0.2f, -0.3f},
     {0.9f, 0.7f, 0.3f},
     {0.0f, 0.0f, 0.0f},
     false},
    {"touching cubes under a parent",
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f},
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f},
     {1.0f, 0.0f, 0.0f},
     true},
};

TEST_F(BooleanTest, InputsPlacedByMatricesMatchCorefinementOfTheirWorldFloats) {
    for (const Placed& c : kPlaced) {
        for (int32_t op : {kBooleanUnion, kBooleanSubtract, kBooleanIntersection}) {
            Mesh* a = Box(c.loA, c.hiA);
            Mesh* b = Box(c.loB, c.hiB);
            Mesh* parent = nullptr;
            a->localMatrix = Placement(kOffset, kAngle, kAxis, {0, 0, 0});
            b->localMatrix = Placement(kOffset, kAngle, kAxis, c.stepB);
            if (c.parented) {
                parent = Cube(0.1f);
                parent->localMatrix.SetIdentity();
                parent->localMatrix.Scale(1.5f, 0.75f, 1.25f);
                a->Unlink();
                parent->AddChild(a);
                OSIMatrix scaled;
                parent->localMatrix.Multiply(scaled, b->localMatrix);
                b->localMatrix = scaled;
            }
            const double reference = CgalBooleanVolume(WorldIndexed(a), WorldIndexed(b), op);
            ASSERT_FALSE(std::isnan(reference)) << c.name << " " << char(op);
            Mesh* r = BooleanMeshes(a, b, op);
            ASSERT_NE(r, nullptr) << c.name << " " << char(op);
            const double volume = SignedVolume(r);
            std::printf("%-36s %c  volume %.6f  CGAL %.6f  faces %d\n", c.name, char(op), volume,
                        reference, r->CountFaces(false));
            EXPECT_NEAR(volume, reference, 1e-6 + 1e-3 * std::fabs(reference))
                << c.name << " " << char(op);
            EXPECT_TRUE(ClosedApartFromSeams(r)) << c.name << " " << char(op);
            delete r;
            delete a;
            delete b;
            delete parent;
        }
    }
    EXPECT_TRUE(shell.errors.empty());
}

// Preparing the inputs gives every vertex the float world position a bake makes, as doubles:
// vertices of two inputs that meet in world space meet in the doubles too. The positions stay.
TEST_F(BooleanTest, PreparedDoublesAreTheBakedWorldFloats) {
    const Placed& c = kPlaced[sizeof(kPlaced) / sizeof(kPlaced[0]) - 1]; // under a parent
    Mesh* parent = Cube(0.1f);
    parent->localMatrix.SetIdentity();
    parent->localMatrix.Scale(1.5f, 0.75f, 1.25f);
    Mesh* a = Box(c.loA, c.hiA);
    Mesh* b = Box(c.loB, c.hiB);
    a->localMatrix = Placement(kOffset, kAngle, kAxis, {0, 0, 0});
    b->localMatrix = Placement(kOffset, kAngle, kAxis, c.stepB);
    a->Unlink();
    parent->AddChild(a);
    const InputSnapshot beforeA(a), beforeB(b);
    {
        BooleanPipeline run(a, b, kBooleanUnion);
        ASSERT_EQ(run.Prepare(), kOSINoErr);
        int checked = 0, differing = 0;
        for (Mesh* m : {a, b}) {
            const OSIMatrix world = m->GetWorldMatrix();
            for (const MeshVertex* v = m->vertices; v; v = v->next, ++checked) {
                const OSIVector3 p = MatrixTransformPoint(world, v->position);
                differing += v->work[0] != double(p.x) || v->work[1] != double(p.y) ||
                             v->work[2] != double(p.z);
            }
        }
        EXPECT_EQ(checked, 16);
        EXPECT_EQ(differing, 0);
    } // a pipeline that neither failed nor gave its result puts the inputs back
    EXPECT_TRUE(InputSnapshot(a) == beforeA);
    EXPECT_TRUE(InputSnapshot(b) == beforeB);
    delete a;
    delete b;
    delete parent;
}

} // namespace
} // namespace booltest

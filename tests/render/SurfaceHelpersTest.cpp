// The shading helpers: the interpolated normal of flat and smooth faces, the bump of a constant
// height, and the mirror and refraction directions, total reflection included.
#include <cmath>

#include "materials/elements/ConstantElements.h"
#include "render/surface/SurfaceHelpers.h"
#include "tests/render/RenderTestSupport.h"

namespace rendertest {
namespace {

using SurfaceHelpersTest = RenderTest;

void ExpectVector(const OSIVector3& v, float x, float y, float z, float eps = 1e-6f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

TEST_F(SurfaceHelpersTest, InterpolatedNormalOfFlatAndSmoothFaces) {
    Mesh* m = AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    MeshFace* f = m->faces;
    const OSIVector3 normals[3] = {{0.6f, 0, 0.8f}, {0, 0.6f, 0.8f}, {-0.6f, 0, 0.8f}};
    int k = 0;
    for (MeshVertex* v = m->vertices; v; v = v->next)
        v->normal = normals[k++];
    f->normal = {0, 0, 1};
    OSIVector3 n;
    f->flags = kFaceFlatCorners;
    for (float u : {0.0f, 0.3f, 1.0f})
        for (float v : {0.0f, 0.25f, 0.7f}) {
            InterpolateFaceNormal(f, n, u, v);
            ExpectVector(n, 0, 0, 1, 0);
        }
    f->flags = 0;
    ExpectVector(InterpolateFaceNormal(f, n, 0, 0), 0.6f, 0, 0.8f, 0);
    ExpectVector(InterpolateFaceNormal(f, n, 0.5f, 0.5f), -0.3f, 0.3f, 0.8f);
    f->flags = 0x2; // corner 1 flat
    ExpectVector(InterpolateFaceNormal(f, n, 0.5f, 0), 0.3f, 0, 0.9f);
}

TEST_F(SurfaceHelpersTest, ConstantBumpKeepsTheNormalOnTheFaceSide) {
    AddCamera();
    Mesh* m = AddMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
    ShaderElement* height = SEValue::CreateValue(0.4f);
    ASSERT_NE(height, nullptr);
    Shader* shader = static_cast<Shader*>(m->shader);
    ASSERT_TRUE(shader->SetChannel(7, height));
    RenderFrame frame;
    Object::BuildFlatList();
    ASSERT_EQ(frame.Build(), 0);
    const HalfSampleSteps steps{0.05f, 0.05f};
    const float k[3] = {0.5f, 0.5f, 0.5f};
    // (P1 - P0) x (P2 - P0) points along +z.
    OSIVector3 n{0, 0, 1};
    BumpNormal(n, 0.2f, 0.3f, k, shader, m->faces, steps);
    ExpectVector(n, 0, 0, 1);
    n = {0, 0, -1};
    BumpNormal(n, 0.2f, 0.3f, k, shader, m->faces, steps);
    ExpectVector(n, 0, 0, 1); // the negation of the incoming normal
}

TEST(DirectionsTest, ReflectAndRefract) {
    OSIVector3 r;
    ReflectVector({0, 0, -1}, {0, 0, 1}, r);
    ExpectVector(r, 0, 0, 1, 0);
    const OSIVector3 d{0.6f, 0, -0.8f};
    RefractVector(d, {0, 0, 1}, 1.0f, r);
    ExpectVector(r, 0.6f, 0, -0.8f, 0);
    RefractVector({1, 0, 0}, {0, 0, 1}, 1.5f, r); // along the surface
    ExpectVector(r, 1, 0, 0, 0);
    // Index 1.5: length 1.5, sine of the angle divided by the index.
    RefractVector(d, {0, 0, 1}, 1.5f, r);
    EXPECT_NEAR(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z), 1.5f, 1e-5f);
    EXPECT_NEAR(r.x / 1.5f, 0.6f / 1.5f, 1e-6f);
    // Index 0.5 at 80 degrees lies beyond the critical angle: the ray is reflected.
    const float a = 80.0f * 3.14159265f / 180.0f;
    RefractVector({std::sin(a), 0, -std::cos(a)}, {0, 0, 1}, 0.5f, r);
    ASSERT_FALSE(std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.z));
    ExpectVector(r, std::sin(a), 0, std::cos(a));
}

} // namespace
} // namespace rendertest

// Test support of the FX tools on meshes: a document (so the journal works) holding a cylinder
// standing on the y axis with a keyframe now, a tool context aimed at it, and the drags and
// steps the FX take.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/tools/TaskRecording.h"
#include "app/tools/Tool.h"
#include "geometry/mesh/Mesh.h"
#include "platform/draw/OSINoise.h"
#include "platform/io/OSIFile.h"
#include "platform/host/Host.h"
#include "scene/camera/Camera.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "scene/light/Light.h"
#include "scene/world/World.h"
#include "tests/fixtures/TempDir.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace fxmesh {

using Points = std::vector<OSIVector3>;

// Rings of 8 vertices of radius 20 at y = -50, -25, 0, 25 and 50 (ring r, vertex k at angle
// k x 45 degrees from +x towards +z), joined by quads split in two; no caps.
constexpr int kRings = 5, kAround = 8;
constexpr float kRadius = 20.0f, kHeight = 100.0f;
inline Mesh* Cylinder() {
    Points points;
    std::vector<geomtest::Tri> tris;
    for (int r = 0; r < kRings; ++r)
        for (int k = 0; k < kAround; ++k) {
            const double a = k * 6.283185307179586 / kAround;
            points.push_back({float(kRadius * std::cos(a)), -50.0f + 25.0f * float(r),
                              float(kRadius * std::sin(a))});
        }
    for (int r = 0; r + 1 < kRings; ++r)
        for (int k = 0; k < kAround; ++k) {
            const int a = r * kAround + k, b = r * kAround + (k + 1) % kAround;
            tris.push_back({a, a + kAround, b + kAround});
            tris.push_back({a, b + kAround, b});
        }
    Mesh* m = geomtest::MakeMesh(points, tris);
    if (m)
        for (MeshVertex* v = m->vertices; v; v = v->next) v->colour = 0xFF336699u;
    return m;
}
inline int At(int ring, int k) {
    return ring * kAround + k;
}

inline Points Positions(const Object* o) {
    Points out;
    for (MeshVertex* v = o->vertices; v; v = v->next)
        out.push_back(v->position);
    return out;
}
using Colours = std::vector<uint32_t>;
inline Colours ColoursOf(const Object* o) {
    Colours out;
    for (MeshVertex* v = o->vertices; v; v = v->next)
        out.push_back(v->colour);
    return out;
}
inline bool SameBytes(const Points& a, const Points& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}
inline float Distance(const OSIVector3& a, const OSIVector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// A turned frame: 30 degrees about y, then 20 about x, moved a little.
inline OSIMatrix TurnedFrame() {
    OSIMatrix m;
    m.SetEulerRotation(0.35f, 0.52f, 0.0f);
    m[3] = 5.0f;
    m[7] = -3.0f;
    m[11] = 2.0f;
    return m;
}

// The points as a free mesh (every mask byte 255) of one triangle over the first three.
inline std::unique_ptr<Mesh> FreeMesh(const Points& points) {
    std::unique_ptr<Mesh> m(geomtest::MakeMesh(points, {{0, 1, 2}}));
    if (m)
        for (MeshVertex* v = m->vertices; v; v = v->next)
            v->colour = 0xFFFFFFFFu;
    return m;
}
// A fan about the origin in the x-y plane: the centre, (1, 0), then (10, 0), (0, 10),
// (-10, 0), (0, -10), all at z = 2.
inline std::unique_ptr<Mesh> Fan() {
    std::unique_ptr<Mesh> m(
        geomtest::MakeMesh({{0, 0, 2}, {1, 0, 2}, {10, 0, 2}, {0, 10, 2}, {-10, 0, 2}, {0, -10, 2}},
                           {{0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 2}, {0, 1, 2}}));
    for (MeshVertex* v = m->vertices; v; v = v->next)
        v->colour = 0xFFFFFFFFu;
    return m;
}
inline Points InFrame(const Points& p, const OSIMatrix& frame) {
    Points out;
    for (const OSIVector3& q : p)
        out.push_back(MatrixTransformPoint(frame, q));
    return out;
}

class FXMeshTest : public geomtest::GeometryTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(HostStartup(HostBackendKind::kHeadless)); // counts the beeps
        GeometryTest::SetUp();
        Camera::RegisterTypes();
        Light::RegisterTypes();
        Project::RegisterType();
        World::RegisterType();
        ASSERT_EQ(OSIInitNoise(), 0);
        savedFolder_ = OSIProgramFolder();
        OSISetProgramFolder(BuildDir() + "/Quelvaris"); // the FX names
        OSISetUserResourceFolder(folder.File("user"));
        shell.path = folder.File("fx.cmf");
        SetDocumentShell(&shell);
        ASSERT_EQ(NewDocument(), 0);
        mesh = Cylinder();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        c.object = mesh;
        c.viewRotation.SetIdentity();
    }
    void TearDown() override {
        SetRecordingStream(nullptr);
        EXPECT_EQ(UndoCancel(), 0);
        SetDocumentShell(nullptr);
        EXPECT_EQ(CloseDocument(), 0);
        OSISetUserResourceFolder("");
        OSISetProgramFolder(savedFolder_);
        GeometryTest::TearDown();
        HostShutdown();
    }
    // Set-up and one apply at the amount, in the frame.
    int32_t Drag(Tool& fx, float amount, const OSIMatrix& frame) {
        c.viewRotation = frame;
        c.currentUnit.x = amount;
        (void)fx.MouseDown(&c);
        return fx.MouseDrag(&c);
    }
    int32_t Drag(Tool& fx, float amount) {
        OSIMatrix identity;
        identity.SetIdentity();
        return Drag(fx, amount, identity);
    }
    // A whole stroke: set-up, apply, commit.
    int32_t Stroke(Tool& fx, float amount) {
        (void)Drag(fx, amount);
        return fx.MouseUp(&c);
    }
    // The positions put back (a set-up saves whatever the mesh holds).
    void Restore(const Points& points) {
        size_t i = 0;
        for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i)
            v->position = points[i];
    }
    MeshVertex* Vertex(int i) const { return geomtest::VertexTable(mesh)[size_t(i)]; }

    TempDir folder;
    geomtest::TestShell shell;
    Mesh* mesh = nullptr;
    ToolContext c;

private:
    std::string savedFolder_;
};

} // namespace fxmesh

// The mesh creation tools on the camera view's default scene: the counts and closedness of the
// built shapes, the three-click protocol, where each shape lands, the undo step, the options
// windows, and the counts outside their ranges, refused before anything is allocated.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/desk/AppDeskWindow.h"
#include "geometry/mesh/Mesh.h"
#include "platform/host/Host.h"
#include "scene/camera/CameraFixed.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/create/CreateTestSupport.h"
#include "tests/fixtures/AllocationFailure.h"
#include "tests/fixtures/ClosedSurface.h"
#include "tests/fixtures/PeakHeap.h"
#include "tools/create/CTNewMeshTools.h"
#include "tools/create/ComposerTools.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIWindowTemplate.h"

namespace {

using createtest::WorldPoints;

struct Box3 {
    OSIVector3 lo, hi;
};

Box3 WorldBox(Object* o) {
    const std::vector<OSIVector3> p = WorldPoints(o);
    Box3 b{p.at(0), p.at(0)};
    for (const OSIVector3& v : p) {
        b.lo = {std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z)};
        b.hi = {std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z)};
    }
    return b;
}

// Six times the enclosed volume, from the faces' own corners (double precision).
double SignedVolume(const Object* o) {
    double v = 0.0;
    for (const MeshFace* f = o->faces; f; f = f->next) {
        const OSIVector3 &a = f->corner[0].vertex->position, &b = f->corner[1].vertex->position,
                         &c = f->corner[2].vertex->position;
        v += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
             double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
             double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return v / 6.0;
}

int64_t FacesWithArea(const Object* o) {
    int64_t n = 0;
    for (const MeshFace* f = o->faces; f; f = f->next) {
        const OSIVector3 &a = f->corner[0].vertex->position, &b = f->corner[1].vertex->position,
                         &c = f->corner[2].vertex->position;
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        n += std::sqrt(cx * cx + cy * cy + cz * cz) > 1e-6;
    }
    return n;
}

int VertexIndex(const Object* o, const MeshVertex* v) {
    int i = 0;
    for (const MeshVertex* p = o->vertices; p; p = p->next, ++i)
        if (p == v) return i;
    return -1;
}

std::set<Object*> Roots() {
    std::set<Object*> s;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        s.insert(o);
    return s;
}

// Every root object's record, in scene order.
std::vector<uint8_t> SceneBytes() {
    OSIFile f;
    EXPECT_EQ(f.OpenScratch(), kOSINoErr);
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        EXPECT_EQ(o->Write(&f, nullptr, 0xFFFFFFFF), kOSINoErr);
    std::vector<uint8_t> bytes(size_t(f.Length()));
    EXPECT_EQ(f.Seek(0, 0), kOSINoErr);
    if (!bytes.empty()) {
        EXPECT_EQ(f.Read(bytes.data(), int32_t(bytes.size())), kOSINoErr);
    }
    (void)f.Close();
    return bytes;
}

class NewMeshToolsTest : public camtest::CameraViewTest {
protected:
    void SetUp() override {
        RegisterComposerTools(); // before the tool set is made
        CameraViewTest::SetUp();
        sphere = Find<CTNewMeshSphere>("ctMS"_4cc);
        cylinder = Find<CTNewMeshCylinder>("ctMC"_4cc);
        cube = Find<CTNewMeshCube>("ctMB"_4cc);
        cone = Find<CTNewMeshCone>("ctMN"_4cc);
        torus = Find<CTNewMeshTorus>("ctMT"_4cc);
        plane = Find<CTNewMeshPlane>("ctMP"_4cc);
        ASSERT_TRUE(sphere && cylinder && cube && cone && torus && plane);
        ASSERT_NE(gAppDesk, nullptr);
        before = Roots();
        ClearMessage();
    }
    template <class T> static T* Find(OSIType id) { return dynamic_cast<T*>(Tool::FindTool(id)); }

    // The root objects added since SetUp (or the last call), in scene order.
    std::vector<Object*> Added() {
        std::vector<Object*> out;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            if (!before.count(o)) out.push_back(o);
        before = Roots();
        return out;
    }
    // The one mesh the last build added, or null.
    Object* Built() {
        const std::vector<Object*> a = Added();
        EXPECT_LE(a.size(), 1u);
        return a.size() == 1 ? a[0] : nullptr;
    }
    static void ClearMessage() { gAppDesk->SetMessage(OSIString()); }
    // True when the out-of-memory report is on the message line (it is cleared).
    static bool ReportedNoMemory() {
        const bool shown = allocfail::SaysNoMemory(gAppDesk->GetMessage().Std());
        ClearMessage();
        return shown;
    }

    // An event of the free camera's view whose pick ray runs from the eye through `through`;
    // the work-plane point is where that ray meets the ground.
    ToolContext Through(const OSIVector3& through, Camera* cam = nullptr) {
        cam = cam ? cam : camera;
        ToolContext c{};
        c.camera = cam;
        OSIVector3 eye;
        cam->GetWorldEye(eye);
        OSIVector3 d{through.x - eye.x, through.y - eye.y, through.z - eye.z};
        Vector3Normalize(d);
        c.pickRay.origin = eye;
        c.pickRay.direction = d;
        const float t = -eye.y / d.y;
        c.planePoint = {eye.x + d.x * t, 0.0f, eye.z + d.z * t};
        return c;
    }
    // The whole three-click gesture in the free camera's view: press at a, drag and release
    // at b, the pointer `height` above b, press there. Answers the last press's flags.
    int32_t ThreeClicks(CTNewMesh3Points* tool, const OSIVector3& a, const OSIVector3& b,
                        float height) {
        ToolContext c = Through(a);
        (void)(tool->MouseDown(&c) | tool->MouseDrag(&c));
        c = Through(b);
        (void)tool->MouseDrag(&c);
        (void)tool->MouseUp(&c);
        c = Through({b.x, b.y + height, b.z});
        (void)tool->Idle(&c);
        const int32_t r = tool->MouseDown(&c) | tool->MouseDrag(&c);
        (void)tool->MouseUp(&c);
        return r;
    }

public:
    std::set<Object*> before;
    CTNewMeshSphere* sphere = nullptr;
    CTNewMeshCylinder* cylinder = nullptr;
    CTNewMeshCube* cube = nullptr;
    CTNewMeshCone* cone = nullptr;
    CTNewMeshTorus* torus = nullptr;
    CTNewMeshPlane* plane = nullptr;
};

TEST_F(NewMeshToolsTest, CountsAndClosedSurfaces) {
    struct Case {
        const char* what;
        std::function<void(NewMeshToolsTest&)> build;
        int64_t vertices, faces; // -1: nothing may be built (257)
        int euler;               // 3: an open surface, not checked
        int64_t withArea = -1;
    };
    auto cyl = [](int gen, int nc, int nh, int rim) {
        return [=](NewMeshToolsTest& t) {
            t.cylinder->generated = gen;
            t.cylinder->capRings = nc;
            t.cylinder->heightSegments = nh;
            t.cylinder->rimDoubling = rim;
            t.cylinder->r1 = 30;
            t.cylinder->h = 40;
            t.cylinder->BuildMesh();
        };
    };
    auto box = [](int n, int split) {
        return [=](NewMeshToolsTest& t) {
            t.cube->generate = 1;
            t.cube->subdivisions = n;
            t.cube->splitEdges = split;
            t.cube->p0 = {0, 0, 0};
            t.cube->p1 = {20, 0, 30};
            t.cube->h = 10;
            t.cube->BuildMesh();
        };
    };
    auto cone = [](int sharp, int side, int base) {
        return [=](NewMeshToolsTest& t) {
            t.cone->lathe = 1;
            t.cone->sharpEdges = sharp;
            t.cone->sideSteps = side;
            t.cone->baseSteps = base;
            t.cone->r1 = 30;
            t.cone->h = 40;
            t.cone->BuildMesh();
        };
    };
    auto sph = [](int n) {
        return [=](NewMeshToolsTest& t) {
            t.sphere->generated = 1;
            t.sphere->subdivisions = n;
            t.sphere->centre = {0, 0, 0};
            t.sphere->current = {25, 0, 0};
            t.sphere->BuildSphere();
        };
    };
    const Case cases[] = {
        {"cylinder, initial settings", cyl(1, 4, 4, 1), 314, 624, 2},
        {"cylinder without rim doubling", cyl(1, 4, 4, 0), 266, 528, 2},
        {"cylinder, 0 cap rings", cyl(1, 0, 4, 1), 2 + 5 * 24, 2 * 24 * 5, 2},
        {"cylinder, 1 cap ring, 1 height segment, no doubling", cyl(1, 1, 1, 0), 50, 96, 2},
        {"cylinder profile of 2 points", cyl(1, 0, 1, 0), -1, -1, 2},
        {"stock cylinder", cyl(0, 4, 4, 1), kStockVertices, kStockFaces, 2},
        {"torus",
         [](NewMeshToolsTest& t) { t.torus->r1 = 40, t.torus->r2 = 10, t.torus->BuildMesh(); }, 576,
         1152, 0},
        {"generated sphere, initial settings", sph(24), 554, 1104, 2},
        {"sphere, n = 1", sph(1), -1, -1, 2},
        {"plane on one press",
         [](NewMeshToolsTest& t) {
             t.plane->buildOnPress = 1;
             ToolContext c{};
             c.planePoint = {5, 0, 7};
             (void)t.plane->MouseDown(&c);
             t.plane->buildOnPress = 0;
         },
         1089, 2048, 3},
        {"box n = 12 split", box(12, 1), 1014, 2024, 2},
        {"box n = 12 welded", box(12, 0), 866, 1728, 2, 1728},
        {"box n = 1 welded", box(1, 0), 8, 12, 2, 12},
        {"box n = 1 split", box(1, 1), 24, 44, 2, 12},
        {"lathe cone", cone(1, 4, 4), 218, 432, 2},
        {"lathe cone without sharp edges", cone(0, 4, 4), 170, 336, 2},
        {"lathe cone, side 1, base 0, not sharp", cone(0, 1, 0), -1, -1, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ClearMessage();
        k.build(*this);
        Object* o = Built();
        if (k.vertices < 0) {
            EXPECT_EQ(o, nullptr);
            EXPECT_TRUE(ReportedNoMemory());
            continue;
        }
        ASSERT_NE(o, nullptr);
        EXPECT_FALSE(ReportedNoMemory());
        const SurfaceTopology t = MeasureSurface(o);
        EXPECT_EQ(t.vertices, k.vertices);
        EXPECT_EQ(t.faces, k.faces);
        if (k.withArea >= 0) {
            EXPECT_EQ(FacesWithArea(o), k.withArea);
        }
        if (k.euler == 3) continue;
        EXPECT_TRUE(IsClosedSurface(t));
        EXPECT_EQ(t.open + t.overused, 0);
        EXPECT_EQ(t.Euler(), k.euler);
        EXPECT_GT(SignedVolume(o), 0.0);
    }
}

TEST_F(NewMeshToolsTest, ShapeDetails) {
    // 0 cap rings: the two poles are the profile's rim points at angle 0.
    cylinder->generated = 1;
    cylinder->capRings = 0;
    cylinder->r1 = 30;
    cylinder->h = 40;
    cylinder->BuildMesh();
    Object* o = Built();
    ASSERT_NE(o, nullptr);
    // Every vertex, the poles included, lies on the radius: none on the axis.
    int offRadius = 0;
    for (const MeshVertex* v = o->vertices; v; v = v->next)
        offRadius += std::fabs(std::hypot(v->position.x, v->position.z) - 30.0) > 1e-3;
    EXPECT_EQ(offRadius, 0);

    // The welded n = 1 box: its bottom quad is (0, 3, 2, 1).
    cube->generate = 1;
    cube->subdivisions = 1;
    cube->splitEdges = 0;
    cube->p0 = {0, 0, 0};
    cube->p1 = {10, 0, 10};
    cube->h = 10;
    cube->BuildMesh();
    o = Built();
    ASSERT_NE(o, nullptr);
    // The faces in list order: 8 band faces, then the bottom quad and the top quad.
    const MeshFace* f = o->faces;
    for (int i = 0; i < 8; ++i)
        f = f->next;
    const int quad[6] = {
        VertexIndex(o, f->corner[0].vertex),       VertexIndex(o, f->corner[1].vertex),
        VertexIndex(o, f->corner[2].vertex),       VertexIndex(o, f->next->corner[0].vertex),
        VertexIndex(o, f->next->corner[1].vertex), VertexIndex(o, f->next->corner[2].vertex)};
    EXPECT_EQ(std::vector<int>(quad, quad + 6), (std::vector<int>{0, 3, 2, 0, 2, 1}));
    int i = 0;
    for (const MeshVertex* v = o->vertices; v && i < 4; v = v->next, ++i)
        EXPECT_EQ(v->position.y, o->vertices->position.y) << i; // the bottom ring
    EXPECT_LT(f->RawNormal().y, 0.0f);                          // and it faces down
}

constexpr int32_t kFull = int32_t(0x80000001u);
constexpr int32_t kQuick = int32_t(0x80000002u);

TEST_F(NewMeshToolsTest, ThreeClickProtocol) {
    CTNewMesh3Points* t = cylinder;
    // No click pending: every point follows, nothing to redraw, no radius, no height.
    ToolContext c = Through({10, 0, 5});
    EXPECT_EQ(t->MouseDrag(&c), 0);
    EXPECT_EQ(t->Idle(&c), 0);
    EXPECT_EQ(t->r1, 0.0f);
    EXPECT_EQ(t->r2, 0.0f);
    EXPECT_NEAR(t->h, 0.0f, 1e-3);
    // A press and release at one spot: r1 = 0, two clicks taken.
    EXPECT_EQ(t->MouseDown(&c) | t->MouseDrag(&c), kQuick);
    EXPECT_EQ(t->MouseUp(&c), kQuick);
    EXPECT_EQ(t->clickCount, 2);
    EXPECT_EQ(t->r1, 0.0f);
    // The pointer below the release point: a negative height; p2 follows, p1 stays.
    c = Through({10, -15, 5});
    EXPECT_EQ(t->Idle(&c), kQuick);
    EXPECT_NEAR(t->h, -15.0f, 1e-2);
    EXPECT_NEAR(t->p1.x, 10.0f, 1e-3);
    EXPECT_NE(t->p2.x, t->p1.x);
    // Leaving the tool drops the clicks with one beep and a full redraw; nothing is built.
    int beeps = HostBeepCount();
    EXPECT_EQ(t->Deactivate(), kFull);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(t->clickCount, 0);
    EXPECT_EQ(Built(), nullptr);
    beeps = HostBeepCount();
    EXPECT_EQ(t->Deactivate(), 0);
    EXPECT_EQ(HostBeepCount(), beeps);
    // Build on press: the press builds and answers a full redraw, its release does nothing.
    t->buildOnPress = 1;
    c = Through({0, 0, 0});
    EXPECT_EQ(t->MouseDown(&c) | t->MouseDrag(&c), kFull);
    EXPECT_EQ(t->MouseUp(&c), 0);
    EXPECT_EQ(t->clickCount, 0);
    EXPECT_NE(Built(), nullptr);
    t->buildOnPress = 0;
    // The whole gesture: the third press builds, answers a full redraw, and starts over.
    EXPECT_EQ(ThreeClicks(t, {0, 0, 0}, {20, 0, 0}, 30), kFull);
    EXPECT_EQ(t->clickCount, 0);
    EXPECT_NE(Built(), nullptr);
}

TEST_F(NewMeshToolsTest, Placement) {
    auto near = [](const OSIVector3& a, const OSIVector3& b, float tol) {
        return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
               std::fabs(a.z - b.z) <= tol;
    };
    auto expectBox = [&](Object* o, OSIVector3 lo, OSIVector3 hi, float tol) {
        ASSERT_NE(o, nullptr);
        const Box3 b = WorldBox(o);
        EXPECT_TRUE(near(b.lo, lo, tol)) << b.lo.x << " " << b.lo.y << " " << b.lo.z;
        EXPECT_TRUE(near(b.hi, hi, tol)) << b.hi.x << " " << b.hi.y << " " << b.hi.z;
    };
    // Cylinder: on the press point, radius r1, from p0.y to p0.y + h (below for h < 0).
    cylinder->generated = 1;
    ThreeClicks(cylinder, {10, 0, -5}, {40, 0, -5}, 50);
    expectBox(Built(), {-20, 0, -35}, {40, 50, 25}, 0.05f);
    ThreeClicks(cylinder, {10, 0, -5}, {40, 0, -5}, -20);
    expectBox(Built(), {-20, -20, -35}, {40, 0, 25}, 0.05f);
    // Cone: base centred on A, apex at A.y + h on the vertical through A, outward either way.
    cone->lathe = 1;
    for (float h : {40.0f, -40.0f}) {
        ThreeClicks(cone, {0, 0, 0}, {30, 0, 0}, h);
        Object* o = Built();
        expectBox(o, {-30, std::min(0.0f, h), -30}, {30, std::max(0.0f, h), 30}, 0.05f);
        OSIVector3 apex{0, 0, 0};
        for (const OSIVector3& p : WorldPoints(o))
            if (std::fabs(p.y - h) < 1e-3) apex = p;
        EXPECT_TRUE(near(apex, {0, h, 0}, 1e-3)) << h;
        EXPECT_GT(SignedVolume(o), 0.0) << h;
    }
    cone->lathe = 0; // the stock cone of a downward drag faces outward too
    ThreeClicks(cone, {0, 0, 0}, {30, 0, 0}, -40);
    Object* o = Built();
    ASSERT_NE(o, nullptr);
    EXPECT_GT(SignedVolume(o), 0.0);
    // Box: the footprint in the plane through A, whichever corner comes first; hanging for h < 0.
    cube->generate = 1;
    ThreeClicks(cube, {0, 0, 0}, {20, 0, 30}, 10);
    expectBox(Built(), {0, 0, 0}, {20, 10, 30}, 0.05f);
    ThreeClicks(cube, {20, 0, 30}, {0, 0, 0}, -10);
    expectBox(Built(), {0, -10, 0}, {20, 0, 30}, 0.05f);
    // Sphere: centred on the press, radius to the last drag point.
    sphere->generated = 1;
    ToolContext c{};
    c.planePoint = {15, 0, -10};
    EXPECT_EQ(sphere->MouseDown(&c) | sphere->MouseDrag(&c), kQuick);
    c.planePoint = {35, 0, -10};
    EXPECT_EQ(sphere->MouseDrag(&c), kQuick);
    c.planePoint = {90, 0, 90}; // the release's own point is not read
    EXPECT_EQ(sphere->MouseUp(&c), kFull);
    expectBox(Built(), {-5, -20, -30}, {35, 20, 10}, 0.05f);
    // Torus: at p0 (24 x 24 steps keep it symmetric), ring radius r1, tube radius r2.
    ToolContext t = Through({0, 0, 0});
    (void)(torus->MouseDown(&t) | torus->MouseDrag(&t));
    t = Through({40, 0, 0});
    (void)torus->MouseUp(&t);
    t = Through({50, 0, 0});
    EXPECT_EQ(torus->MouseDown(&t), kFull);
    expectBox(Built(), {-50, -10, -50}, {50, 10, 50}, 0.05f);
}

TEST_F(NewMeshToolsTest, PlaneAxes) {
    struct Case {
        const char* what;
        OSIVector3 from, to;
        int axis;
        OSIVector3 lo, hi;
    };
    const Case cases[] = {
        {"a ground drag with z extent: level", {0, 0, 0}, {30, 0, 20}, 1, {0, 0, 0}, {30, 0, 20}},
        {"a ground drag along x only: upright, height 0",
         {0, 0, 0},
         {30, 0, 0},
         2,
         {0, 0, 0},
         {30, 0, 0}},
        {"a click", {5, 0, 5}, {5, 0, 5}, 2, {5, 0, 5}, {5, 0, 5}},
        {"a drag on the front view's plane", {0, 0, 0}, {30, 20, 0}, 2, {0, 0, 0}, {30, 20, 0}},
        {"least along x", {0, 0, 0}, {1, 20, 30}, 0, {0, 0, 0}, {0, 20, 30}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ToolContext c{};
        c.planePoint = k.from;
        EXPECT_EQ(plane->MouseDown(&c) | plane->MouseDrag(&c), kQuick);
        c.planePoint = k.to;
        EXPECT_EQ(plane->MouseDrag(&c), kQuick);
        EXPECT_EQ(plane->flatAxis, k.axis);
        EXPECT_EQ(plane->MouseUp(&c), kFull);
        Object* o = Built();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->name.Std(), "MeshPlane");
        const Box3 b = WorldBox(o);
        EXPECT_NEAR(b.lo.x, k.lo.x, 1e-3);
        EXPECT_NEAR(b.lo.y, k.lo.y, 1e-3);
        EXPECT_NEAR(b.lo.z, k.lo.z, 1e-3);
        EXPECT_NEAR(b.hi.x, k.hi.x, 1e-3);
        EXPECT_NEAR(b.hi.y, k.hi.y, 1e-3);
        EXPECT_NEAR(b.hi.z, k.hi.z, 1e-3);
        const float extent[3] = {k.hi.x - k.lo.x, k.hi.y - k.lo.y, k.hi.z - k.lo.z};
        if (extent[(k.axis + 1) % 3] == 0 || extent[(k.axis + 2) % 3] == 0) continue; // no area
        for (const MeshFace* f = o->faces; f; f = f->next) {
            const OSIVector3 n = f->RawNormal();
            const float along[3] = {n.x, n.y, n.z};
            ASSERT_GT(along[k.axis], 0.0f);
        }
    }
    // After a press that built at once, the drag and release do nothing; the default plane is
    // a level 100 x 100 square centred on the press.
    plane->buildOnPress = 1;
    ToolContext c{};
    c.planePoint = {5, 3, 7};
    EXPECT_EQ(plane->MouseDown(&c), kFull);
    EXPECT_EQ(plane->MouseDrag(&c), 0);
    EXPECT_EQ(plane->MouseUp(&c), 0);
    Object* o = Built();
    ASSERT_NE(o, nullptr);
    const Box3 b = WorldBox(o);
    EXPECT_NEAR(b.lo.x, -45, 1e-3);
    EXPECT_NEAR(b.hi.x, 55, 1e-3);
    EXPECT_NEAR(b.lo.z, -43, 1e-3);
    EXPECT_NEAR(b.hi.z, 57, 1e-3);
    EXPECT_NEAR(b.lo.y, 3, 1e-3);
    EXPECT_EQ(b.lo.y, b.hi.y);
}

TEST_F(NewMeshToolsTest, StockShapesFillTheirPreview) {
    // The made stock shape spans what the preview drew: the sphere's circle, the cylinder's
    // two circles at p0.y and p0.y + h, the cone's base circle and apex; the box 0.9 of its
    // preview's size, about its centre.
    (void)Added();
    ThreeClicks(cylinder, {10, 0, 0}, {40, 0, 0}, 60); // r1 30, from y 0 to 60
    Object* o = Built();
    ASSERT_NE(o, nullptr);
    Box3 b = WorldBox(o);
    EXPECT_NEAR(b.hi.x, 40, 0.01);
    EXPECT_NEAR(b.lo.z, -30, 0.05);
    EXPECT_NEAR(b.lo.y, 0, 0.01);
    EXPECT_NEAR(b.hi.y, 60, 0.01);
    EXPECT_EQ(o->name.Std(), "MeshCylinder");

    ToolContext c{};
    c.planePoint = {5, 0, 5};
    (void)(sphere->MouseDown(&c) | sphere->MouseDrag(&c));
    c.planePoint = {5, 0, 25};
    (void)sphere->MouseDrag(&c);
    (void)sphere->MouseUp(&c);
    o = Built();
    ASSERT_NE(o, nullptr);
    b = WorldBox(o);
    EXPECT_NEAR(b.hi.y, 20, 0.01); // radius 20 about the press, the poles on the y axis
    EXPECT_NEAR(b.lo.y, -20, 0.01);
    EXPECT_NEAR(b.hi.x - 5, 20, 0.05);
    EXPECT_NEAR(b.lo.z - 5, -20, 0.05);

    // Upward and downward cones of base radius 25 on the origin.
    for (const float h : {40.0f, -40.0f}) {
        ThreeClicks(cone, {0, 0, 0}, {25, 0, 0}, h);
        o = Built();
        ASSERT_NE(o, nullptr);
        b = WorldBox(o);
        EXPECT_NEAR(b.lo.y, std::min(0.0f, h), 0.01) << h;
        EXPECT_NEAR(b.hi.y, std::max(0.0f, h), 0.01) << h;
        EXPECT_NEAR(b.hi.x, 25, 0.05) << h;
        EXPECT_NEAR(b.lo.x, -25, 0.05) << h;
    }

    ThreeClicks(cube, {0, 0, 0}, {20, 0, 40}, 10); // 0.9 x (20, 10, 40) about (10, 5, 20)
    o = Built();
    ASSERT_NE(o, nullptr);
    b = WorldBox(o);
    EXPECT_NEAR(b.hi.x - 10, 9, 0.01);
    EXPECT_NEAR(b.hi.y - 5, 4.5, 0.01);
    EXPECT_NEAR(b.lo.z - 20, -18, 0.01);
}

TEST_F(NewMeshToolsTest, OneUndoStepEach) {
    // Something selected beforehand stays selected; the new meshes are never selected.
    Object* selected = FirstOfType("MESH"_4cc);
    ASSERT_NE(selected, nullptr);
    struct Case {
        const char* name;
        std::function<void()> build;
    };
    const Case cases[] = {
        {"MeshCylinder",
         [&] {
             ThreeClicks(cylinder, {0, 0, 0}, {10, 0, 0}, 10);
         }},
        {"MeshTorus",
         [&] {
             ThreeClicks(torus, {0, 0, 0}, {10, 0, 0}, 0);
         }},
        {"MeshCube",
         [&] {
             ThreeClicks(cube, {0, 0, 0}, {10, 0, 10}, 10);
         }},
        {"MeshCone",
         [&] {
             ThreeClicks(cone, {0, 0, 0}, {10, 0, 0}, 10);
         }},
        {"MeshSphere",
         [&] {
             ToolContext c{};
             c.planePoint = {0, 0, 0};
             (void)(sphere->MouseDown(&c) | sphere->MouseDrag(&c));
             c.planePoint = {10, 0, 0};
             (void)sphere->MouseDrag(&c);
             (void)sphere->MouseUp(&c);
         }},
        {"MeshPlane",
         [&] {
             ToolContext c{};
             c.planePoint = {0, 0, 0};
             (void)(plane->MouseDown(&c) | plane->MouseDrag(&c));
             c.planePoint = {10, 0, 10};
             (void)plane->MouseDrag(&c);
             (void)plane->MouseUp(&c);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (!Object::SelectionList()) selected->Select(nullptr);
        const UndoRing ring = UndoGetRing();
        const std::set<Object*> roots = Roots();
        k.build();
        Object* o = Built();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->name.Std(), k.name);
        EXPECT_EQ(camtest::StepsSince(ring), 1);
        EXPECT_EQ(Object::SelectionList(), selected);
        EXPECT_EQ(selected->GetNextSelected(), nullptr);
        EXPECT_NE(o->FindKeyFrameAt(CT::CurrentTime()), nullptr);
        ASSERT_EQ(Undo(), kOSINoErr);
        EXPECT_EQ(Roots(), roots);
        ASSERT_EQ(Redo(), kOSINoErr);
        const std::vector<Object*> back = Added();
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0]->name.Std(), k.name);
        EXPECT_EQ(MeasureSurface(back[0]).faces, MeasureSurface(o == back[0] ? o : back[0]).faces);
    }
}

TEST_F(NewMeshToolsTest, OptionsWindows) {
    auto confirm = [](OSIWindow* w, int32_t id) {
        OSIEvent e;
        e.what = 9;
        e.message = id;
        e.control = w->GetControl(id);
        w->ControlChanged(e);
    };
    auto setInt = [](OSIWindow* w, int32_t id, int32_t v) {
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
    };
    // Every tool opens a further window on each call, showing its settings.
    Tool* tools[] = {sphere, cylinder, cube, cone, torus, plane};
    for (Tool* t : tools) {
        EXPECT_EQ(t->HasOptions(), 1);
        EXPECT_EQ(t->OpenOptions(), 0);
        OSIWindow* first = OSIWindow::GetFront(false);
        EXPECT_EQ(t->OpenOptions(), 0);
        OSIWindow* second = OSIWindow::GetFront(false);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first, second);
        EXPECT_NE(dynamic_cast<CTNewMeshOptions*>(second), nullptr);
        confirm(first, 1);
        confirm(second, 1);
        Drain();
    }
    // Two windows of one tool: each writes its own values on OK.
    auto* a = new CTNewMeshCylinderOptions(cylinder);
    auto* b = new CTNewMeshCylinderOptions(cylinder);
    EXPECT_EQ(OSIGetControlInt(a, 3), 4); // opened with the settings
    setInt(a, 2, 10);
    setInt(b, 2, 20);
    setInt(b, 100, 1);
    confirm(b, 0);
    EXPECT_EQ(cylinder->segments, 20);
    EXPECT_EQ(cylinder->generated, 1);
    confirm(a, 0);
    EXPECT_EQ(cylinder->segments, 10);
    EXPECT_EQ(cylinder->generated, 0);
    // Cancel keeps the options.
    auto* c = new CTNewMeshCylinderOptions(cylinder);
    setInt(c, 3, 7);
    confirm(c, 1);
    EXPECT_EQ(cylinder->heightSegments, 4);
    // Numbers beyond a range come back clamped; floats come back as floats.
    auto* d = new CTNewMeshCylinderOptions(cylinder);
    setInt(d, 2, 5000);
    setInt(d, 4, -3);
    const float radius = 12.5f;
    d->GetControl(300)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &radius);
    confirm(d, 0);
    EXPECT_EQ(cylinder->segments, kCTCountMax);
    EXPECT_EQ(cylinder->capRings, 0);
    EXPECT_EQ(cylinder->defaultRadius, 12.5f);
    auto* e = new CTNewMeshCubeOptions(cube);
    setInt(e, 2, 900);
    confirm(e, 0);
    EXPECT_EQ(cube->subdivisions, kCTBoxSubdivisionsMax);
    Drain(); // the posted closes delete the windows
}

TEST_F(NewMeshToolsTest, TopViewGivesHeightZero) {
    // Straight-down rays run parallel to every upright plane: the height stays 0.
    Camera* top = CameraTop::Get();
    ASSERT_NE(top, nullptr);
    auto down = [&](float x, float z) {
        ToolContext c{};
        c.camera = top;
        c.pickRay.origin = {x, 1000, z};
        c.pickRay.direction = {0, -1, 0};
        c.planePoint = {x, 0, z};
        return c;
    };
    for (CTNewMesh3Points* t : std::initializer_list<CTNewMesh3Points*>{cylinder, cone, cube}) {
        ToolContext c = down(0, 0);
        (void)(t->MouseDown(&c) | t->MouseDrag(&c));
        c = down(30, 10);
        (void)t->MouseDrag(&c);
        (void)t->MouseUp(&c);
        c = down(30, 60);
        (void)t->Idle(&c);
        EXPECT_EQ(t->h, 0.0f);
        EXPECT_EQ(t->MouseDown(&c), kFull);
        Object* o = Built();
        ASSERT_NE(o, nullptr);
        for (const OSIVector3& p : WorldPoints(o)) {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            ASSERT_NEAR(p.y, 0.0f, 1e-3);
        }
    }
}

TEST_F(NewMeshToolsTest, CountsOutsideTheirRangesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(NewMeshToolsTest&)> set, build;
    };
    auto cyl = [](NewMeshToolsTest& t) { t.cylinder->generated = 1, t.cylinder->BuildMesh(); };
    auto con = [](NewMeshToolsTest& t) { t.cone->lathe = 1, t.cone->BuildMesh(); };
    auto sph = [](NewMeshToolsTest& t) { t.sphere->generated = 1, t.sphere->BuildSphere(); };
    auto tor = [](NewMeshToolsTest& t) { t.torus->BuildMesh(); };
    auto pla = [](NewMeshToolsTest& t) { t.plane->BuildPlane(); };
    auto box = [](NewMeshToolsTest& t) { t.cube->generate = 1, t.cube->BuildMesh(); };
    const Case cases[] = {
        {"cylinder, 0 height segments", [](auto& t) { t.cylinder->heightSegments = 0; }, cyl},
        {"cylinder, -5 height segments", [](auto& t) { t.cylinder->heightSegments = -5; }, cyl},
        {"cylinder, -1 cap rings", [](auto& t) { t.cylinder->capRings = -1; }, cyl},
        {"cylinder, 0 segments", [](auto& t) { t.cylinder->segments = 0; }, cyl},
        {"cylinder, 10^6 segments", [](auto& t) { t.cylinder->segments = 1000000; }, cyl},
        {"cone, 0 side steps", [](auto& t) { t.cone->sideSteps = 0; }, con},
        {"cone, -4 side steps", [](auto& t) { t.cone->sideSteps = -4; }, con},
        {"cone, -1 base steps", [](auto& t) { t.cone->baseSteps = -1; }, con},
        {"cone, 10^6 segments", [](auto& t) { t.cone->segments = 1000000; }, con},
        {"sphere, n = 0", [](auto& t) { t.sphere->subdivisions = 0; }, sph},
        {"sphere, 10^6 segments", [](auto& t) { t.sphere->segments = 1000000; }, sph},
        {"torus, N = 0", [](auto& t) { t.torus->ringSegments = 0; }, tor},
        {"torus, M = -1", [](auto& t) { t.torus->tubeSegments = -1; }, tor},
        {"torus, 10^6 x 10^6",
         [](auto& t) { t.torus->ringSegments = t.torus->tubeSegments = 1000000; }, tor},
        {"plane, 0 subdivisions", [](auto& t) { t.plane->subdivisions = 0; }, pla},
        {"plane, 10^6 subdivisions", [](auto& t) { t.plane->subdivisions = 1000000; }, pla},
        {"box, 0 subdivisions", [](auto& t) { t.cube->subdivisions = 0; }, box},
        {"box, 836 subdivisions", [](auto& t) { t.cube->subdivisions = 836; }, box},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Fresh tools' settings for each case.
        cylinder->heightSegments = cylinder->segments = 4, cylinder->capRings = 4;
        cone->sideSteps = cone->baseSteps = 4, cone->segments = 24;
        sphere->subdivisions = sphere->segments = 24;
        torus->ringSegments = torus->tubeSegments = 24;
        plane->subdivisions = 32;
        cube->subdivisions = 12;
        k.set(*this);
        const int beeps = HostBeepCount();
        const PeakHeap peak;
        k.build(*this);
        EXPECT_LT(peak.PeakBytes(), 4096);
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        EXPECT_EQ(Built(), nullptr);
        EXPECT_FALSE(ReportedNoMemory());
    }
    ASSERT_TRUE(PeakHeap::Available());
}

TEST_F(NewMeshToolsTest, FailedAllocationsChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(NewMeshToolsTest&)> build;
    };
    const Case cases[] = {
        {"cylinder",
         [](auto& t) {
             t.cylinder->generated = 1, t.cylinder->segments = 3, t.cylinder->capRings = 1;
             t.cylinder->heightSegments = 1, t.cylinder->r1 = 5, t.cylinder->BuildMesh();
         }},
        {"sphere",
         [](auto& t) {
             t.sphere->generated = 1, t.sphere->segments = 3, t.sphere->subdivisions = 3;
             t.sphere->current = {5, 0, 0}, t.sphere->BuildSphere();
         }},
        {"torus",
         [](auto& t) {
             t.torus->ringSegments = t.torus->tubeSegments = 3, t.torus->r1 = 5;
             t.torus->BuildMesh();
         }},
        {"box",
         [](auto& t) {
             t.cube->generate = 1, t.cube->subdivisions = 1, t.cube->p1 = {5, 0, 5};
             t.cube->BuildMesh();
         }},
        {"cone",
         [](auto& t) {
             t.cone->lathe = 1, t.cone->segments = 3, t.cone->sideSteps = 1;
             t.cone->baseSteps = 1, t.cone->r1 = 5, t.cone->h = 5, t.cone->BuildMesh();
         }},
        {"plane",
         [](auto& t) {
             t.plane->subdivisions = 2, t.plane->buildOnPress = 1, t.plane->BuildPlane();
             t.plane->buildOnPress = 0;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        int refused = 0;
        (void)Added();
        // Every fifth allocation of the build, up to the build that needs no failure.
        for (long n = 0; n < 2000; n += 5) {
            const UndoRing ring = UndoGetRing();
            // Writing the scene is slow under the sanitizers: every twentieth failure point.
            const bool checkBytes = n % 100 == 0;
            const std::vector<uint8_t> bytes = checkBytes ? SceneBytes() : std::vector<uint8_t>();
            const int beeps = HostBeepCount();
            ClearMessage();
            allocfail::FailAt(n);
            try {
                k.build(*this);
            } catch (const std::bad_alloc&) {
                allocfail::Disarm();
                ADD_FAILURE() << "allocation " << n << " threw out of the build";
                break;
            }
            allocfail::Disarm();
            Object* o = Built();
            if (!allocfail::Fired()) {
                EXPECT_NE(o, nullptr) << n; // the build that needed no failure
                break;
            }
            if (o) continue; // a failure the build got through (the undo files, for instance)
            ++refused;
            EXPECT_TRUE(ReportedNoMemory()) << n;
            EXPECT_GE(HostBeepCount(), beeps + 1) << n;
            EXPECT_EQ(Roots(), before) << n;
            if (checkBytes) {
                EXPECT_EQ(SceneBytes(), bytes) << n;
            }
            const UndoRing now = UndoGetRing();
            EXPECT_EQ(now.current, ring.current) << n;
            EXPECT_EQ(now.count, ring.count) << n;
        }
        EXPECT_GT(refused, 0);
    }
}

} // namespace

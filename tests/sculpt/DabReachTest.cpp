// The dab grid against the plain walk over the whole mesh: every sculpting kernel, with noise,
// tilt, a back pass, masks, vertices of no face and vertices pushed out of the grid, gives the
// same positions, marks and random draws bit for bit; a dab's answer is a small part of the mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <cstring>
#include <functional>
#include <vector>

#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushStroke.h"
#include "platform/draw/OSINoise.h"
#include "scene/object/MeshRecords.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tools/sculpt/MeshDabIndex.h"
#include "tools/sculpt/SculptBrushes.h"

namespace {

constexpr int kRows = 30, kColumns = 60;

class DabReachTest : public geomtest::GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        ASSERT_EQ(OSIInitNoise(), 0);
        tip = Brush::Create();
        ASSERT_NE(tip, nullptr);
        e.brush = tip;
        e.size = 30.0f;
        e.effectiveStrength = 0.7f;
        SetBrushStroke(&e);
        // A latitude-longitude sphere of radius 100 a little off the view's centre, and two
        // vertices of no face.
        std::vector<OSIVector3> points;
        std::vector<geomtest::Tri> tris;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const double lat = M_PI * (r + 0.5) / kRows, lon = 2 * M_PI * c / kColumns;
                points.push_back({float(100 * std::sin(lat) * std::cos(lon) + 7),
                                  float(100 * std::cos(lat) - 3),
                                  float(100 * std::sin(lat) * std::sin(lon))});
            }
        for (int r = 0; r + 1 < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const int a = r * kColumns + c, b = r * kColumns + (c + 1) % kColumns;
                tris.push_back({a, a + kColumns, b});
                tris.push_back({b, a + kColumns, b + kColumns});
            }
        points.push_back({20, 10, 95});
        points.push_back({-150, 0, 0});
        mesh = geomtest::MakeMesh(points, tris);
        ASSERT_NE(mesh, nullptr);
        int i = 0;
        for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i) {
            v->viewPosition = v->position;
            // Some vertices masked, some half.
            v->colour = i % 7 == 0 ? 0x00808080u : (i % 5 == 0 ? 0x80808080u : 0xFF808080u);
        }
    }
    void TearDown() override {
        SetBrushStroke(nullptr);
        Brush::DeleteAll();
        GeometryTest::TearDown();
    }
    struct State {
        std::vector<OSIVector3> positions;
        std::vector<uintptr_t> marks;
        float nextRandom[3];
    };
    // Runs the dabs on the starting positions, with or without the grid (built after the
    // first dab, as a stroke builds it).
    State Run(const std::function<void(const OSIVector3&, MeshDabIndex*)>& dab,
              const std::vector<OSIVector3>& dabs, bool grid) {
        const std::vector<OSIVector3>& start = Start();
        size_t i = 0;
        for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i) {
            v->viewPosition = start[i];
            v->scratch = 0;
        }
        OSINoiseResetRandom();
        MeshDabIndex index;
        for (size_t k = 0; k < dabs.size(); ++k) {
            if (grid && k == 1) {
                EXPECT_TRUE(index.Build(mesh, e.size));
            }
            dab(dabs[k], index.Built() ? &index : nullptr);
        }
        State s;
        for (MeshVertex* v = mesh->vertices; v; v = v->next) {
            s.positions.push_back(v->viewPosition);
            s.marks.push_back(v->scratch);
        }
        for (float& r : s.nextRandom)
            r = OSINoiseNextRandom();
        return s;
    }
    const std::vector<OSIVector3>& Start() {
        if (start_.empty())
            for (MeshVertex* v = mesh->vertices; v; v = v->next)
                start_.push_back(v->position);
        return start_;
    }

    BrushStroke e;
    Brush* tip = nullptr;
    Object* mesh = nullptr;

private:
    std::vector<OSIVector3> start_;
};

TEST_F(DabReachTest, EveryKernelGivesTheSameResultWithTheGrid) {
    const OSIVector3 centre{7, -3, 0};
    using Dab = std::function<void(const OSIVector3&, MeshDabIndex*)>;
    struct Kernel {
        const char* name;
        Dab dab;
    } kernels[] = {
        {"spheric",
         [&](const OSIVector3& d, MeshDabIndex* g) {
             OSIMatrix id;
             id.SetIdentity();
             SculptRadialDab(mesh, id, d, true, false, centre, g);
         }},
        {"cylindric",
         [&](const OSIVector3& d, MeshDabIndex* g) {
             OSIMatrix id;
             id.SetIdentity();
             SculptRadialDab(mesh, id, d, true, true, centre, g);
         }},
        {"spheric, back pass",
         [&](const OSIVector3& d, MeshDabIndex* g) {
             OSIMatrix id;
             id.SetIdentity();
             SculptRadialDab(mesh, id, d, false, false, centre, g);
         }},
        {"planar",
         [&](const OSIVector3& d, MeshDabIndex* g) { SculptPlanarDab(mesh, d, true, g); }},
        {"planar, back pass",
         [&](const OSIVector3& d, MeshDabIndex* g) { SculptPlanarDab(mesh, d, false, g); }},
        {"pinch", [&](const OSIVector3& d, MeshDabIndex* g) { SculptPinchDab(mesh, d, true, g); }},
        {"smooth",
         [&](const OSIVector3& d, MeshDabIndex* g) { SculptSmoothDab(mesh, d, true, g); }},
    };
    // Dabs across the sphere, one beside it (its nearest vertex supplies the face) and a run
    // over the same spot that pushes vertices on and on, some out of the grid's first box.
    std::vector<OSIVector3> dabs;
    for (int k = 0; k < 12; ++k)
        dabs.push_back({float(-80 + 14 * k), float(25 - 6 * k), 0});
    dabs.push_back({130, 40, 0});
    for (int k = 0; k < 12; ++k)
        dabs.push_back({96, -3, 0});
    struct Setting {
        const char* name;
        std::function<void()> apply;
    } settings[] = {
        {"plain", [&] {}},
        {"noise", [&] { tip->noise = 0.6f; }},
        {"tilt",
         [&] {
             e.tiltActive = true;
             e.tiltStretch = 0.005f;
             e.tiltCos = std::cos(2.0f);
             e.tiltSin = std::sin(2.0f);
             const float fore = std::cos(std::atan(2.0f));
             e.tiltCosFore = e.tiltCos * fore;
             e.tiltSinFore = e.tiltSin * fore;
         }},
        {"one-sided, inverted, wide",
         [&] {
             e.depthMode = 1;
             e.effectiveStrength = -1.5f;
             e.size = 70.0f;
         }},
        {"square brush", [&] { tip->segments = 4; }},
    };
    for (const Setting& s : settings) {
        s.apply();
        for (const Kernel& k : kernels) {
            SCOPED_TRACE(std::string(s.name) + ", " + k.name);
            const State plain = Run(k.dab, dabs, false);
            const State grid = Run(k.dab, dabs, true);
            ASSERT_EQ(plain.positions.size(), grid.positions.size());
            int moved = 0, differ = 0;
            for (size_t i = 0; i < plain.positions.size(); ++i) {
                differ +=
                    std::memcmp(&plain.positions[i], &grid.positions[i], sizeof(OSIVector3)) != 0;
                moved += plain.marks[i] != 0;
            }
            EXPECT_EQ(differ, 0);
            EXPECT_EQ(plain.marks, grid.marks);
            EXPECT_EQ(std::memcmp(plain.nextRandom, grid.nextRandom, sizeof plain.nextRandom), 0)
                << "as many random values drawn";
            EXPECT_GT(moved, 20);
        }
    }
}

TEST_F(DabReachTest, ADabsAnswerIsASmallPartOfTheMesh) {
    MeshDabIndex index;
    ASSERT_TRUE(index.Build(mesh, e.size));
    std::vector<MeshVertex*> reached;
    // A frame facing the viewer at the front of the sphere: a column through front and back.
    e.SetCenter(7, -3, 100);
    e.SetAxisX(1, 0, 0);
    e.SetAxisY(0, 1, 0);
    e.SetAxisZ(0, 0, 1);
    ASSERT_TRUE(index.VerticesInReach(e, reached));
    const int all = kRows * kColumns + 2;
    EXPECT_LT(int(reached.size()), all / 4);
    for (size_t i = 1; i < reached.size(); ++i)
        EXPECT_LT(reached[i - 1]->index, reached[i]->index) << "list order";
    // Every vertex the square admits is in the answer.
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        const OSIVector3& p = v->viewPosition;
        if (std::fabs(p.x - 7) <= 30 && std::fabs(p.y + 3) <= 30) {
            EXPECT_NE(std::find(reached.begin(), reached.end(), v), reached.end()) << v->index;
        }
    }
    // Axes that are not square to each other cannot be bounded: every vertex then.
    e.SetAxisY(1, 1, 0);
    EXPECT_FALSE(index.VerticesInReach(e, reached));
    // A face query answers few faces, in list order.
    std::vector<MeshFace*> faces;
    index.FacesUnder(7, -3, faces);
    EXPECT_FALSE(faces.empty());
    EXPECT_LT(int(faces.size()), 2 * (kRows - 1) * kColumns / 4);
    for (size_t i = 1; i < faces.size(); ++i)
        EXPECT_LT(faces[i - 1]->work[0], faces[i]->work[0]);
}

TEST_F(DabReachTest, NoGridForAPositionThatIsNotFinite) {
    MeshDabIndex index;
    mesh->vertices->viewPosition.x = NAN;
    EXPECT_FALSE(index.Build(mesh, e.size));
    EXPECT_FALSE(index.Built());
    std::vector<MeshVertex*> reached;
    EXPECT_FALSE(index.VerticesInReach(e, reached));
}

} // namespace

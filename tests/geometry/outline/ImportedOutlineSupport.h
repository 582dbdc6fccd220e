// Fixture of the outline tests that extrude a drawing as the polygon import extrudes an EPS
// outline: paths read as the EPS reader hands them over (centred on their mean in floats), the
// import dialog's opening settings with the box-tree searches on or off, and a digest of the
// solid's vertex and face lists in order.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/outline/FlattenPresets.h"
#include "geometry/outline/OutlineExtrusion.h"
#include "geometry/triangulate/PlaneBoxTree.h"
#include "tests/geometry/outline/OutlineTestSupport.h"

namespace outlinetest {

// A drawing as the EPS reader hands it over: paths of a move and lines, or of a move and
// cubic curves (three points each).
struct Path {
    XY start;
    std::vector<XY> points;
    bool curves = false;
};

// The paths' points read as floats, less their mean, in floats, as segments of an outline,
// each path closed.
inline std::unique_ptr<Outline> Imported(const std::vector<Path>& paths) {
    double sx = 0.0, sy = 0.0;
    size_t n = 0;
    for (const Path& p : paths) {
        sx += float(p.start.x), sy += float(p.start.y), ++n;
        for (const XY& q : p.points)
            sx += float(q.x), sy += float(q.y), ++n;
    }
    const auto centred = [&](const XY& q) {
        return XY{double(float(float(q.x) - sx / double(n))),
                  double(float(float(q.y) - sy / double(n)))};
    };
    std::unique_ptr<Outline> o(Outline::Create());
    for (const Path& p : paths) {
        EXPECT_EQ(o->BeginContour(), 0);
        XY at = centred(p.start);
        const size_t step = p.curves ? 3 : 1;
        for (size_t i = 0; i + step <= p.points.size(); i += step) {
            o->SetSegmentKind(p.curves ? kSegmentCubic : kSegmentLine);
            EXPECT_EQ(o->AddPoint(at.x, at.y), 0);
            for (size_t k = i; k < i + step; ++k)
                EXPECT_EQ(o->AddPoint(centred(p.points[k]).x, centred(p.points[k]).y), 0);
            at = centred(p.points[i + step - 1]);
        }
        EXPECT_EQ(o->CloseContour(), 0);
    }
    return o;
}

struct Solid {
    MeshVertex* vertices = nullptr;
    MeshFace* faces = nullptr;
    double capArea = 0.0; // the front cap's, signed, in the plane
    ~Solid() {
        VertexListFree(&vertices);
        FaceListFree(&faces);
    }
};

inline double SignedArea(const MeshFace* faces) {
    double sum = 0.0;
    for (const MeshFace* f = faces; f; f = f->next) {
        const OSIVector3& a = f->corner[0].vertex->position;
        const OSIVector3& b = f->corner[1].vertex->position;
        const OSIVector3& c = f->corner[2].vertex->position;
        sum += 0.5 * (double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
    }
    return sum;
}

// Extruded with the import dialog's opening settings, the searches on or off.
inline void Extrude(const std::vector<Path>& paths, bool searches, Solid* out) {
    std::unique_ptr<Outline> o = Imported(paths);
    OutlineExtrusion e;
    e.SetOrientationMode(2);
    e.SetBevelSize(2.0);
    e.SetDepth(50.0);
    e.SetFlattenAngle(double(kFlattenPresetAngle[2]) * 3.14159 * (1.0 / 180.0));
    e.SetFlattenTolerance(kFlattenPresetTolerance[2]);
    e.SetBevelKind(2);
    PlaneBoxSearchesForTesting(searches);
    const OSIErr err = e.Build(o.get());
    PlaneBoxSearchesForTesting(true);
    ASSERT_EQ(err, 0);
    out->capArea = SignedArea(e.FaceSlot(0));
    out->vertices = e.TakeVertices();
    out->faces = e.TakeFaces();
}

// FNV-1a over every vertex's position and colour, then every face's corners (as places in the
// vertex list) and flags, in list order.
inline uint64_t Digest(const Solid& s) {
    uint64_t h = 14695981039346656037ull;
    const auto add = [&](const void* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<const uint8_t*>(bytes)[i];
            h *= 1099511628211ull;
        }
    };
    int32_t n = 0;
    for (MeshVertex* v = s.vertices; v; v = v->next) {
        add(&v->position, sizeof v->position);
        add(&v->colour, sizeof v->colour);
        v->index = n++;
    }
    for (const MeshFace* f = s.faces; f; f = f->next) {
        for (const MeshCorner& c : f->corner)
            add(&c.vertex->index, sizeof c.vertex->index);
        add(&f->flags, sizeof f->flags);
    }
    return h;
}

// Triangles sharing the corner (0, 0), their far corners at radius 50 and at the angles
// k / count and k / count + 0.5 (radians): each overlaps the many after it.
inline std::vector<Path> FannedTriangles(int count) {
    std::vector<Path> paths;
    for (int k = 0; k < count; ++k) {
        const double a = double(k) / count, b = a + 0.5;
        paths.push_back(
            {{0, 0}, {{50 * std::cos(a), 50 * std::sin(a)}, {50 * std::cos(b), 50 * std::sin(b)}}});
    }
    return paths;
}

// Extrudes the paths with the searches on and off and checks that both give the solid of the
// digest, with no open edge, closed or not as said. Returns the front cap's signed area (NaN
// when nothing was made).
inline double ExpectSolid(const std::vector<Path>& paths, uint64_t digest, bool closed) {
    Solid searched, walked;
    Extrude(paths, true, &searched);
    Extrude(paths, false, &walked);
    EXPECT_NE(searched.faces, nullptr);
    if (!searched.faces) return NAN;
    const uint64_t made = Digest(searched);
    EXPECT_EQ(made, Digest(walked));
    EXPECT_EQ(made, digest) << std::hex << made;
    const SurfaceTopology t = MeasureSurface(searched.faces, searched.vertices);
    EXPECT_EQ(t.open, 0);
    EXPECT_EQ(t.Closed(), closed);
    return searched.capArea;
}

} // namespace outlinetest

// Fixture of the outline tests: outlines from tables of segments, the points of a contour, and
// the topology of a built solid (vertex, edge and face counts, open and doubly used edges).
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "geometry/outline/Outline.h"

namespace outlinetest {

struct XY {
    double x, y;
};

// One contour per entry; every consecutive pair of corners becomes a line segment (the last
// corner joins the first).
inline std::unique_ptr<Outline> Polygons(const std::vector<std::vector<XY>>& polygons) {
    std::unique_ptr<Outline> o(Outline::Create());
    o->SetSegmentKind(kSegmentLine);
    for (const auto& poly : polygons) {
        EXPECT_EQ(o->BeginContour(), 0);
        for (size_t i = 0; i < poly.size(); ++i) {
            const XY& a = poly[i];
            const XY& b = poly[(i + 1) % poly.size()];
            EXPECT_EQ(o->AddPoint(a.x, a.y), 0);
            EXPECT_EQ(o->AddPoint(b.x, b.y), 0);
        }
    }
    return o;
}

inline std::vector<XY> Square(double x0, double y0, double size) {
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

inline std::vector<OutlinePoint> Points(const OutlineContour* c) {
    std::vector<OutlinePoint> p;
    for (int32_t i = 0; i < c->Count(); ++i)
        p.push_back(c->PointAt(i));
    return p;
}

inline std::vector<OutlineContour*> Contours(const Outline& o) {
    std::vector<OutlineContour*> t;
    for (OutlineContour* c = o.FirstContour(); c; c = c->Next())
        t.push_back(c);
    return t;
}

// Topology of a face list: the vertices it uses, its undirected edges, the edges used by one
// face only, and directed edges used twice (faces that disagree on their winding).
struct Topology {
    size_t vertices = 0, edges = 0, faces = 0, open = 0, misoriented = 0, overused = 0;
    long Euler() const { return long(vertices) - long(edges) + long(faces); }
};

inline Topology Measure(const MeshFace* list) {
    Topology t;
    std::set<const MeshVertex*> vs;
    std::map<std::pair<const MeshVertex*, const MeshVertex*>, int> directed, undirected;
    for (const MeshFace* f = list; f; f = f->next) {
        ++t.faces;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex* a = f->corner[k].vertex;
            const MeshVertex* b = f->corner[(k + 1) % 3].vertex;
            vs.insert(a);
            ++directed[{a, b}];
            ++undirected[{std::min(a, b), std::max(a, b)}];
        }
    }
    t.vertices = vs.size();
    t.edges = undirected.size();
    for (const auto& [e, n] : undirected) {
        t.open += n == 1;
        t.overused += n > 2;
    }
    for (const auto& [e, n] : directed)
        t.misoriented += n > 1;
    return t;
}

} // namespace outlinetest

// Fixture of the outline tests: outlines from tables of segments and the points of a contour;
// the topology of a built solid comes from tests/fixtures/ClosedSurface.h.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/outline/Outline.h"
#include "tests/fixtures/ClosedSurface.h"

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

} // namespace outlinetest

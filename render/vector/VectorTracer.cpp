/*
 * Settles which face each cell of the region map shows, then marks the lattice edges where
 * outline-marked face edges lie in front. Faces go in as one or two triangles, and a cell claimed
 * twice is settled through an order code cached on the face already there. The edge walk reads the
 * finished cells, so rasterising has to come before marking. Both passes leave out hidden objects
 * and add to the frame's count of plane depths.
 */
#include "render/vector/VectorTracer.h"

#include <algorithm>
#include <cmath>

#include "render/core/NearClip.h"
#include "render/visibility/Visibility.h"

void RasteriseVisibleFaces(RegionMap& map, VectorFrame& frame) {
    map.faces = frame.faces.data();
    for (const RenderObject& o : frame.render.objects) {
        if (o.object->flags & kObjectHidden) continue;
        for (int32_t i = o.firstFace; i < o.firstFace + o.faceCount; ++i) {
            const CornerLink* l = frame.faces[size_t(i)].render->cornerLinks;
            if (!l[0]) continue;
            RasteriseFaceTriangle(map, frame, i, *LinkPoint(l[0]), *LinkPoint(l[1]),
                                  *LinkPoint(l[2]));
            // Four corners are drawn as the fan 0, 1, 2 and 0, 2, 3; a null fourth link means a
            // triangle.
            if (l[3])
                RasteriseFaceTriangle(map, frame, i, *LinkPoint(l[0]), *LinkPoint(l[2]),
                                      *LinkPoint(l[3]));
        }
    }
}

double FaceDepthAt(VectorFrame& frame, const VectorFace& face, double x, double y) {
    ++frame.planeDepths;
    return FacePlaneDepth(*face.render, x, y);
}

void OrderFaces(VectorFrame& frame, int32_t newFace, int32_t oldFace) {
    VectorFace& g = frame.faces[size_t(oldFace)];
    // The face word leaves its low two bits clear, so the new face's identity and the order code
    // share one value. Each old face remembers just its latest challenger.
    g.orderCache = FaceWord(newFace) | DepthOrderCode(*frame.faces[size_t(newFace)].render,
                                                      *g.render, &frame.planeDepths);
}

void RasteriseFaceTriangle(RegionMap& map, VectorFrame& frame, int32_t face, const ScreenPoint& p0,
                           const ScreenPoint& p1, const ScreenPoint& p2) {
    const float x[3] = {p0.x, p1.x, p2.x}, y[3] = {p0.y, p1.y, p2.y};
    const uint32_t mine = FaceWord(face);
    VectorFace& f = frame.faces[size_t(face)];
    WalkTriangleRows(x, y, 0, map.height, map.width, [&](const TriangleSpan& s) {
        uint32_t* row = map.Row(s.row);
        for (int32_t col = s.c0; col < s.c1; ++col) {
            const uint32_t w = row[col];
            if (w == 0) {
                row[col] = mine;
                continue;
            }
            if (w == mine) continue;
            const int32_t old = FaceWordIndex(w);
            VectorFace& g = frame.faces[size_t(old)];
            // A run of cells contested by the same pair computes the order code once; a different
            // challenger overwrites it.
            if ((g.orderCache & ~3u) != mine) OrderFaces(frame, face, old);
            const uint32_t code = g.orderCache & 3u;
            // Code 0 takes the cell and 1 leaves it. Code 2 compares both planes at this cell, and
            // equal depths keep the face already there.
            if (code == 0 || (code >= 2 && FaceDepthAt(frame, f, col, s.row) <
                                               FaceDepthAt(frame, g, col, s.row)))
                row[col] = mine;
        }
    });
}

// Weights the end depths by the projection. With a = (0, 0) at depth 10 and b = (4, 0) at depth
// 30, the point (1, 5) has l = 16 and t = 4, giving (12 * 10 + 4 * 30) / 16 = 15.
double EdgeDepthAt(const ScreenPoint& a, const ScreenPoint& b, int32_t x, int32_t y) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double l = dx * dx + dy * dy;
    if (l == 0.0) return a.z;
    const double t = (x - double(a.x)) * dx + (y - double(a.y)) * dy;
    return ((l - t) * a.z + t * b.z) / l;
}

namespace {

// Whether the lattice edge between cells p and q shows the traced edge.
bool EdgeShows(VectorFrame& frame, int32_t face, const ScreenPoint& a, const ScreenPoint& b,
               int32_t x, int32_t y, uint32_t p, uint32_t q) {
    if (p == q || p == 0 || q == 0) return false;
    const uint32_t mine = FaceWord(face);
    // The edge lies in its own face's plane, so a depth comparison there would be decided by
    // rounding; bordering its own face is enough.
    if (p == mine || q == mine) return true;
    // Between two other faces, the edge shows when it is nearer than at least one of them.
    const double ze = EdgeDepthAt(a, b, x, y);
    return FaceDepthAt(frame, frame.faces[size_t(FaceWordIndex(p))], x, y) > ze ||
           FaceDepthAt(frame, frame.faces[size_t(FaceWordIndex(q))], x, y) > ze;
}

double Guard(float v) {
    return std::clamp(double(v), -kGuardBand, kGuardBand);
}

} // namespace

void TraceEdgeOnLattice(RegionMap& map, VectorFrame& frame, int32_t face, const ScreenPoint& pa,
                        const ScreenPoint& pb) {
    const ScreenPoint* a = &pa;
    const ScreenPoint* b = &pb;
    if (b->y < a->y) std::swap(a, b);
    const double ax = Guard(a->x), ay = Guard(a->y), bx = Guard(b->x), by = Guard(b->y);
    if (std::isnan(ax) || std::isnan(ay) || std::isnan(bx) || std::isnan(by)) return;
    // Columns and rows held one past the grid before they are converted: tests there mark
    // nothing, and every test inside stays as the unclamped walk gives it.
    auto column = [&](double x) {
        if (std::isnan(x)) return int32_t(-1);
        return int32_t(std::clamp(std::ceil(x), -1.0, double(map.width) + 1.0));
    };
    // Marks the step along the top of row y between two columns, in either direction: p = 3 and c
    // = 6, or the reverse, test columns 3, 4 and 5.
    auto horizontals = [&](int32_t y, int32_t p, int32_t c) {
        if (y < 0 || y >= map.height) return;
        const int32_t from = std::max(std::min(p, c), 0), to = std::min(std::max(p, c), map.width);
        for (int32_t x = from; x < to; ++x)
            if (EdgeShows(frame, face, *a, *b, x, y, map.GetCell(x, y - 1), map.GetCell(x, y)))
                map.SetEdgeBits(x, y, 1);
    };
    // The same rounding up as in the triangle walk, so the traced edge follows the cell borders
    // that rasterising left.
    const double y0 = std::ceil(ay), y1 = std::ceil(by);
    const double dx = bx - ax, dy = by - ay;
    // The edge's x at row y, from the ends (never stepped).
    auto xAt = [&](double y) { return ax + (y - ay) * dx / dy; };
    const double first = std::max(y0, 0.0), end = std::min(y1, double(map.height));
    // When rows above the grid are skipped, the previous column is taken at the row just above the
    // first one walked, so the first horizontal step joins up as if the walk had begun at the top
    // end.
    int32_t p = first > y0 && dy > 0.0 ? column(xAt(first - 1.0)) : column(ax);
    for (double yy = first; yy < end; yy += 1.0) {
        const int32_t y = int32_t(yy);
        const int32_t c = column(xAt(yy));
        horizontals(y, p, c);
        if (c >= 0 && c < map.width &&
            EdgeShows(frame, face, *a, *b, c, y, map.GetCell(c - 1, y), map.GetCell(c, y)))
            map.SetEdgeBits(c, y, 2);
        p = c;
    }
    // The loop stops before row y1, so the last step to the lower end is made here. An edge that
    // crosses no row, such as one from y = 2.2 to y = 2.7, is marked wholly by this call, along
    // row 3.
    if (y1 >= 0.0 && y1 < double(map.height)) horizontals(int32_t(y1), p, column(bx));
}

void MarkDepthEdges(RegionMap& map, VectorFrame& frame) {
    map.faces = frame.faces.data();
    for (const RenderObject& o : frame.render.objects) {
        if (o.object->flags & kObjectHidden) continue;
        for (int32_t i = o.firstFace; i < o.firstFace + o.faceCount; ++i) {
            const VectorFace& f = frame.faces[size_t(i)];
            for (int k = 0; k < 3; ++k) {
                if (!(f.flags & (kVectorOutlineEdge0 << k))) continue;
                const ScreenPoint* a;
                const ScreenPoint* b;
                if (!GetClippedEdgeEnds(*f.render, k, &a, &b)) continue;
                TraceEdgeOnLattice(map, frame, i, *a, *b);
            }
        }
    }
}

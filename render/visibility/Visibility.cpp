// The visibility pass: each face of the walk is scan-converted into the band's sample buffer
// (top-left rule: samples on a left or top edge are in, on a right or bottom edge out), and each
// slot keeps the nearest face, settled per pair of faces where their depth ranges or corner
// tests allow and per sample otherwise.
#include "render/visibility/Visibility.h"

#include <algorithm>
#include <cmath>

#include "render/core/LumicastRenderer.h"

namespace {

double Guard(float v) {
    return std::clamp(double(v), -kGuardBand, kGuardBand); // NaN stays NaN
}

// Edge-on when the plane's screen-space sine is below this.
constexpr double kEdgeOnSine = 1e-6;

} // namespace

// A null first link means no corners are left, and a null fourth link means three. Entries from
// the returned count onwards are not written, so callers must stay below it.
int32_t ClippedFaceCorners(const RenderFace& face, const ScreenPoint* corners[4]) {
    if (!face.cornerLinks[0]) return 0;
    const int32_t n = face.cornerLinks[3] ? 4 : 3;
    for (int32_t k = 0; k < n; ++k)
        corners[k] = LinkPoint(face.cornerLinks[k]);
    return n;
}

// Takes the plane's normal as the cross product of two edges from corner 0 and solves the plane
// equation for the depth. A face without corners gives 0.
double FacePlaneDepth(const RenderFace& face, double x, double y) {
    const ScreenPoint* c[4];
    const int32_t n = ClippedFaceCorners(face, c);
    if (n == 0) return 0.0;
    auto area = [](const ScreenPoint* a, const ScreenPoint* b, const ScreenPoint* d) {
        return (double(b->x) - a->x) * (double(d->y) - a->y) -
               (double(b->y) - a->y) * (double(d->x) - a->x);
    };
    const ScreenPoint* p0 = c[0];
    const ScreenPoint* p1 = c[1];
    const ScreenPoint* p2 = c[2];
    // The larger triangle gives the steadier normal, since a sliver's is mostly rounding. The
    // negated test also picks the second triangle on a tie.
    if (n == 4 && !(std::fabs(area(c[0], c[1], c[2])) > std::fabs(area(c[0], c[2], c[3])))) {
        p1 = c[2];
        p2 = c[3];
    }
    const double e1x = double(p1->x) - p0->x, e1y = double(p1->y) - p0->y,
                 e1z = double(p1->z) - p0->z;
    const double e2x = double(p2->x) - p0->x, e2y = double(p2->y) - p0->y,
                 e2z = double(p2->z) - p0->z;
    const double nx = e1y * e2z - e1z * e2y;
    const double ny = e1z * e2x - e1x * e2z;
    const double nz = e1x * e2y - e1y * e2x;
    const double normal = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The depth is divided by nz, so nz is measured against the normal's length, for the tilt of
    // the plane, and against the product of the screen edge lengths, for slivers. The negated
    // comparison sends zero areas and NaN to the nearest corner too, instead of into the division.
    const double spans = std::hypot(e1x, e1y) * std::hypot(e2x, e2y);
    if (!(std::fabs(nz) > kEdgeOnSine * std::max(normal, spans))) {
        double nearest = c[0]->z;
        for (int32_t k = 1; k < n; ++k)
            nearest = std::min(nearest, double(c[k]->z));
        return nearest;
    }
    // With corners (0, 0, 10), (4, 0, 18) and (0, 4, 10), nx is -32, ny is 0 and nz is 16, so (2,
    // 1) gives 10 + 64 / 16 = 14.
    return p0->z - (nx * (x - p0->x) + ny * (y - p0->y)) / nz;
}

void SetupVisibilityEdge(VisibilityEdge& edge, double row, double px, double py, double qx,
                         double qy) {
    if (!(qy - py > 0.0)) return; // an edge without rows is never read
    edge.px = px;
    edge.py = py;
    edge.dx = qx - px;
    edge.dy = qy - py;
    StepVisibilityEdge(edge, row);
}

// An edge from (1, 0) to (4, 6) gives (1 * 6 + 4 * 3) / 6 = 3 at row 4. The edge must have been
// set up with rows, or dy may be 0.
void StepVisibilityEdge(VisibilityEdge& edge, double row) {
    // One rounding at the division: exact where the edge meets a sample.
    edge.x = (edge.px * edge.dy + (row - edge.py) * edge.dx) / edge.dy;
}

// Handles one face per call. A face without corners draws nothing but still moves the walk on.
bool LumicastRenderer::VisibilityStep() {
    RenderFace* face = WalkFace();
    if (!face) {
        ResetFaceWalk();
        return false;
    }
    const CornerLink* links = face->cornerLinks;
    if (links[0]) {
        RasterizeVisibility(*LinkPoint(links[0]), *LinkPoint(links[1]), *LinkPoint(links[2]));
        if (links[3])
            RasterizeVisibility(*LinkPoint(links[0]), *LinkPoint(links[2]), *LinkPoint(links[3]));
    }
    return AdvanceFaceWalk();
}

// Sorts the corners by y, then walks the long edge a-c against a-b down to b's row and against b-c
// from there. Each corner keeps its original index through the sort, so a span can name the ends
// of its edges to the caller.
void WalkTriangleRows(const float xs[3], const float ys[3], int32_t bandFirst, int32_t bandLast,
                      int32_t rowLength, const std::function<void(const TriangleSpan&)>& span) {
    struct Corner {
        double x, y;
        int index;
    };
    Corner a{Guard(xs[0]), Guard(ys[0]), 0}, b{Guard(xs[1]), Guard(ys[1]), 1},
        c{Guard(xs[2]), Guard(ys[2]), 2};
    // This has to come before the sort and the conversions: NaN compares false with everything, so
    // it would leave the order wrong and then reach an integer cast.
    for (const Corner& p : {a, b, c})
        if (std::isnan(p.x) || std::isnan(p.y)) return;
    if (b.y < a.y) std::swap(a, b);
    if (c.y < b.y) std::swap(b, c);
    if (b.y < a.y) std::swap(a, b);
    // A row belongs to the triangle when a.y <= row < c.y: from 1.2 to 4.0 the limits round up to
    // 2 and 4, giving rows 2 and 3.
    const double ya = std::ceil(a.y), yb = std::ceil(b.y), yc = std::ceil(c.y);
    const double bandStart = bandFirst, bandEnd = bandLast;
    if (yc <= bandStart || ya > bandEnd) return;
    // The sign tells which side b is on. For a = (0, 0), b = (3, 2) and c = (0, 4) it is 2 * 0 - 4
    // * 3 = -12, so the long edge is the left one.
    const double cross = (b.y - a.y) * (c.x - a.x) - (c.y - a.y) * (b.x - a.x);

    // The rows from..to, clamped to the band before they are converted: a walk starts at the
    // band's first row, whatever row the triangle's top lies on.
    auto spans = [&](VisibilityEdge& left, const Corner* leftEnds[2], VisibilityEdge& right,
                     const Corner* rightEnds[2], double from, double to) {
        const int32_t first = int32_t(std::clamp(from, bandStart, bandEnd));
        const int32_t end = int32_t(std::clamp(to, bandStart, bandEnd));
        for (int32_t y = first; y < end; ++y) {
            StepVisibilityEdge(left, y);
            StepVisibilityEdge(right, y);
            // Rounding both sides up puts a sample exactly on the left edge in and one on the
            // right edge out: 2.0 to 5.0 covers columns 2, 3 and 4. Neighbours sharing an edge
            // compute the same x for it, so they neither overlap nor leave a gap.
            const double xl = std::ceil(left.x), xr = std::ceil(right.x);
            if (!(xl < rowLength) || !(xr > 0.0)) continue;
            const int32_t c0 = int32_t(std::max(xl, 0.0));
            const int32_t c1 = int32_t(std::min(xr, double(rowLength)));
            if (c0 >= c1) continue;
            span({y, c0, c1, left.x, right.x, leftEnds[0]->index, leftEnds[1]->index,
                  rightEnds[0]->index, rightEnds[1]->index});
        }
    };
    VisibilityEdge longEdge, shortEdge;
    const Corner* longEnds[2] = {&a, &c};
    const Corner* upperEnds[2] = {&a, &b};
    const Corner* lowerEnds[2] = {&b, &c};
    SetupVisibilityEdge(longEdge, ya, a.x, a.y, c.x, c.y);
    SetupVisibilityEdge(shortEdge, ya, a.x, a.y, b.x, b.y);
    if (cross < 0.0)
        spans(longEdge, longEnds, shortEdge, upperEnds, ya, yb);
    else
        spans(shortEdge, upperEnds, longEdge, longEnds, ya, yb);
    // The short edge is reused for the lower half, so this must wait until the upper rows have
    // been walked.
    SetupVisibilityEdge(shortEdge, yb, b.x, b.y, c.x, c.y);
    if (cross < 0.0)
        spans(longEdge, longEnds, shortEdge, lowerEnds, yb, yc);
    else
        spans(shortEdge, lowerEnds, longEdge, longEnds, yb, yc);
}

void LumicastRenderer::RasterizeVisibility(const ScreenPoint& sa, const ScreenPoint& sb,
                                           const ScreenPoint& sc) {
    const float x[3] = {sa.x, sb.x, sc.x}, y[3] = {sa.y, sb.y, sc.y};
    RenderFace& walk = *WalkFace();
    WalkTriangleRows(x, y, bandSampleTop, bandSampleTop + bandSampleRows, sampleRowLength,
                     [&](const TriangleSpan& s) {
                         for (int32_t col = s.c0; col < s.c1; ++col)
                             VisibilitySample(walk, col, s.row);
                     });
}

// Keeps each face's sampleCount in step with the slots it holds: a claim adds one, and a takeover
// also takes one from the face that loses the slot.
void LumicastRenderer::VisibilitySample(RenderFace& walk, int32_t column, int32_t row) {
    // Rows arrive counted over the whole image, while the slot buffer starts at the band's first
    // row.
    SampleSlot* slot = SlotAt(column, row - bandSampleTop);
    // The index comes from pointer distance, so walk must be an element of frame.faces and not a
    // copy.
    const int32_t wi = int32_t(&walk - frame.faces.data());
    const SampleSlot mine = FaceSlot(wi);
    if (*slot == kSlotEmpty) {
        *slot = mine;
        ++walk.sampleCount;
        return;
    }
    // A slot that is neither empty nor holding a face is left as it is.
    if (!SlotHoldsFace(*slot) || *slot == mine) return;
    RenderFace& occupant = frame.faces[size_t(SlotFace(*slot))];
    if ((occupant.depthOrder & ~3u) != mine) OrderFaces(walk, occupant);
    const uint32_t relation = occupant.depthOrder & 3u;
    if (relation == 1) return;
    // Strictly nearer wins, so at equal depth the face drawn first keeps the sample.
    if (relation == 2 &&
        !(FacePlaneDepth(walk, column, row) < FacePlaneDepth(occupant, column, row)))
        return;
    *slot = mine;
    ++walk.sampleCount;
    --occupant.sampleCount;
}

// Tries the cheap depth ranges first, then each face's corners against the other's plane. Both
// faces need at least one corner, because the ranges start from corner 0.
uint32_t DepthOrderCode(const RenderFace& walk, const RenderFace& occupant, int64_t* planeDepths) {
    const ScreenPoint* w[4];
    const ScreenPoint* o[4];
    const int32_t nw = ClippedFaceCorners(walk, w);
    const int32_t no = ClippedFaceCorners(occupant, o);
    auto range = [](const ScreenPoint* const* c, int32_t n, float* lo, float* hi) {
        *lo = *hi = c[0]->z;
        for (int32_t k = 1; k < n; ++k) {
            *lo = std::min(*lo, c[k]->z);
            *hi = std::max(*hi, c[k]->z);
        }
    };
    // Every corner of `corners` on one side of `plane`: `nearer` for all in front of it (the
    // plane nearer), `farther` for all behind, else `mixed`.
    auto sides = [&](const RenderFace& plane, const ScreenPoint* const* corners, int32_t n,
                     uint32_t nearer, uint32_t farther, uint32_t mixed) {
        auto depth = [&](const ScreenPoint* c) {
            if (planeDepths) ++*planeDepths;
            return FacePlaneDepth(plane, c->x, c->y);
        };
        const bool first = depth(corners[0]) < corners[0]->z;
        for (int32_t k = 1; k < n; ++k) {
            const bool in = depth(corners[k]) < corners[k]->z;
            if (in != first) return mixed;
        }
        return first ? nearer : farther;
    };
    float wmin, wmax, omin, omax;
    range(w, nw, &wmin, &wmax);
    range(o, no, &omin, &omax);
    // Ranges that just touch count as separate: a drawn face at 5..8 against a present one at
    // 8..12 returns 0.
    if (wmax <= omin) return 0;
    if (omax <= wmin) return 1;
    // Here 3 is an internal mark for mixed sides and is never returned. The second test swaps the
    // roles of the faces, so its answers for nearer and farther are swapped as well.
    const uint32_t relation = sides(occupant, w, nw, 1, 0, 3);
    return relation != 3 ? relation : sides(walk, o, no, 0, 1, 2);
}

void LumicastRenderer::OrderFaces(RenderFace& walk, RenderFace& occupant) {
    occupant.depthOrder =
        FaceSlot(int32_t(&walk - frame.faces.data())) | DepthOrderCode(walk, occupant);
}

// Outline orientation by nesting: a contour's depth is the number of other contours that hold
// its first point by the even-odd rule (half open: low.y <= y < high.y), and only its parity
// counts.
#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include "geometry/outline/Outline.h"
#include "geometry/outline/OutlineGrid.h"
#include "geometry/triangulate/LevelSpanTree.h"
#include "geometry/triangulate/PlaneBoxTree.h"

namespace {
// Where the edge from low to high (low.y < high.y) meets the level y, as every containment test
// here reckons it.
double CrossingX(const OutlinePoint& low, const OutlinePoint& high, double y) {
    return low.x + (high.x - low.x) * (y - low.y) / (high.y - low.y);
}

// An edge that is not level, by the contour and the point it ends at.
struct SpanningEdge {
    double lowY, highY;
    int32_t contour, end;
};

// An edge as CrossingX reckons it, from its ends (lowY < highY).
struct SlopedEdge {
    double lowX, lowY, dx, dy, highX, highY;
};

// The edges on one line, as where nested contours share the line of a side, merged into the
// stretches of it an odd number of them span (half open). On a grid where every crossing
// compares with a point's x as the exact crossing does, the edges of one line cross a level at
// one x, so only the parity of their number counts there: nested sides on one line become as
// many short pieces, which a point's count meets a few at a time.
void MergeCollinear(const OutlineGrid& grid, std::vector<SlopedEdge>* edges) {
    struct Keyed {
        int64_t a, b, c; // the line a y - b x + c = 0 in whole units, b > 0, a and b coprime
        size_t e;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(edges->size());
    for (size_t e = 0; e < edges->size(); ++e) {
        const SlopedEdge& d = (*edges)[e];
        const int64_t dx = grid.Whole(d.dx), dy = grid.Whole(d.dy);
        const int64_t g = std::gcd(dx, dy), a = dx / g, b = dy / g;
        keyed.push_back({a, b, b * grid.Whole(d.lowX) - a * grid.Whole(d.lowY), e});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& u, const Keyed& v) {
        return u.a != v.a ? u.a < v.a : u.b != v.b ? u.b < v.b : u.c < v.c;
    });
    std::vector<SlopedEdge> merged;
    merged.reserve(edges->size());
    struct End {
        double y, x;
    };
    std::vector<End> ends, odd;
    for (size_t g = 0; g < keyed.size();) {
        size_t h = g + 1;
        while (h < keyed.size() && keyed[h].a == keyed[g].a && keyed[h].b == keyed[g].b &&
               keyed[h].c == keyed[g].c)
            ++h;
        if (h == g + 1) {
            merged.push_back((*edges)[keyed[g].e]);
            g = h;
            continue;
        }
        ends.clear();
        for (size_t k = g; k < h; ++k) {
            const SlopedEdge& d = (*edges)[keyed[k].e];
            ends.push_back({d.lowY, d.lowX});
            ends.push_back({d.highY, d.highX});
        }
        g = h;
        std::sort(ends.begin(), ends.end(), [](const End& u, const End& v) { return u.y < v.y; });
        odd.clear();
        for (size_t k = 0; k < ends.size();) {
            size_t m = k + 1;
            while (m < ends.size() && ends[m].y == ends[k].y)
                ++m;
            if ((m - k) % 2) odd.push_back(ends[k]);
            k = m;
        }
        for (size_t k = 0; k + 1 < odd.size(); k += 2) {
            const End& lo = odd[k];
            const End& hi = odd[k + 1];
            merged.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y, hi.x, hi.y});
        }
    }
    *edges = std::move(merged);
}
} // namespace

bool OutlineContour::ContainsPoint(const OutlinePoint& p) const {
    bool inside = false;
    if (count_ == 0) return inside;
    const OutlinePoint* previous = &points_[count_ - 1];
    for (int32_t i = 0; i < count_; ++i) {
        const OutlinePoint* low = previous;
        const OutlinePoint* high = &points_[i];
        if (high->y < low->y) std::swap(low, high);
        if (low->y <= p.y && p.y < high->y && CrossingX(*low, *high, p.y) > p.x) inside = !inside;
        previous = &points_[i];
    }
    return inside;
}

void Outline::OrientByNestingEachPair() {
    for (OutlineContour* c = first_; c; c = c->Next()) {
        int32_t depth = c->IsCounterClockwise() ? 0 : 1;
        for (OutlineContour* other = first_; other; other = other->Next()) {
            if (other != c && c->IsInside(*other)) ++depth;
        }
        if (depth % 2) c->Reverse();
    }
}

// First points that share their level with others, when that level crosses few edges for so
// many of them: the parity of the number of other contours holding each is that of all the
// crossings of its ray, less those of its own contour. The crossings of a level are reckoned
// and sorted once, and each point counts those right of it. 0 or 1 in odd[k], or -1 left for
// the box tree. Throws std::bad_alloc when memory runs out.
void Outline::OddHoldersByLevel(const std::vector<OutlineContour*>& contours,
                                std::vector<int8_t>* odd) {
    constexpr size_t kEdgesPerPoint = 8;
    std::vector<SpanningEdge> edges;
    std::vector<double> highs;
    std::vector<std::pair<double, int32_t>> points; // level and contour
    for (size_t k = 0; k < contours.size(); ++k) {
        const OutlineContour* c = contours[k];
        if (c->count_ == 0) continue;
        points.emplace_back(c->points_[0].y, int32_t(k));
        for (int32_t i = 0; i < c->count_; ++i) {
            const double y0 = c->points_[i > 0 ? i - 1 : c->count_ - 1].y, y1 = c->points_[i].y;
            if (y0 == y1) continue;
            edges.push_back({std::min(y0, y1), std::max(y0, y1), int32_t(k), i});
            highs.push_back(std::max(y0, y1));
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const SpanningEdge& a, const SpanningEdge& b) { return a.lowY < b.lowY; });
    std::sort(highs.begin(), highs.end());
    std::sort(points.begin(), points.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<size_t> live; // edges begun at or below the level, less those found ended
    std::vector<double> crossings;
    size_t begun = 0;
    for (size_t g = 0; g < points.size();) {
        const double y = points[g].first;
        size_t h = g + 1;
        while (h < points.size() && points[h].first == y)
            ++h;
        const size_t group = g, count = h - g;
        g = h;
        const auto lowAbove =
            std::upper_bound(edges.begin(), edges.end(), y,
                             [](double v, const SpanningEdge& e) { return v < e.lowY; });
        const size_t spanning =
            size_t(lowAbove - edges.begin()) -
            size_t(std::upper_bound(highs.begin(), highs.end(), y) - highs.begin());
        if (count < 2 || spanning > kEdgesPerPoint * count) continue;
        for (; begun < edges.size() && edges[begun].lowY <= y; ++begun)
            live.push_back(begun);
        std::erase_if(live, [&](size_t e) { return edges[e].highY <= y; });
        crossings.clear();
        for (size_t e : live) {
            const OutlineContour* c = contours[size_t(edges[e].contour)];
            const int32_t i = edges[e].end;
            const OutlinePoint* low = &c->points_[i > 0 ? i - 1 : c->count_ - 1];
            const OutlinePoint* high = &c->points_[i];
            if (high->y < low->y) std::swap(low, high);
            crossings.push_back(CrossingX(*low, *high, y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t q = group; q < group + count; ++q) {
            const int32_t k = points[q].second;
            const OutlinePoint p = contours[size_t(k)]->points_[0];
            const size_t right =
                size_t(crossings.end() - std::upper_bound(crossings.begin(), crossings.end(), p.x));
            (*odd)[size_t(k)] = int8_t((right + contours[size_t(k)]->ContainsPoint(p)) % 2);
        }
    }
}

// The first points left unsettled by their levels, each counted through a tree of the edges by
// the heights they span (half open): in each node on the way from the point's height, the edges
// whose least x over the node's heights lies right of the point are counted at once, and only
// those whose x over them reaches the point are tested as ContainsPoint tests them (the rounded
// crossing moves one way as the height does, so it stays between its values at the node's ends).
// Nested contours with slanted sides whose first points lie on the sides' ends so test a few
// edges a node, not every edge whose box holds the point; on a grid where the crossings compare
// exactly, edges sharing a line count as one. Throws std::bad_alloc when memory runs out; a
// point is settled only once its count is whole.
void Outline::OddHoldersBySpans(const std::vector<OutlineContour*>& contours, double margin,
                                std::vector<int8_t>* odd) {
    using Edge = SlopedEdge;
    std::vector<int32_t> points;
    for (size_t k = 0; k < contours.size(); ++k)
        if ((*odd)[k] < 0 && contours[k]->count_ > 0) points.push_back(int32_t(k));
    if (points.empty()) return;
    std::vector<Edge> edges;
    OutlineGrid grid;
    for (const OutlineContour* c : contours) {
        for (int32_t i = 0; i < c->count_; ++i) {
            const OutlinePoint* low = &c->points_[i > 0 ? i - 1 : c->count_ - 1];
            const OutlinePoint* high = &c->points_[i];
            grid.Add(high->x), grid.Add(high->y);
            if (low->y == high->y) continue; // spans no level
            if (high->y < low->y) std::swap(low, high);
            edges.push_back({low->x, low->y, high->x - low->x, high->y - low->y, high->x, high->y});
        }
    }
    if (grid.Exact()) MergeCollinear(grid, &edges);
    std::vector<double> heights;
    heights.reserve(2 * edges.size());
    for (const Edge& d : edges)
        heights.insert(heights.end(), {d.lowY, d.highY});
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    LevelSpanTree tree;
    tree.Build(std::move(heights), margin);
    for (size_t e = 0; e < edges.size(); ++e) {
        const Edge& d = edges[e];
        tree.Append(int32_t(e), d.lowX, d.lowY, d.highX, d.highY);
    }
    tree.Order([&](int32_t e) {
        const Edge& d = edges[size_t(e)];
        return LevelSpanTree::Ends{d.lowX, d.lowY, d.highX, d.highY};
    });
    // The exact tests read the edges in the tree's order: nested contours' first points on
    // shared edges test thousands each.
    struct Line {
        double lowX, lowY, dx, dy;
    };
    std::vector<Line> lines;
    lines.reserve(edges.size());
    for (const int32_t e : tree.Renumber(edges.size())) {
        const Edge& d = edges[size_t(e)];
        lines.push_back({d.lowX, d.lowY, d.dx, d.dy});
    }
    edges.clear();
    edges.shrink_to_fit();
    for (const int32_t k : points) {
        const OutlineContour* c = contours[size_t(k)];
        const double x = c->points_[0].x, y = c->points_[0].y;
        const bool crossings = tree.OddRight(x, y, [&](int32_t i) {
            const Line& e = lines[size_t(i)];
            return e.lowX + e.dx * (y - e.lowY) / e.dy > x;
        });
        (*odd)[size_t(k)] = int8_t((int(crossings) + c->ContainsPoint(c->points_[0])) % 2);
    }
}

// A contour holds a point only when the point lies within its box: its edges that span the
// point's height (half open) come in pairs, so the ray of a point left of them all crosses an
// even number, and one right of them all crosses none. The boxes are widened by more than the
// rounding of the crossings' x. Reversing a contour changes neither its box nor its edges, so
// the contours are reversed as they go, as in the plain pass. Many first points on one level,
// as where contours repeat or overlap, count the crossings of that level instead, and the
// rest go through a tree of the edges by the heights they span; the box tree serves when memory
// runs short.
void Outline::OrientByNesting() {
    constexpr int32_t kFewContours = 16;
    std::vector<OutlineContour*> contours;
    std::vector<PlaneBox> boxes;
    std::vector<int8_t> odd;
    PlaneBoxTree tree;
    bool built = false;
    try {
        double largest = 0.0;
        for (OutlineContour* c = first_; c; c = c->Next()) {
            PlaneBox b{INFINITY, INFINITY, -INFINITY, -INFINITY};
            for (int32_t i = 0; i < c->Count(); ++i) {
                const OutlinePoint& p = c->points_[i];
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) return OrientByNestingEachPair();
                b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
                b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
                largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
            }
            contours.push_back(c);
            boxes.push_back(b);
        }
        if (contours.size() < size_t(kFewContours) || !PlaneBoxSearchesOn())
            return OrientByNestingEachPair();
        const double margin = 1e-9 * largest + 1e-300;
        for (PlaneBox& b : boxes) {
            if (b.x0 > b.x1) continue; // no points: holds nothing, and is never searched into
            b.x0 -= margin, b.y0 -= margin, b.x1 += margin, b.y1 += margin;
        }
        tree.Build(boxes);
        built = true;
        odd.assign(contours.size(), -1);
        // Beyond this the differences of the crossings could overflow.
        if (largest <= 1e150) {
            OddHoldersByLevel(contours, &odd);
            OddHoldersBySpans(contours, margin, &odd);
        }
    } catch (const std::bad_alloc&) {
        if (!built) return OrientByNestingEachPair();
    }
    for (size_t k = 0; k < contours.size(); ++k) {
        OutlineContour* c = contours[k];
        int32_t depth = c->IsCounterClockwise() ? 0 : 1;
        if (k < odd.size() && odd[k] >= 0) {
            depth += odd[k];
        } else {
            const OutlinePoint p = c->PointAt(0);
            tree.SearchPoint(p.x, p.y, [&](int32_t other) {
                if (size_t(other) != k && c->IsInside(*contours[size_t(other)])) ++depth;
                return false;
            });
        }
        if (depth % 2) c->Reverse();
    }
}

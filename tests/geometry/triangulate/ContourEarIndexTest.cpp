// Contour ear index: the place found in a corner against testing every live place, on rings
// laid along the axes and turned by 45 degrees, for wide, long thin and straight corners, places
// just outside a side within the nearness tolerance, and places taken out between the searches.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/triangulate/ContourEarIndex.h"
#include "geometry/triangulate/PlaneBoxTree.h"
#include "scene/object/MeshRecords.h"

namespace {

struct P {
    double x, y;
};

P Turned(const P& p) {
    return {(p.x - p.y) * M_SQRT1_2, (p.x + p.y) * M_SQRT1_2};
}

// The corners of a column of unit squares two apart beside a long side at x = -0.5, each
// square's corners just inside and just outside that side's line in turn, and a few far out.
std::vector<P> ColumnPlaces(int squares) {
    std::vector<P> places;
    for (int k = 0; k < squares; ++k) {
        const double y = 2.0 * k;
        places.insert(places.end(), {{0, y}, {1, y}, {1, y + 1}, {0, y + 1}});
        places.push_back({-0.5, y + 0.5});
        places.push_back({-0.5 + (k % 2 ? 8e-6 : -8e-6), y + 1.5});
    }
    places.insert(places.end(), {{-1, -1}, {2, -1}, {2, 2.0 * squares}, {-1, 2.0 * squares}});
    return places;
}

struct Case {
    const char* what;
    bool turned;
};

class Ring {
public:
    explicit Ring(const std::vector<P>& places) : vertices_(places.size()), edges_(places.size()) {
        for (size_t i = 0; i < places.size(); ++i) {
            vertices_[i].work[0] = places[i].x;
            vertices_[i].work[1] = places[i].y;
            edges_[i].start = &vertices_[i];
            edges_[i].next = &edges_[(i + 1) % places.size()];
        }
    }
    ContourEdge* First() { return &edges_[0]; }
    const MeshVertex* Vertex(size_t i) const { return &vertices_[i]; }
    size_t Size() const { return vertices_.size(); }

private:
    std::vector<MeshVertex> vertices_;
    std::vector<ContourEdge> edges_;
};

TEST(ContourEarIndexTest, TheCornerSearchFindsWhatTestingEveryPlaceFinds) {
    for (const Case& c : {Case{"along the axes", false}, Case{"turned by 45 degrees", true}}) {
        SCOPED_TRACE(c.what);
        std::vector<P> places = ColumnPlaces(300);
        if (c.turned)
            for (P& p : places)
                p = Turned(p);
        Ring ring(places);
        ContourEarIndex index;
        ASSERT_TRUE(index.Prepare(ring.First()));
        ASSERT_EQ(index.Places(), int32_t(places.size()));
        std::vector<bool> live(places.size(), true);
        const auto point = [&](size_t i) {
            return Point2D{ring.Vertex(i)->work[0], ring.Vertex(i)->work[1]};
        };
        const auto same = [](const Point2D& p, const Point2D& q) {
            return p.x == q.x && p.y == q.y;
        };
        std::mt19937 rng(11);
        std::uniform_int_distribution<size_t> pick(0, places.size() - 1);
        size_t checks = 0, held = 0, mismatches = 0;
        // A corner of the column's places (counter-clockwise or straight): long thin ones along
        // the side at x = -0.5, straight runs along it, and any three places.
        const auto check = [&](size_t ia, size_t ib, size_t ic) {
            const Point2D a = point(ia), b = point(ib), cc = point(ic);
            if (Cross2D(Sub2D(b, a), Sub2D(cc, a)) < 0.0) return;
            bool any = false;
            for (size_t i = 0; i < places.size(); ++i) {
                const Point2D p = point(i);
                if (live[i] && !same(p, a) && !same(p, b) && !same(p, cc) &&
                    InEarCorner(a, b, cc, p))
                    any = true;
            }
            const int32_t found =
                index.FindInCorner(ring.Vertex(ia), ring.Vertex(ib), ring.Vertex(ic));
            ++checks;
            held += any;
            if ((found >= 0) != any) {
                ++mismatches;
                return;
            }
            if (found < 0) return;
            const Point2D p = index.Place(found);
            bool isLive = false;
            for (size_t i = 0; i < places.size(); ++i)
                isLive = isLive || (live[i] && same(point(i), p));
            EXPECT_TRUE(isLive);
            EXPECT_TRUE(!same(p, a) && !same(p, b) && !same(p, cc) && InEarCorner(a, b, cc, p));
        };
        for (int round = 0; round < 6; ++round) {
            for (int k = 0; k < 290; k += 3) {
                const size_t side = size_t(6 * k + 4), far = size_t(6 * (k + 1 + k % 9) + 4);
                check(far, side, side + 1);
                check(side + 1, side, far);
                check(size_t(6 * k + 5), side, far);
                check(far, size_t(6 * k + 5), side);
                check(side, far, size_t(6 * k + 5));
                // Holding the place beside the side alone, by the nearness tolerance every other
                // square.
                check(side, size_t(6 * k + 3), side + 6);
                check(pick(rng), pick(rng), pick(rng));
            }
            // A share of the places leaves the ring.
            for (int k = 0; k < 150; ++k) {
                const size_t i = pick(rng);
                if (!live[i]) continue;
                live[i] = false;
                EXPECT_GE(index.Remove(ring.Vertex(i)), 0);
            }
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_GT(held, checks / 10);
        EXPECT_LT(held, checks - checks / 10);
    }
}

} // namespace

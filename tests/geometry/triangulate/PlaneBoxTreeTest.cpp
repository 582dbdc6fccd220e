// Plane box tree: the nearest-first search against sorting every live item, with ties of
// distance on a grid, items taken out and put back, and a search stopped early; the boxes of
// the nodes following the items taken out and put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "geometry/triangulate/PlaneBoxTree.h"

namespace {

struct Query {
    double x, y;
};

double Distance(const PlaneBox& b, const Query& q) {
    const double dx = q.x > b.x1 ? q.x - b.x1 : b.x0 > q.x ? b.x0 - q.x : 0.0;
    const double dy = q.y > b.y1 ? q.y - b.y1 : b.y0 > q.y ? b.y0 - q.y : 0.0;
    return dx * dx + dy * dy;
}

// The items left of the query, nearest first, through the tree and by sorting them all.
std::pair<std::vector<int32_t>, std::vector<int32_t>>
BothOrders(const std::vector<PlaneBox>& boxes, const PlaneBoxTree& tree, const Query& q) {
    const auto left = [&](const PlaneBox& b) { return b.x0 < q.x; };
    std::vector<int32_t> searched;
    EXPECT_FALSE(tree.SearchNearest([&](const PlaneBox& b) { return Distance(b, q); }, left,
                                    [&](int32_t i) {
                                        searched.push_back(i);
                                        return false;
                                    }));
    std::vector<int32_t> sorted;
    for (int32_t i = 0; i < int32_t(boxes.size()); ++i)
        if (tree.Live(i) && left(boxes[size_t(i)])) sorted.push_back(i);
    std::stable_sort(sorted.begin(), sorted.end(), [&](int32_t a, int32_t b) {
        return Distance(boxes[size_t(a)], q) < Distance(boxes[size_t(b)], q);
    });
    return {searched, sorted};
}

TEST(PlaneBoxTreeTest, NearestFirstIsTheOrderOfAllSorted) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-50.0, 50.0);
    struct Row {
        const char* what;
        std::vector<PlaneBox> boxes;
    };
    std::vector<Row> rows(3);
    rows[0].what = "points on a grid, many at equal distances";
    for (int i = 0; i < 400; ++i) {
        const double x = i % 20, y = i / 20;
        rows[0].boxes.push_back({x, y, x, y});
    }
    rows[1].what = "random boxes";
    for (int i = 0; i < 500; ++i) {
        const double x = u(rng), y = u(rng);
        rows[1].boxes.push_back({x, y, x + std::fabs(u(rng)) / 10, y + std::fabs(u(rng)) / 10});
    }
    rows[2].what = "points repeated";
    for (int i = 0; i < 300; ++i) {
        const double x = i % 7, y = i % 5;
        rows[2].boxes.push_back({x, y, x, y});
    }
    const Query queries[] = {{10.5, 9.5}, {10, 10}, {0, 0}, {-60, 0}, {60, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PlaneBoxTree tree;
        tree.Build(r.boxes);
        for (const Query& q : queries) {
            SCOPED_TRACE(testing::Message() << "query " << q.x << ", " << q.y);
            auto [searched, sorted] = BothOrders(r.boxes, tree, q);
            EXPECT_EQ(searched, sorted);
            // Every third item out, then every ninth back in.
            for (int32_t i = 0; i < tree.Size(); i += 3)
                tree.Remove(i);
            for (int32_t i = 0; i < tree.Size(); i += 9)
                tree.Restore(i);
            std::tie(searched, sorted) = BothOrders(r.boxes, tree, q);
            EXPECT_EQ(searched, sorted);
            for (int32_t i = 0; i < tree.Size(); ++i)
                tree.Restore(i);
        }
    }
}

TEST(PlaneBoxTreeTest, NearestFirstStopsWhereTheVisitSays) {
    std::vector<PlaneBox> boxes;
    for (int i = 0; i < 100; ++i)
        boxes.push_back({double(i), 0, double(i), 0});
    PlaneBoxTree tree;
    tree.Build(boxes);
    const Query q{50.2, 0};
    std::vector<int32_t> seen;
    const auto everything = [](const PlaneBox&) { return true; };
    const auto distance = [&](const PlaneBox& b) { return Distance(b, q); };
    EXPECT_TRUE(tree.SearchNearest(distance, everything, [&](int32_t i) {
        seen.push_back(i);
        return seen.size() == 3;
    }));
    EXPECT_EQ(seen, (std::vector<int32_t>{50, 51, 49}));
    for (int32_t i = 0; i < tree.Size(); ++i)
        tree.Remove(i);
    EXPECT_FALSE(tree.SearchNearest(distance, everything, [](int32_t) { return true; }));
}

// Items taken out no longer widen the boxes above them, so a search over the room they left
// passes by at the root; putting them back widens the boxes again.
TEST(PlaneBoxTreeTest, BoxesShrinkToTheItemsLeft) {
    std::vector<PlaneBox> boxes;
    for (int i = 0; i < 100; ++i)
        boxes.push_back({double(i), double(i % 3), double(i), double(i % 3)});
    PlaneBoxTree tree;
    tree.Build(boxes);
    for (int32_t i = 0; i < 50; ++i)
        tree.Remove(i);
    tree.Remove(99);
    const PlaneBox leftHalf{-1, -1, 49.5, 3};
    std::vector<PlaneBox> entered;
    const auto record = [&](const PlaneBox& b) {
        entered.push_back(b);
        return b.Overlaps(leftHalf);
    };
    EXPECT_FALSE(tree.Search(record, [](int32_t) { return true; }));
    ASSERT_EQ(entered.size(), 1u); // the root only
    EXPECT_EQ(entered[0].x0, 50.0);
    EXPECT_EQ(entered[0].x1, 98.0);
    tree.Restore(7);
    tree.Restore(99);
    std::vector<int32_t> found;
    EXPECT_FALSE(tree.SearchBox(leftHalf, [&](int32_t i) {
        found.push_back(i);
        return false;
    }));
    EXPECT_EQ(found, std::vector<int32_t>{7});
    entered.clear();
    EXPECT_TRUE(tree.Search(record, [](int32_t) { return true; }));
    EXPECT_EQ(entered[0].x0, 7.0);
    EXPECT_EQ(entered[0].x1, 99.0);
}

} // namespace

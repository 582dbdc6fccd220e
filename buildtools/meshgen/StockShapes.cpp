// Ring profiles of the stock shapes and the shared face table.
#include "buildtools/meshgen/StockShapes.h"

#include <algorithm>
#include <cmath>

namespace meshgen {

namespace {
// Half extent of every shape: kStockHalfExtent of geometry/mesh/Mesh.h.
constexpr double kHalf = 64.0;
const double kPi = std::acos(-1.0);

struct Ring {
    double radius; // distance from the y axis (circle) or half side (square)
    double y;
};

// Rings walked along a polyline profile from the top pole to the bottom one: each leg gives
// `steps` rings at its equal steps, ending on the leg's end, so every corner of the profile is
// a ring and flat parts stay flat.
struct Leg {
    double r0, y0, r1, y1;
    int steps;
    bool endOnPole; // the last step lands on the bottom pole and makes no ring
};

std::vector<Ring> WalkProfile(const std::vector<Leg>& legs) {
    std::vector<Ring> rings;
    for (const Leg& leg : legs) {
        const int last = leg.endOnPole ? leg.steps - 1 : leg.steps;
        for (int k = 1; k <= last; ++k) {
            const double s = double(k) / leg.steps;
            rings.push_back({leg.r0 + (leg.r1 - leg.r0) * s, leg.y0 + (leg.y1 - leg.y0) * s});
        }
    }
    return rings;
}

std::vector<Ring> Profile(Shape shape) {
    switch (shape) {
    case Shape::Sphere: {
        std::vector<Ring> rings;
        for (int i = 1; i <= kRings; ++i) {
            const double phi = kPi * i / (kRings + 1);
            rings.push_back({kHalf * std::sin(phi), kHalf * std::cos(phi)});
        }
        return rings;
    }
    case Shape::Cylinder:
    case Shape::Box:
        return WalkProfile({{0, kHalf, kHalf, kHalf, 16, false},
                            {kHalf, kHalf, kHalf, -kHalf, 33, false},
                            {kHalf, -kHalf, 0, -kHalf, 16, true}});
    case Shape::Cone:
        return WalkProfile(
            {{0, kHalf, kHalf, -kHalf, 49, false}, {kHalf, -kHalf, 0, -kHalf, 16, true}});
    }
    return {};
}

double PoleY(Shape shape, bool top) {
    (void)shape;
    return top ? kHalf : -kHalf;
}
} // namespace

std::vector<Point> ShapeVertices(Shape shape) {
    const std::vector<Ring> rings = Profile(shape);
    std::vector<Point> points;
    points.push_back({0.0f, float(PoleY(shape, true)), 0.0f});
    for (const Ring& ring : rings) {
        for (int j = 0; j < kSegments; ++j) {
            const double theta = 2.0 * kPi * j / kSegments;
            double x = std::sin(theta), z = std::cos(theta);
            if (shape == Shape::Box) {
                // Onto the square: the ring's corners fall on segments 16, 48, 80 and 112.
                const double m = std::max(std::fabs(x), std::fabs(z));
                x /= m;
                z /= m;
            }
            points.push_back({float(ring.radius * x), float(ring.y), float(ring.radius * z)});
        }
    }
    points.push_back({0.0f, float(PoleY(shape, false)), 0.0f});
    return points;
}

std::vector<Face> SharedFaces() {
    auto at = [](int ring, int j) { return int32_t(1 + ring * kSegments + j % kSegments); };
    const int32_t top = 0, bottom = kVertices - 1;
    std::vector<Face> faces;
    for (int j = 0; j < kSegments; ++j)
        faces.push_back({top, at(0, j), at(0, j + 1)});
    for (int i = 0; i + 1 < kRings; ++i) {
        for (int j = 0; j < kSegments; ++j) {
            faces.push_back({at(i, j + 1), at(i, j), at(i + 1, j)});
            faces.push_back({at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)});
        }
    }
    for (int j = 0; j < kSegments; ++j)
        faces.push_back({bottom, at(kRings - 1, j + 1), at(kRings - 1, j)});
    return faces;
}

} // namespace meshgen

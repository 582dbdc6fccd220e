/*
 * Gathers the points the path operators append and passes them to the owner's client when a paint
 * comes. Painting sets count to 0 but leaves closed as it was; the next moveto clears it. Lines
 * and curves need a point already in the array, and failures leave as thrown PSErr codes.
 */
#include "plugins/eps/PSGState.h"

#include <algorithm>
#include <new>

#include "plugins/eps/PS.h"

namespace eps {

PSGState::PSGState(PS* owner_, int32_t capacity_) : owner(owner_) {
    capacity = capacity_ > 0 ? capacity_ : kFirstCapacity;
    points = new (std::nothrow) PSPoint[size_t(capacity)];
    if (!points) throw kPSVMError;
    init();
}

PSGState::~PSGState() {
    delete[] points;
}

void PSGState::init() {
    count = 0;
    closed = 0;
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    std::copy(identity, identity + 6, matrix);
}

void PSGState::addPt(PSPoint::PSPointType type, float x, float y) {
    if (count == capacity) {
        if (capacity == INT32_MAX) throw kPSVMError;
        // Doubling past half of INT32_MAX would overflow, so the last step goes straight to
        // INT32_MAX.
        const int32_t grownCapacity = capacity > INT32_MAX / 2 ? INT32_MAX : 2 * capacity;
        auto* grown = new (std::nothrow) PSPoint[size_t(grownCapacity)];
        // Thrown before the old array is touched, so the path stays whole.
        if (!grown) throw kPSVMError;
        std::copy(points, points + count, grown);
        delete[] points;
        points = grown;
        capacity = grownCapacity;
    }
    points[count++] = PSPoint{type, x, y};
}

void PSGState::moveto(float x, float y) {
    // Of moves in a row only the last stays: 1 1 m 5 5 m leaves the single point (5,5).
    if (count > 0 && points[count - 1].type == PSPoint::kMove) --count;
    addPt(PSPoint::kMove, x, y);
    closed = 0;
}

void PSGState::lineto(float x, float y) {
    if (count == 0) throw kPSNoCurrentPoint;
    addPt(PSPoint::kLine, x, y);
}

void PSGState::curveto(float x1, float y1, float x2, float y2, float x3, float y3) {
    if (count == 0) throw kPSNoCurrentPoint;
    addPt(PSPoint::kCurve, x1, y1);
    addPt(PSPoint::kCurve, x2, y2);
    addPt(PSPoint::kCurve, x3, y3);
}

void PSGState::closepath() {
    closed = 1;
}

void PSGState::dropTrailingMove() {
    if (count > 0 && points[count - 1].type == PSPoint::kMove) --count;
}

void PSGState::stroke() {
    dropTrailingMove();
    // A hidden layer still uses up its path, without a call.
    if (owner->layerVisible != 0 && count >= 2) owner->client->stroke(count, points, closed);
    count = 0;
}

void PSGState::fill() {
    dropTrailingMove();
    if (owner->layerVisible != 0 && count >= 3) owner->client->fill(count, points, 1);
    count = 0;
}

} // namespace eps

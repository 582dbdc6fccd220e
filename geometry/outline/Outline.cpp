// Outline records: contours with their point arrays, building, removing, reversing, the area
// and containment tests, orientation by nesting and point numbering.
#include "geometry/outline/Outline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "geometry/triangulate/PlaneBoxTree.h"

#include "platform/types/OSICreate.h"

OutlineContour* OutlineContour::Create() {
    return OSICreate<OutlineContour>();
}

OutlineContour::OutlineContour()
    : capacity_(kFirstRoom), points_(new OutlinePoint[size_t(kFirstRoom)]) {}

OutlineContour::~OutlineContour() {
    delete offset_;
    delete[] points_;
}

OSIErr OutlineContour::Reserve(int32_t n) {
    if (n <= capacity_) return kOSINoErr;
    auto* grown = new (std::nothrow) OutlinePoint[size_t(n)];
    if (!grown) return kOSIErrMemory;
    std::copy(points_, points_ + count_, grown);
    delete[] points_;
    points_ = grown;
    capacity_ = n;
    return kOSINoErr;
}

OSIErr OutlineContour::Append(const OutlinePoint& p) {
    if (count_ == capacity_) {
        if (capacity_ > INT32_MAX / 2) return kOSIErrMemory;
        if (OSIErr err = Reserve(capacity_ * 2)) return err;
    }
    points_[count_++] = p;
    return kOSINoErr;
}

void OutlineContour::Reverse() {
    std::reverse(points_, points_ + count_);
}

double OutlineContour::AreaSum() const {
    if (count_ == 0) return 0.0;
    double sum = 0.0;
    const OutlinePoint* previous = &points_[count_ - 1];
    for (int32_t i = 0; i < count_; ++i) {
        const OutlinePoint& current = points_[i];
        sum += (previous->x - current.x) * (previous->y + current.y);
        previous = &current;
    }
    return sum;
}

bool OutlineContour::ContainsPoint(const OutlinePoint& p) const {
    bool inside = false;
    if (count_ == 0) return inside;
    const OutlinePoint* previous = &points_[count_ - 1];
    for (int32_t i = 0; i < count_; ++i) {
        const OutlinePoint* low = previous;
        const OutlinePoint* high = &points_[i];
        if (high->y < low->y) std::swap(low, high);
        if (low->y <= p.y && p.y < high->y &&
            low->x + (high->x - low->x) * (p.y - low->y) / (high->y - low->y) > p.x)
            inside = !inside;
        previous = &points_[i];
    }
    return inside;
}

void OutlineContour::NumberPoints(int32_t* counter) {
    for (int32_t i = 0; i < count_; ++i)
        points_[i].index = (*counter)++;
}

Outline* Outline::Create() {
    return OSICreate<Outline>();
}

Outline::~Outline() {
    while (first_) {
        OutlineContour* c = first_;
        first_ = c->Next();
        delete c;
    }
}

OSIErr Outline::BeginContour() {
    OutlineContour* c = OutlineContour::Create();
    if (!c) return kOSIErrMemory;
    (last_ ? last_->next_ : first_) = c;
    last_ = c;
    currentContour_ = c;
    return kOSINoErr;
}

OSIErr Outline::AddPoint(double x, double y) {
    if (!currentContour_) return kOSIErrOpen;
    current_.x = x;
    current_.y = y;
    if (OSIErr err = currentContour_->Append(current_)) return err;
    ++current_.index;
    return kOSINoErr;
}

OSIErr Outline::CloseContour() {
    const OutlineContour* c = currentContour_;
    if (!c || c->Count() <= 2) return kOSINoErr;
    const OutlinePoint first = c->PointAt(0), last = c->PointAt(c->Count() - 1);
    if (first.x == last.x && first.y == last.y) return kOSINoErr;
    SetSegmentKind(kSegmentLine);
    if (OSIErr err = AddPoint(last.x, last.y)) return err;
    return AddPoint(first.x, first.y);
}

void Outline::RemoveContour(OutlineContour* contour) {
    DropContoursIf([contour](const OutlineContour* c) { return c == contour; });
}

// One pass down the list, unlinking and deleting the contours `drop` picks.
template <class Drop> void Outline::DropContoursIf(Drop&& drop) {
    OutlineContour* previous = nullptr;
    for (OutlineContour** link = &first_; *link;) {
        OutlineContour* c = *link;
        if (!drop(c)) {
            previous = c;
            link = &c->next_;
            continue;
        }
        *link = c->Next();
        if (last_ == c) last_ = previous;
        if (currentContour_ == c) currentContour_ = nullptr;
        delete c;
    }
}

void Outline::DropSmallContours() {
    DropContoursIf([](const OutlineContour* c) { return c->Count() <= 2; });
}

void Outline::DropNegativeContours() {
    DropContoursIf([](const OutlineContour* c) { return !c->IsCounterClockwise(); });
}

void Outline::ReverseAll() {
    for (OutlineContour* c = first_; c; c = c->Next())
        c->Reverse();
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

// A contour holds a point only when the point lies within its box: its edges that span the
// point's height (half open) come in pairs, so the ray of a point left of them all crosses an
// even number, and one right of them all crosses none. The boxes are widened by more than the
// rounding of the crossings' x. Reversing a contour changes neither its box nor its edges, so
// the contours are reversed as they go, as in the plain pass.
void Outline::OrientByNesting() {
    constexpr int32_t kFewContours = 16;
    std::vector<OutlineContour*> contours;
    std::vector<PlaneBox> boxes;
    PlaneBoxTree tree;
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
    } catch (const std::bad_alloc&) {
        return OrientByNestingEachPair();
    }
    for (size_t k = 0; k < contours.size(); ++k) {
        OutlineContour* c = contours[k];
        int32_t depth = c->IsCounterClockwise() ? 0 : 1;
        const OutlinePoint p = c->PointAt(0);
        tree.SearchPoint(p.x, p.y, [&](int32_t other) {
            if (size_t(other) != k && c->IsInside(*contours[size_t(other)])) ++depth;
            return false;
        });
        if (depth % 2) c->Reverse();
    }
}

void Outline::NumberPoints() {
    int32_t counter = 0;
    for (OutlineContour* c = first_; c; c = c->Next())
        c->NumberPoints(&counter);
}

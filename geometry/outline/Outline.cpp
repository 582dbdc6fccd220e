// Outline records: contours with their point arrays, building, removing, reversing, the area
// and point numbering.
#include "geometry/outline/Outline.h"

#include <algorithm>
#include <climits>
#include <new>

#include "platform/types/OSICreate.h"

OutlineContour* OutlineContour::Create() {
    return OSICreate<OutlineContour>();
}

OutlineContour::OutlineContour()
    : capacity_(kFirstRoom), points_(new OutlinePoint[size_t(kFirstRoom)]) {}

OutlineContour::~OutlineContour() {
    // Only the offset contour goes with this one; next_ is left alone because the Outline deletes
    // the list.
    delete offset_;
    delete[] points_;
}

OSIErr OutlineContour::Reserve(int32_t n) {
    if (n <= capacity_) return kOSINoErr;
    // The new array is had before the old one is freed, so a failure leaves the points as they
    // were.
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
        // Doubling a larger capacity would overflow int32_t.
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
    // Starting from the last point counts the closing edge as well, so the first point need not be
    // repeated at the end.
    const OutlinePoint* previous = &points_[count_ - 1];
    for (int32_t i = 0; i < count_; ++i) {
        const OutlinePoint& current = points_[i];
        // For the unit square (0,0), (1,0), (1,1), (0,1) only the top edge adds anything: (1 - 0)
        // * (1 + 1) = 2, twice the area.
        sum += (previous->x - current.x) * (previous->y + current.y);
        previous = &current;
    }
    return sum;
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
    // Taken as copies, since the appends below may replace the point array.
    const OutlinePoint first = c->PointAt(0), last = c->PointAt(c->Count() - 1);
    if (first.x == last.x && first.y == last.y) return kOSINoErr;
    SetSegmentKind(kSegmentLine);
    // The last point is added again because a line segment carries its own start and end. The
    // current kind stays kSegmentLine afterwards.
    if (OSIErr err = AddPoint(last.x, last.y)) return err;
    return AddPoint(first.x, first.y);
}

void Outline::RemoveContour(OutlineContour* contour) {
    DropContoursIf([contour](const OutlineContour* c) { return c == contour; });
}

// One pass down the list, unlinking and deleting the contours `drop` picks.
template <class Drop> void Outline::DropContoursIf(Drop&& drop) {
    OutlineContour* previous = nullptr;
    // link is the pointer that leads to c, either first_ or a kept contour's next_, so removing
    // the head needs no special case. After a removal link stays where it is and already leads to
    // the successor.
    for (OutlineContour** link = &first_; *link;) {
        OutlineContour* c = *link;
        if (!drop(c)) {
            previous = c;
            link = &c->next_;
            continue;
        }
        *link = c->Next();
        // BeginContour links through last_, so it must fall back to the last contour kept, or to
        // null when none is left.
        if (last_ == c) last_ = previous;
        // AddPoint then returns kOSIErrOpen until a new contour is begun, instead of writing to a
        // deleted one.
        if (currentContour_ == c) currentContour_ = nullptr;
        delete c;
    }
}

void Outline::DropSmallContours() {
    DropContoursIf([](const OutlineContour* c) { return c->Count() <= 2; });
}

void Outline::DropNegativeContours() {
    // A contour of zero area counts as counter-clockwise and stays.
    DropContoursIf([](const OutlineContour* c) { return !c->IsCounterClockwise(); });
}

void Outline::ReverseAll() {
    for (OutlineContour* c = first_; c; c = c->Next())
        c->Reverse();
}

void Outline::NumberPoints() {
    // One counter runs through all contours: contours of 4 and 3 points get 0..3 and 4..6.
    int32_t counter = 0;
    for (OutlineContour* c = first_; c; c = c->Next())
        c->NumberPoints(&counter);
}

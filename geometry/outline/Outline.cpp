// Outline records: contours with their point arrays, building, removing, reversing, the area
// and containment tests, orientation by nesting and point numbering.
#include "geometry/outline/Outline.h"

#include <algorithm>
#include <new>

#include "platform/types/OSICreate.h"

OutlineContour* OutlineContour::Create() {
    return OSICreate<OutlineContour>();
}

OutlineContour::OutlineContour() : capacity_(kGrowth), points_(new OutlinePoint[size_t(kGrowth)]) {}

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
        if (OSIErr err = Reserve(capacity_ + kGrowth)) return err;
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
    if (!first_) {
        first_ = c;
    } else {
        OutlineContour* last = first_;
        while (last->Next())
            last = last->Next();
        last->SetNext(c);
    }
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
    for (OutlineContour** link = &first_; *link; link = &(*link)->next_) {
        if (*link != contour) continue;
        *link = contour->Next();
        if (currentContour_ == contour) currentContour_ = nullptr;
        delete contour;
        return;
    }
}

void Outline::DropSmallContours() {
    for (OutlineContour* c = first_; c;) {
        OutlineContour* next = c->Next();
        if (c->Count() <= 2) RemoveContour(c);
        c = next;
    }
}

void Outline::DropNegativeContours() {
    for (OutlineContour* c = first_; c;) {
        OutlineContour* next = c->Next();
        if (!c->IsCounterClockwise()) RemoveContour(c);
        c = next;
    }
}

void Outline::ReverseAll() {
    for (OutlineContour* c = first_; c; c = c->Next())
        c->Reverse();
}

void Outline::OrientByNesting() {
    for (OutlineContour* c = first_; c; c = c->Next()) {
        int32_t depth = c->IsCounterClockwise() ? 0 : 1;
        for (OutlineContour* other = first_; other; other = other->Next()) {
            if (other != c && c->IsInside(*other)) ++depth;
        }
        if (depth % 2) c->Reverse();
    }
}

void Outline::NumberPoints() {
    int32_t counter = 0;
    for (OutlineContour* c = first_; c; c = c->Next())
        c->NumberPoints(&counter);
}

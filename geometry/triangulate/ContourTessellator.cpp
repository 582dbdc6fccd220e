// Contour tessellator: gathering contours, their orientation and area, sorting and nesting.
#include "geometry/triangulate/ContourTessellator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "platform/types/OSICreate.h"

ContourEdge* NewContourEdge() {
    return new (std::nothrow) ContourEdge;
}

void ContourEdgeListReverse(ContourEdge** head) {
    ContourEdge* reversed = nullptr;
    for (ContourEdge* e = *head; e;) {
        ContourEdge* next = e->next;
        std::swap(e->start, e->end);
        e->next = reversed;
        reversed = e;
        e = next;
    }
    *head = reversed;
}

namespace {
void FreeEdges(ContourEdge** head) {
    for (ContourEdge* e = *head; e;) {
        ContourEdge* next = e->next;
        delete e;
        e = next;
    }
    *head = nullptr;
}
} // namespace

ContourTessellator* ContourTessellator::Create() {
    return OSICreate<ContourTessellator>();
}

ContourTessellator::~ContourTessellator() {
    FreeAll();
}

void ContourTessellator::FreeAll() {
    VertexListFree(&vertices_);
    lastVertex_ = nullptr;
    FreeEdges(&edges_);
    for (ContourTessellator** chain : {&next_, &holes_}) {
        while (*chain) {
            ContourTessellator* c = *chain;
            *chain = c->next_;
            c->next_ = nullptr;
            delete c;
        }
    }
}

void ContourTessellator::FailOutOfMemory() {
    FreeAll();
    status_ = kOSIErrMemory;
}

void ContourTessellator::BeginContour() {
    vertices_ = lastVertex_ = nullptr;
    edges_ = nullptr;
}

void ContourTessellator::AddPoint(double x, double y, double z, uint32_t tag) {
    if (status_) return;
    MeshVertex* v = NewMeshVertex();
    if (!v) {
        FailOutOfMemory();
        return;
    }
    *v = MeshVertex{};
    v->position = {float(x), float(y), float(z)};
    v->work[0] = x, v->work[1] = y, v->work[2] = z;
    v->colour = tag;
    if (lastVertex_)
        lastVertex_->next = v;
    else
        vertices_ = v;
    lastVertex_ = v;
}

void ContourTessellator::EndContour() {
    if (status_) return;
    int32_t count = 0;
    for (MeshVertex* v = vertices_; v; v = v->next)
        ++count;
    if (count < 3) {
        VertexListFree(&vertices_);
        lastVertex_ = nullptr;
        return;
    }
    ContourEdge* last = nullptr;
    for (MeshVertex* v = vertices_; v; v = v->next) {
        ContourEdge* e = NewContourEdge();
        if (!e) {
            FailOutOfMemory();
            return;
        }
        e->start = v;
        e->end = v->next ? v->next : vertices_;
        e->next = nullptr;
        (last ? last->next : edges_) = e;
        last = e;
    }
    auto* contour = new (std::nothrow) ContourTessellator;
    if (!contour) {
        FailOutOfMemory();
        return;
    }
    contour->vertices_ = vertices_;
    contour->edges_ = edges_;
    vertices_ = lastVertex_ = nullptr;
    edges_ = nullptr;
    contour->next_ = next_;
    next_ = contour;
    contour->Normalize();
}

// Twice the signed area and the smallest x; a clockwise contour is turned round.
void ContourTessellator::Normalize() {
    double area2 = 0.0;
    smallestX_ = edges_->start->work[0];
    for (ContourEdge* e = edges_; e; e = e->next) {
        const double* s = e->start->work;
        const double* t = e->end->work;
        area2 += (s[0] - t[0]) * (s[1] + t[1]);
        smallestX_ = std::min({smallestX_, s[0], t[0]});
    }
    if (area2 < 0.0) {
        ContourEdgeListReverse(&edges_);
        area2 = -area2;
    }
    area_ = area2;
}

void ContourTessellator::SwapContents(ContourTessellator* other) {
    std::swap(area_, other->area_);
    std::swap(smallestX_, other->smallestX_);
    std::swap(vertices_, other->vertices_);
    std::swap(edges_, other->edges_);
    std::swap(holes_, other->holes_);
}

void ContourTessellator::SortByArea() {
    SortChain(&next_, [](const ContourTessellator* a, const ContourTessellator* b) {
        return a->area_ > b->area_;
    });
}

// Orders the chain by `before` as the bubble sort of the rules does (a record passes its
// neighbour only when strictly before it), with a stable sort of the records. Without the
// memory for it, or with a NaN key (which no stable sort can take), the bubble sort runs.
void ContourTessellator::SortChain(ContourTessellator** chain, Before before) {
    std::vector<ContourTessellator*> records;
    bool ordered = true;
    try {
        for (ContourTessellator* c = *chain; c; c = c->next_) {
            if (std::isnan(c->area_) || std::isnan(c->smallestX_)) ordered = false;
            records.push_back(c);
        }
    } catch (const std::bad_alloc&) {
        ordered = false;
    }
    if (ordered) {
        std::stable_sort(records.begin(), records.end(), before);
        ContourTessellator** link = chain;
        for (ContourTessellator* c : records) {
            *link = c;
            link = &c->next_;
        }
        *link = nullptr;
        return;
    }
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (ContourTessellator* c = *chain; c && c->next_; c = c->next_) {
            if (before(c->next_, c)) {
                c->SwapContents(c->next_);
                swapped = true;
            }
        }
    }
}

// Even-odd count of the edges of the outline and of the holes it holds already that a ray from
// this contour's first point towards +x crosses.
bool ContourTessellator::Contains(const ContourTessellator* outline) const {
    const double x = edges_->start->work[0], y = edges_->start->work[1];
    bool inside = false;
    const auto count = [&](const ContourTessellator* c) {
        for (const ContourEdge* e = c->edges_; e; e = e->next) {
            const MeshVertex* low = e->start;
            const MeshVertex* high = e->end;
            if (high->work[1] < low->work[1]) std::swap(low, high);
            const double yl = low->work[1], yh = high->work[1];
            if (!(yl <= y && y < yh)) continue;
            const double xl = low->work[0], xh = high->work[0];
            if (xl + (xh - xl) * (y - yl) / (yh - yl) > x) inside = !inside;
        }
    };
    count(outline);
    for (const ContourTessellator* h = outline->holes_; h; h = h->next_)
        count(h);
    return inside;
}

namespace {
template <class Record> void AppendAtTail(Record*** tail, Record* list) {
    **tail = list;
    while (**tail)
        *tail = &(**tail)->next;
}
} // namespace

void ContourTessellator::Tessellate(MeshVertex** outVertices, MeshFace** outFaces) {
    *outVertices = nullptr;
    *outFaces = nullptr;
    if (status_) return;
    SortByArea();
    MeshVertex** vertexTail = outVertices;
    MeshFace** faceTail = outFaces;
    HoleSearch search(&next_);
    while (ContourTessellator* outline = search.NextOutline()) {
        search.TakeHoles(outline);
        MeshVertex* vertices = nullptr;
        MeshFace* faces = nullptr;
        OSIErr err = outline->MergeHoles();
        if (!err) err = outline->TakeTriangles(&vertices, &faces);
        delete outline;
        AppendAtTail(&vertexTail, vertices);
        AppendAtTail(&faceTail, faces);
        if (err) {
            VertexListFree(outVertices);
            FaceListFree(outFaces);
            search.Release();
            FailOutOfMemory();
            return;
        }
    }
}

// The first point of every contour in a box tree, in chain order; the contours are held here
// (the chain left empty) until they are taken or released. A contour holds a point only when
// the point lies within the contour's box (its edges spanning the point's height come in pairs:
// a point left of them all crosses an even number, one right of them all none), so the contours
// an outline takes in lie in the boxes of the outline and of the holes it has taken, widened by
// more than the rounding of the crossings.
ContourTessellator::HoleSearch::HoleSearch(ContourTessellator** chain) : chain_(chain) {
    constexpr size_t kFewContours = 16;
    if (!PlaneBoxSearchesOn()) return;
    try {
        double largest = 0.0;
        std::vector<PlaneBox> points;
        for (ContourTessellator* c = *chain; c; c = c->next_) {
            PlaneBox b{INFINITY, INFINITY, -INFINITY, -INFINITY};
            for (const MeshVertex* v = c->vertices_; v; v = v->next) {
                const double x = v->work[0], y = v->work[1];
                if (!std::isfinite(x) || !std::isfinite(y)) return;
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
                largest = std::max({largest, std::fabs(x), std::fabs(y)});
            }
            const double x = c->edges_->start->work[0], y = c->edges_->start->work[1];
            points.push_back({x, y, x, y});
            contours_.push_back(c);
            boxes_.push_back(b);
        }
        if (contours_.size() < kFewContours) return;
        const double margin = 1e-9 * largest + 1e-300;
        for (PlaneBox& b : boxes_)
            b.x0 -= margin, b.y0 -= margin, b.x1 += margin, b.y1 += margin;
        tree_.Build(points);
        queuedFor_.assign(contours_.size(), -1);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (size_t i = 0; i < contours_.size(); ++i) {
        contours_[i]->order_ = int32_t(i);
        contours_[i]->next_ = nullptr;
    }
    *chain_ = nullptr;
    on_ = true;
}

ContourTessellator::HoleSearch::~HoleSearch() {
    Release();
}

// The contours not yet taken back on the chain, in order.
void ContourTessellator::HoleSearch::Release() {
    if (!on_) return;
    on_ = false;
    ContourTessellator** link = chain_;
    for (size_t i = next_; i < contours_.size(); ++i) {
        if (!tree_.Live(int32_t(i))) continue;
        *link = contours_[i];
        link = &contours_[i]->next_;
    }
    *link = nullptr;
}

ContourTessellator* ContourTessellator::HoleSearch::NextOutline() {
    if (!on_) {
        ContourTessellator* outline = *chain_;
        if (outline) {
            *chain_ = outline->next_;
            outline->next_ = nullptr;
        }
        return outline;
    }
    while (next_ < contours_.size() && !tree_.Live(int32_t(next_)))
        ++next_;
    if (next_ == contours_.size()) return nullptr;
    tree_.Remove(int32_t(next_));
    return contours_[next_++];
}

// Moves the contours left that the outline holds (counting the holes it holds already) to the
// head of its hole chain, testing them in chain order. Through the tree only the contours in the
// boxes are tested, still in chain order: a contour passed over lay outside every box when its
// turn came, and a later hole cannot change an earlier test.
void ContourTessellator::HoleSearch::TakeHoles(ContourTessellator* outline) {
    if (!on_) {
        for (ContourTessellator** link = chain_; *link;) {
            ContourTessellator* d = *link;
            if (d->Contains(outline)) {
                *link = d->next_;
                d->next_ = outline->holes_;
                outline->holes_ = d;
            } else {
                link = &d->next_;
            }
        }
        return;
    }
    const int32_t o = outline->order_;
    // Chain order is index order: a min-heap of the indices queued.
    std::vector<int32_t>& queue = queue_;
    queue.clear();
    const auto enqueue = [&](int32_t from) {
        tree_.SearchBox(boxes_[size_t(from)], [&](int32_t k) {
            if (k > from && queuedFor_[size_t(k)] != o) {
                queuedFor_[size_t(k)] = o;
                queue.push_back(k);
                std::push_heap(queue.begin(), queue.end(), std::greater<int32_t>());
            }
            return false;
        });
    };
    enqueue(o);
    while (!queue.empty()) {
        std::pop_heap(queue.begin(), queue.end(), std::greater<int32_t>());
        const int32_t k = queue.back();
        queue.pop_back();
        ContourTessellator* d = contours_[size_t(k)];
        if (!d->Contains(outline)) continue;
        tree_.Remove(k);
        d->next_ = outline->holes_;
        outline->holes_ = d;
        enqueue(k);
    }
}

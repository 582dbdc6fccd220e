// Contour tessellator: gathering contours, their orientation and area, sorting and nesting.
#include "geometry/triangulate/ContourTessellator.h"

#include <algorithm>
#include <new>
#include <utility>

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
    int32_t count = 0;
    for (ContourTessellator* c = next_; c; c = c->next_)
        ++count;
    for (int32_t pass = 0; pass < count; ++pass) {
        for (ContourTessellator* c = next_; c && c->next_; c = c->next_) {
            if (c->area_ < c->next_->area_) c->SwapContents(c->next_);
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

void ContourTessellator::Tessellate(MeshVertex** outVertices, MeshFace** outFaces) {
    *outVertices = nullptr;
    *outFaces = nullptr;
    if (status_) return;
    SortByArea();
    while (next_) {
        ContourTessellator* outline = next_;
        next_ = outline->next_;
        outline->next_ = nullptr;
        for (ContourTessellator** link = &next_; *link;) {
            ContourTessellator* d = *link;
            if (d->Contains(outline)) {
                *link = d->next_;
                d->next_ = outline->holes_;
                outline->holes_ = d;
            } else {
                link = &d->next_;
            }
        }
        MeshVertex* vertices = nullptr;
        MeshFace* faces = nullptr;
        OSIErr err = outline->MergeHoles();
        if (!err) err = outline->TakeTriangles(&vertices, &faces);
        delete outline;
        *outVertices = VertexListAppend(*outVertices, vertices);
        *outFaces = FaceListAppend(*outFaces, faces);
        if (err) {
            VertexListFree(outVertices);
            FaceListFree(outFaces);
            FailOutOfMemory();
            return;
        }
    }
}

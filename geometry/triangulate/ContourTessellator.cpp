// Contour tessellator: gathering contours, their orientation and area, sorting, and the
// outlines filled one by one.
#include "geometry/triangulate/ContourTessellator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "platform/types/OSICreate.h"

// Points added between BeginContour and EndContour collect in the tessellator's own vertex list.
// EndContour closes them into an edge ring and moves both lists to a new contour record at the
// head of the next_ chain. Tessellate sorts that chain by area, then takes an outline with its
// holes, merges and triangulates them, and joins the results into the two output lists. When
// memory runs out everything held is freed and status_ is set, after which AddPoint, EndContour
// and Tessellate return at once.
ContourEdge* NewContourEdge() {
    return new (std::nothrow) ContourEdge;
}

// Both changes are needed for the list to stay a walkable ring: AB, BC, CA becomes AC, CB, BA. The
// vertex list keeps its old order.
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
            // The destructor of c runs FreeAll too, so a link left in place would make it delete
            // the rest of the chain that this loop still walks.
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
    // Area, orientation and smallest x are computed from these doubles, not from the rounded
    // floats in position.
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
        // The last vertex joins back to the first, which closes the ring.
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
    // The contour owns both lists now; keeping the pointers would free them twice.
    vertices_ = lastVertex_ = nullptr;
    edges_ = nullptr;
    // Contours go in at the front, so before sorting the chain runs from newest to oldest.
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
        // For the square (0,0), (1,0), (1,1), (0,1) the terms are 0, 0, 2 and 0: twice the area,
        // positive when counter-clockwise.
        area2 += (s[0] - t[0]) * (s[1] + t[1]);
        smallestX_ = std::min({smallestX_, s[0], t[0]});
    }
    if (area2 < 0.0) {
        ContourEdgeListReverse(&edges_);
        area2 = -area2;
    }
    area_ = area2;
}

// The next_ links stay put, so two neighbours trade places without relinking the chain.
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
        // The chain has not been touched yet, so the bubble sort can still start from it.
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
            // Equal records never swap, which keeps their order and lets the loop end.
            if (before(c->next_, c)) {
                c->SwapContents(c->next_);
                swapped = true;
            }
        }
    }
}

namespace {
// The tail is left at the final null link, so the next append walks only its own records. An empty
// list leaves it where it was.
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
    // The search takes the chain's first contour as the largest, so sorting must come first.
    HoleSearch search(&next_);
    while (ContourTessellator* outline = search.NextOutline()) {
        search.TakeHoles(outline);
        MeshVertex* vertices = nullptr;
        MeshFace* faces = nullptr;
        OSIErr err = outline->MergeHoles();
        if (!err) err = outline->TakeTriangles(&vertices, &faces);
        delete outline;
        // Joined even after an error, so that partial results are freed with the output lists
        // below.
        AppendAtTail(&vertexTail, vertices);
        AppendAtTail(&faceTail, faces);
        if (err) {
            VertexListFree(outVertices);
            FaceListFree(outFaces);
            // Contours still held by the search must be back on the chain before FailOutOfMemory
            // frees it.
            search.Release();
            FailOutOfMemory();
            return;
        }
    }
}

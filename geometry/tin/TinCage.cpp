// The cage's records and lists, the default octahedron, the adjacency rings, picking, face
// splitting and the cage taken over from a mesh.
#include "geometry/tin/TinCage.h"

#include <limits>
#include <memory>
#include <new>

#include "platform/app/OSIMain.h"
#include "platform/types/OSICreate.h"

namespace {
// Holds a triangle cage as three linked lists of vertices, faces and edges, with rings threaded
// through the records to lead from a vertex or an edge to what touches it. Building the default
// shape, taking over a mesh and splitting a face each change the vertex and face lists first and
// then call RebuildAdjacency, which derives edges and rings anew. Edges and rings are therefore
// out of date between such a change and the rebuild. Each edge and face also keeps pointers to the
// output vertices of its subdivision, which GridPoint looks up by grid position.
template <class T> T* NewList(int32_t n) {
    if (n < 1) return nullptr;
    T* head = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        T* r = new (std::nothrow) T;
        if (!r) {
            while (head) {
                T* next = head->next;
                delete head;
                head = next;
            }
            return nullptr;
        }
        r->next = head;
        head = r;
    }
    return head;
}

template <class T> void FreeList(T** head) {
    while (*head) {
        T* next = (*head)->next;
        delete *head;
        *head = next;
    }
}

template <class T> int32_t CountList(const T* r) {
    int32_t n = 0;
    for (; r; r = r->next)
        ++n;
    return n;
}

// Grows and shrinks at the head, so the records at the tail survive and their positions shift by
// the difference. When memory runs out, the records added so far stay in the list and are freed
// with it. n must be 0 or more.
template <class T> bool ResizeList(T** head, int32_t n) {
    int32_t count = CountList(*head);
    for (; count < n; ++count) {
        T* r = new (std::nothrow) T;
        if (!r) return false;
        r->next = *head;
        *head = r;
    }
    for (; count > n; --count) {
        T* r = *head;
        *head = r->next;
        delete r;
    }
    return true;
}

// An octahedron reaching 100 along each axis: vertex 0 is the top, 5 the bottom, and 1 to 4 go
// round the middle.
constexpr float kDefaultPositions[6][3] = {{0, 100, 0},  {0, 0, 100},  {100, 0, 0},
                                           {0, 0, -100}, {-100, 0, 0}, {0, -100, 0}};
// Neighbouring faces run along their common side in opposite directions, as 1 to 2 in the first
// face and 2 to 1 in the fifth, so all normals point outward.
constexpr int kDefaultFaces[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                     {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};

int CornerOf(const TinFace* f, const TinVertex* v) {
    for (int k = 0; k < 3; ++k) {
        if (f->corners[k].vertex == v) return k;
    }
    return -1;
}
} // namespace

TinVertex* TinVertex::CreateList(int32_t n) {
    return NewList<TinVertex>(n);
}

TinFace* TinFace::CreateList(int32_t n) {
    return NewList<TinFace>(n);
}

TinVertex* TinVertexAt(TinVertex* head, int32_t position) {
    if (position < 0) return nullptr;
    for (; head && position > 0; --position)
        head = head->next;
    return head;
}

// ---- Edges and faces ----

TinEdge* TinEdge::CreateBetween(TinVertex* a, TinVertex* b, TinEdge** head) {
    TinEdge* e = new (std::nothrow) TinEdge;
    if (!e) return nullptr;
    e->first = a;
    e->second = b;
    e->next = *head;
    *head = e;
    // Needs the vertex face rings to be current. Every face around a that also has b gets this
    // same edge, which is how two neighbours come to share one record.
    for (TinLink h = a->faceRing; h;) {
        TinFace* f = TinLinkRecord<TinFace>(h);
        const int ka = TinLinkTag(h);
        const int kb = CornerOf(f, b);
        if (kb >= 0 && kb != ka) {
            // The side a-b in either direction: (0,1) -> 0, (1,2) -> 1, (2,0) -> 2.
            const int slot = (ka + 1) % 3 == kb ? ka : kb;
            f->edgeSlots[slot] = e;
        }
        // The ring has a separate next link for each corner of a face, so the walk must go on
        // through the corner at which it met a.
        h = f->nextAtCorner[ka];
    }
    return e;
}

void TinEdge::SetResolution(int32_t n) {
    // With the same resolution and a matching array the stored pointers are kept; otherwise all
    // are reset to null. Only inner points are stored, so n = 4 needs 3, and the two ends come
    // from the edge's own vertices.
    if (n == resolution && points.size() == size_t(n > 1 ? n - 1 : 0)) return;
    resolution = n;
    points.assign(size_t(n > 1 ? n - 1 : 0), nullptr);
}

MeshVertex* TinEdge::Point(int32_t k) const {
    if (k <= 0) return first->outputVertex;
    if (k >= resolution) return second->outputVertex;
    return points[size_t(k - 1)];
}

void TinFace::SetResolution(int32_t n) {
    // Counts the grid points strictly inside the triangle: n = 4 gives 3 * 2 / 2 = 3, while n = 2
    // has none.
    const size_t count = n > 2 ? size_t(n - 1) * size_t(n - 2) / 2 : 0;
    if (n == resolution && interior.size() == count) return;
    resolution = n;
    interior.assign(count, nullptr);
}

// i counts steps from corner 0 towards corner 1 and j towards corner 2. Border points are taken
// from the corners and shared edges, so neighbouring faces get the same vertices there; only the
// rest comes from the face's own array.
MeshVertex* TinFace::GridPoint(int32_t i, int32_t j) const {
    const int32_t n = resolution;
    const TinVertex* c0 = Corner(0);
    const TinVertex* c1 = Corner(1);
    auto along = [](const TinEdge* e, const TinVertex* from, int32_t k) -> MeshVertex* {
        if (!e) return nullptr;
        if (e->first == from) return e->Point(k);
        // The edge may have been made from the neighbour's side and run the other way, so the step
        // is counted from its far end: step 1 of 4 becomes point 3.
        if (e->second == from) return e->Point(e->resolution - k);
        return nullptr;
    };
    if (j == 0) {
        if (i == 0) return c0->outputVertex;
        if (i == n) return c1->outputVertex;
        return along(edgeSlots[0], c0, i);
    }
    if (i == 0) {
        if (j == n) return Corner(2)->outputVertex;
        return along(edgeSlots[2], c0, j);
    }
    if (i + j == n) return along(edgeSlots[1], c1, j);
    // Inner points lie row by row in j, each row one shorter than the last. With n = 4, row 1
    // starts at (6 - 6) / 2 = 0 and holds two points, and row 2 starts at (6 - 2) / 2 = 2.
    const size_t at = size_t(((n - 1) * (n - 2) - (n - j) * (n - j - 1)) / 2 + i - 1);
    return at < interior.size() ? interior[at] : nullptr;
}

bool TinFace::RayHit(const OSIRay& ray, float* a, float* b, float* t) const {
    *a = 0.3333333f;
    *b = 0.3333333f;
    return ray.HitTriangle(Corner(0)->position, Corner(1)->position, Corner(2)->position, *t);
}

void TinFace::PointAt(OSIVector3* out, float a, float b) const {
    const OSIVector3& p0 = Corner(0)->position;
    const OSIVector3& p1 = Corner(1)->position;
    const OSIVector3& p2 = Corner(2)->position;
    // a weighs corner 1, b corner 2 and the remainder corner 0, so a = b = 0 gives corner 0
    // itself.
    const float c = 1.0f - a - b;
    out->x = c * p0.x + a * p1.x + b * p2.x;
    out->y = c * p0.y + a * p1.y + b * p2.y;
    out->z = c * p0.z + a * p1.z + b * p2.z;
}

// ---- The cage ----

TinCage* TinCage::Create() {
    return OSICreate<TinCage>();
}

TinCage::TinCage() {
    vertices = TinVertex::CreateList(6);
    faces = TinFace::CreateList(8);
    if (!vertices || !faces) {
        // A throwing constructor is not followed by the destructor, so the lists made so far are
        // freed here.
        Clear();
        throw std::bad_alloc();
    }
    int i = 0;
    for (TinVertex* v = vertices; v; v = v->next, ++i)
        v->position = {kDefaultPositions[i][0], kDefaultPositions[i][1], kDefaultPositions[i][2]};
    i = 0;
    for (TinFace* f = faces; f; f = f->next, ++i) {
        for (int k = 0; k < 3; ++k)
            f->corners[k].index = kDefaultFaces[i][k];
    }
    ResolveCornerIndices();
    if (!RebuildAdjacency()) {
        Clear();
        throw std::bad_alloc();
    }
}

TinCage::~TinCage() {
    Clear();
}

void TinCage::Clear() {
    FreeList(&edges);
    FreeList(&faces);
    FreeList(&vertices);
}

int32_t TinCage::CountVertices() const {
    return CountList(vertices);
}
int32_t TinCage::CountFaces() const {
    return CountList(faces);
}
int32_t TinCage::CountEdges() const {
    return CountList(edges);
}

bool TinCage::SetVertexCount(int32_t n) {
    return ResizeList(&vertices, n);
}

bool TinCage::SetFaceCount(int32_t n) {
    return ResizeList(&faces, n);
}

void TinCage::ResolveCornerIndices() {
    if (!vertices || !faces) return;
    const int32_t n = CountVertices();
    // The table only saves walking the list for each corner. If it cannot be allocated, the slower
    // TinVertexAt finds the same vertices, so this step has no failure to report.
    std::unique_ptr<TinVertex*[]> table(new (std::nothrow) TinVertex*[size_t(n)]);
    if (table) {
        int32_t i = 0;
        for (TinVertex* v = vertices; v; v = v->next)
            table[size_t(i++)] = v;
    }
    for (TinFace* f = faces; f; f = f->next) {
        for (TinFace::CornerSlot& c : f->corners) {
            const intptr_t i = c.index;
            if (i < 0 || i >= n)
                c.vertex = nullptr; // refused by the reader before it gets here
            else
                c.vertex = table ? table[size_t(i)] : TinVertexAt(vertices, int32_t(i));
        }
    }
}

// Each face is pushed onto the rings of its three corners. The tag in a link tells which corner of
// that face was met, and so which nextAtCorner entry leads on; 0 ends a ring.
void TinCage::BuildVertexFaceRings() {
    for (TinVertex* v = vertices; v; v = v->next)
        v->faceRing = 0;
    for (TinFace* f = faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            TinVertex* c = f->Corner(k);
            f->nextAtCorner[k] = c->faceRing;
            c->faceRing = TinTag(f, k);
        }
    }
}

bool TinCage::BuildEdges() {
    FreeList(&edges);
    // The old edges have just been freed, and a slot that is not null would be taken below for a
    // side already done.
    for (TinFace* f = faces; f; f = f->next) {
        for (TinEdge*& e : f->edgeSlots)
            e = nullptr;
    }
    for (TinFace* f = faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            // An earlier face with this side has already filled the slot. The default cage has 8 *
            // 3 = 24 slots but gets only 12 edges.
            if (f->edgeSlots[k]) continue;
            if (!TinEdge::CreateBetween(f->Corner(k), f->Corner((k + 1) % 3), &edges)) return false;
        }
    }
    return true;
}

// Relies on BuildEdges having filled every slot, as each edge is used without a null test.
void TinCage::BuildEdgeRings() {
    for (TinEdge* e = edges; e; e = e->next)
        e->faceRing = 0;
    for (TinFace* f = faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            TinEdge* e = f->edgeSlots[k];
            f->nextAtEdge[k] = e->faceRing;
            e->faceRing = TinTag(f, k);
        }
    }
    for (TinVertex* v = vertices; v; v = v->next)
        v->edgeRing = 0;
    // An edge joins the rings of both its ends. Tag 0 means the ring goes on through nextAtFirst,
    // tag 1 through nextAtSecond.
    for (TinEdge* e = edges; e; e = e->next) {
        e->nextAtFirst = e->first->edgeRing;
        e->first->edgeRing = TinTag(e, 0);
        e->nextAtSecond = e->second->edgeRing;
        e->second->edgeRing = TinTag(e, 1);
    }
}

// The order is fixed: making edges walks the vertex face rings, and the edge rings need the
// finished edges. On failure the cage is left without edges and with empty slots, but its vertices
// and faces stay.
bool TinCage::RebuildAdjacency() {
    BuildVertexFaceRings();
    if (!BuildEdges()) {
        FreeList(&edges);
        for (TinFace* f = faces; f; f = f->next) {
            for (TinEdge*& e : f->edgeSlots)
                e = nullptr;
        }
        return false;
    }
    BuildEdgeRings();
    return true;
}

OSIErr TinCage::BuildFromMesh(MeshVertex* meshVertices, MeshFace* meshFaces) {
    Clear();
    int32_t nv = 0;
    for (const MeshVertex* v = meshVertices; v; v = v->next)
        ++nv;
    int32_t nf = 0;
    for (const MeshFace* f = meshFaces; f; f = f->next) {
        const MeshVertex* a = f->corner[0].vertex;
        const MeshVertex* b = f->corner[1].vertex;
        const MeshVertex* c = f->corner[2].vertex;
        // Faces with a missing or repeated corner are left out. The filling pass below must use
        // the same test, or cf would run past the faces counted here.
        if (a && b && c && a != b && b != c && c != a) ++nf;
    }
    if (!SetVertexCount(nv) || !SetFaceCount(nf)) {
        Clear();
        return kOSIErrMemory;
    }
    TinVertex* cv = vertices;
    for (MeshVertex* v = meshVertices; v; v = v->next, cv = cv->next) {
        cv->position = v->position;
        // scratch maps each mesh vertex to its cage vertex for the face pass, overwriting what it
        // held. Every corner must therefore belong to the meshVertices list.
        v->scratch = reinterpret_cast<uintptr_t>(cv);
    }
    TinFace* cf = faces;
    for (const MeshFace* f = meshFaces; f; f = f->next) {
        const MeshVertex* a = f->corner[0].vertex;
        const MeshVertex* b = f->corner[1].vertex;
        const MeshVertex* c = f->corner[2].vertex;
        if (!(a && b && c && a != b && b != c && c != a)) continue;
        for (int k = 0; k < 3; ++k)
            cf->corners[k].vertex = reinterpret_cast<TinVertex*>(f->corner[k].vertex->scratch);
        cf = cf->next;
    }
    if (!RebuildAdjacency()) return kOSIErrMemory;
    return kOSINoErr;
}

// Returns the hit nearest to the ray's start, the earlier face in the list winning a tie. Without
// a hit it returns null and leaves a and b unchanged; either pointer may be null.
TinFace* TinCage::PickFace(const OSIRay& ray, float* a, float* b) const {
    TinFace* best = nullptr;
    float bestT = std::numeric_limits<float>::infinity();
    float bestA = 0.0f, bestB = 0.0f;
    for (TinFace* f = faces; f; f = f->next) {
        float fa = 0.0f, fb = 0.0f, t = 0.0f;
        // Hits behind the eye are no picks.
        if (f->RayHit(ray, &fa, &fb, &t) && t >= 0.0f && t < bestT) {
            best = f;
            bestT = t;
            bestA = fa;
            bestB = fb;
        }
    }
    if (best) {
        if (a) *a = bestA;
        if (b) *b = bestB;
    }
    return best;
}

OSIErr TinCage::InsertVertex(TinFace* face, float a, float b) {
    OSIBeep();
    TinVertex* v = new (std::nothrow) TinVertex;
    TinFace* f1 = new (std::nothrow) TinFace;
    TinFace* f2 = new (std::nothrow) TinFace;
    // All three records are obtained before the cage is touched, so running out of memory here
    // changes nothing.
    if (!v || !f1 || !f2) {
        delete v;
        delete f1;
        delete f2;
        return kOSIErrMemory;
    }
    // The point is worked out while the face still has its old corners.
    face->PointAt(&v->position, a, b);
    TinVertex* c0 = face->Corner(0);
    TinVertex* c1 = face->Corner(1);
    TinVertex* c2 = face->Corner(2);
    v->next = vertices;
    vertices = v;
    // The face c0, c1, c2 becomes c0, c1, v and c1, c2, v, with c0, v, c2 left in the old record.
    // All three keep the old winding, and the outer sides stay whole, so neighbours need no split.
    // One insertion into the default cage gives 7 vertices, 10 faces and 15 edges.
    f1->corners[0].vertex = c0;
    f1->corners[1].vertex = c1;
    f1->corners[2].vertex = v;
    f2->corners[0].vertex = c1;
    f2->corners[1].vertex = c2;
    f2->corners[2].vertex = v;
    f1->next = faces;
    f2->next = f1;
    faces = f2;
    face->corners[1].vertex = v;
    return RebuildAdjacency() ? kOSINoErr : kOSIErrMemory;
}

// Refinement of a cage into its render mesh: every cage face carries a triangular grid of 8 x 8
// cells whose points are inserted level by level (spacing 4, 2, 1) as midpoints of the level
// before and then every lattice point is moved to the plain mean of its lattice neighbours.
// The insert phase writes each point's scratch position (viewPosition), the smooth phase reads
// scratch values only and writes positions, so the elements can be visited in any order.
#include "geometry/tin/TinCage.h"

namespace {
// Turns the cage into render vertices and triangles through three rounds of insertion and
// smoothing. Refine sizes the two lists, hands each cage element its share of the vertices, links
// up the triangles once, and then runs the Insert and Smooth functions for each level. Faces that
// share an edge or corner use the same MeshVertex records there, so they stay joined as points
// move. After the last level viewPosition still holds the points as they were before the final
// smoothing.
OSIVector3& Scratch(MeshVertex* v) {
    return v->viewPosition;
}

OSIVector3 Mid(const OSIVector3& a, const OSIVector3& b) {
    return {0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z)};
}

// Gathers the scratch positions of a point's neighbours. The point itself is not added, so its old
// place has no weight in the mean.
struct Sum {
    OSIVector3 p{};
    int count = 0;
    void Add(const MeshVertex* v) {
        p.x += v->viewPosition.x;
        p.y += v->viewPosition.y;
        p.z += v->viewPosition.z;
        ++count;
    }
    // The mean; a point without neighbours keeps its scratch position.
    void Store(MeshVertex* v) const {
        if (count == 0) {
            v->position = v->viewPosition;
            return;
        }
        const float inv = 1.0f / float(count);
        v->position = {p.x * inv, p.y * inv, p.z * inv};
    }
};

// Resizes a render list at its head: new records pushed while short, freed while long.
template <class T, class Make, class Free>
bool ResizeAtHead(T** head, int32_t n, Make make, Free release) {
    int32_t count = 0;
    for (T* r = *head; r; r = r->next)
        ++count;
    for (; count < n; ++count) {
        T* r = make();
        if (!r) return false;
        r->next = *head;
        *head = r;
    }
    for (; count > n; --count) {
        T* r = *head;
        *head = r->next;
        // release frees a list, so the record is cut off from the rest first.
        r->next = nullptr;
        release(&r);
    }
    return true;
}

void InsertEdge(TinEdge* e, int32_t s) {
    const int32_t n = e->resolution;
    // Points of the coarser lattice carry over what the last level smoothed. With n = 8 and s = 2
    // this copies point 4, and the next loop sets 2 from 0 and 4, and 6 from 4 and 8.
    for (int32_t i = 2 * s; i < n; i += 2 * s)
        Scratch(e->Point(i)) = e->Point(i)->position;
    for (int32_t i = s; i < n; i += 2 * s)
        Scratch(e->Point(i)) = Mid(Scratch(e->Point(i - s)), Scratch(e->Point(i + s)));
}

void InsertFace(TinFace* f, int32_t s) {
    const int32_t n = f->resolution;
    // Points not yet on the lattice are copied too, but that value is replaced before it is read.
    for (MeshVertex* v : f->interior)
        Scratch(v) = v->position;
    for (int32_t j = s; j < n; j += 2 * s) {
        for (int32_t i = s; i < n - j; i += 2 * s) {
            // These are the corners of a coarse cell that points away from c0, and the writes
            // below set the midpoints of its sides. Each inner coarse side belongs to just one
            // such cell, so no point is set twice; sides along the cage edges belong to none and
            // are left to InsertEdge. For s = 2 the only cell is (4,0), (4,4), (0,4), giving
            // (2,2), (4,2) and (2,4); for s = 4 there is none.
            const OSIVector3 a = Scratch(f->GridPoint(i + s, j - s));
            const OSIVector3 b = Scratch(f->GridPoint(i + s, j + s));
            const OSIVector3 c = Scratch(f->GridPoint(i - s, j + s));
            Scratch(f->GridPoint(i, j)) = Mid(a, c);
            Scratch(f->GridPoint(i + s, j)) = Mid(a, b);
            Scratch(f->GridPoint(i, j + s)) = Mid(b, c);
        }
    }
}

void SmoothVertex(TinVertex* v, int32_t s) {
    Sum sum;
    for (TinLink h = v->edgeRing; h;) {
        const TinEdge* e = TinLinkRecord<TinEdge>(h);
        if (TinLinkTag(h) == 0) {
            sum.Add(e->Point(s));
            h = e->nextAtFirst;
        } else {
            sum.Add(e->Point(v->resolution - s));
            h = e->nextAtSecond;
        }
    }
    sum.Store(v->outputVertex);
}

void SmoothEdge(TinEdge* e, int32_t s) {
    const int32_t n = e->resolution;
    for (int32_t i = s; i < n; i += s) {
        Sum sum;
        sum.Add(e->Point(i - s));
        sum.Add(e->Point(i + s));
        // Each face adds two neighbours to the two along the edge: six in all between two faces,
        // four on a border.
        for (TinLink h = e->faceRing; h;) {
            const TinFace* f = TinLinkRecord<TinFace>(h);
            const int slot = TinLinkTag(h);
            const bool fromCorner = e->first == f->Corner(slot);
            // Even cases have the edge running as the slot does, odd ones against it. In case 2
            // with n = 8, i = 4 and s = 2, the edge point is (4,4) and its neighbours inside the
            // face are (2,4) and (4,2).
            switch (slot * 2 + (fromCorner ? 0 : 1)) {
            case 0:
                sum.Add(f->GridPoint(i - s, s));
                sum.Add(f->GridPoint(i, s));
                break;
            case 1:
                sum.Add(f->GridPoint(n - i - s, s));
                sum.Add(f->GridPoint(n - i, s));
                break;
            case 2:
                sum.Add(f->GridPoint(n - i - s, i));
                sum.Add(f->GridPoint(n - i, i - s));
                break;
            case 3:
                sum.Add(f->GridPoint(i - s, n - i));
                sum.Add(f->GridPoint(i, n - i - s));
                break;
            case 4:
                sum.Add(f->GridPoint(s, n - i - s));
                sum.Add(f->GridPoint(s, n - i));
                break;
            default:
                sum.Add(f->GridPoint(s, i - s));
                sum.Add(f->GridPoint(s, i));
                break;
            }
            h = f->nextAtEdge[slot];
        }
        sum.Store(e->Point(i));
    }
}

void SmoothFace(TinFace* f, int32_t s) {
    const int32_t n = f->resolution;
    for (int32_t j = s; j < n; j += s) {
        for (int32_t i = s; i < n - j; i += s) {
            Sum sum;
            // Cell diagonals run from (i+1, j) to (i, j+1), so (i-s, j+s) and (i+s, j-s) are
            // neighbours while (i+s, j+s) is not.
            sum.Add(f->GridPoint(i - s, j + s));
            sum.Add(f->GridPoint(i, j + s));
            sum.Add(f->GridPoint(i - s, j));
            sum.Add(f->GridPoint(i + s, j));
            sum.Add(f->GridPoint(i, j - s));
            sum.Add(f->GridPoint(i + s, j - s));
            sum.Store(f->GridPoint(i, j));
        }
    }
}
} // namespace

OSIErr TinCage::Refine(MeshVertex** vertexHead, MeshFace** faceHead) {
    constexpr int32_t n = kTinResolution;
    constexpr int32_t edgePoints = n - 1;
    constexpr int32_t facePoints = (n - 1) * (n - 2) / 2;
    int32_t nv = 0, ne = 0, nf = 0;
    for (TinVertex* v = vertices; v; v = v->next, ++nv)
        v->resolution = n;
    for (TinEdge* e = edges; e; e = e->next, ++ne)
        e->SetResolution(n);
    for (TinFace* f = faces; f; f = f->next, ++nf)
        f->SetResolution(n);
    // A cage whose faces lost their edges (memory ran out while they were built) has no grid.
    for (TinFace* f = faces; f; f = f->next) {
        if (!f->edgeSlots[0] || !f->edgeSlots[1] || !f->edgeSlots[2]) return kOSIErrMemory;
    }

    // An octahedron has 6 vertices, 12 edges and 8 faces, which gives 6 + 7 * 12 + 21 * 8 = 258
    // vertices and 64 * 8 = 512 triangles. The limit is tested before either render list changes.
    const int64_t outVertices = int64_t(nv) + int64_t(edgePoints) * ne + int64_t(facePoints) * nf;
    const int64_t outFaces = int64_t(n) * n * nf;
    if (outVertices > INT32_MAX || outFaces > INT32_MAX) return kOSIErrMemory;
    if (!ResizeAtHead(vertexHead, int32_t(outVertices), NewMeshVertex, VertexListFree) ||
        !ResizeAtHead(
            faceHead, int32_t(outFaces), [] { return FaceListAllocate(1); }, FaceListFree))
        return kOSIErrMemory;

    // Hand out the render vertices: cage vertices, then edge points, then face interiors.
    MeshVertex* out = *vertexHead;
    auto take = [&out]() {
        MeshVertex* v = out;
        out = out->next;
        v->colour = 0xFFFFFFFFu;
        return v;
    };
    for (TinVertex* v = vertices; v; v = v->next) {
        v->outputVertex = take();
        v->outputVertex->position = v->position;
    }
    for (TinEdge* e = edges; e; e = e->next) {
        for (MeshVertex*& p : e->points)
            p = take();
    }
    for (TinFace* f = faces; f; f = f->next) {
        for (MeshVertex*& p : f->interior)
            p = take();
    }

    // The triangles of every face's grid, with the cage face's winding.
    MeshFace* tri = *faceHead;
    auto emit = [&tri](MeshVertex* a, MeshVertex* b, MeshVertex* c) {
        // The link is kept across the reset of the reused record, or the rest of the list would be
        // lost.
        MeshFace* next = tri->next;
        *tri = MeshFace{};
        tri->next = next;
        tri->corner[0].vertex = a;
        tri->corner[1].vertex = b;
        tri->corner[2].vertex = c;
        tri = next;
    };
    for (TinFace* f = faces; f; f = f->next) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t i = 0; i <= n - 2 - j; ++i) {
                emit(f->GridPoint(i, j), f->GridPoint(i + 1, j), f->GridPoint(i, j + 1));
                emit(f->GridPoint(i + 1, j), f->GridPoint(i + 1, j + 1), f->GridPoint(i, j + 1));
            }
            // The last cell of a row has only its first half, as (i+1, j+1) would lie outside the
            // face. The rows hold 15, 13 and so on down to 1 triangle, 64 in all.
            const int32_t i = n - 1 - j;
            emit(f->GridPoint(i, j), f->GridPoint(i + 1, j), f->GridPoint(i, j + 1));
        }
    }

    // The order within a level matters: InsertEdge reads the scratch of the cage vertices,
    // InsertFace reads that of the edges, and smoothing needs every insertion finished.
    for (int32_t s = n / 2; s > 0; s /= 2) {
        for (TinVertex* v = vertices; v; v = v->next)
            Scratch(v->outputVertex) = v->outputVertex->position;
        for (TinEdge* e = edges; e; e = e->next)
            InsertEdge(e, s);
        for (TinFace* f = faces; f; f = f->next)
            InsertFace(f, s);
        for (TinVertex* v = vertices; v; v = v->next)
            SmoothVertex(v, s);
        for (TinEdge* e = edges; e; e = e->next)
            SmoothEdge(e, s);
        for (TinFace* f = faces; f; f = f->next)
            SmoothFace(f, s);
    }
    return kOSINoErr;
}

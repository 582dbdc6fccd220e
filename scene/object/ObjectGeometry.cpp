// The mesh services every object shares: adding vertices and faces, resolving face indices,
// counts, vertex-face rings, normals, baking the world matrix, the face tree, the edge list and
// the bounds.
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "scene/object/ListRuns.h"
#include "scene/object/Object.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

MeshFace* Object::AddFaces(int32_t n) {
    MeshVertex* first = vertices;
    MeshFace* last = nullptr;
    MeshFace* block = AllocatePooledListParallel<MeshFace>(
        MeshFacePool(), n,
        [first](MeshFace* f, int32_t) {
            for (MeshCorner& c : f->corner)
                c.vertex = first;
        },
        &last);
    if (!block) return nullptr;
    last->next = faces;
    faces = block;
    return block;
}

MeshVertex* Object::AddVertices(int32_t n) {
    return AddVerticesListed(n, nullptr);
}

MeshVertex* Object::AddVerticesListed(int32_t n, MeshVertex** table) {
    const uint32_t painted = colour | 0xFF000000u;
    MeshVertex* last = nullptr;
    MeshVertex* block = AllocatePooledListParallel<MeshVertex>(
        MeshVertexPool(), n, [painted](MeshVertex* v, int32_t) { v->colour = painted; }, &last,
        table);
    if (!block) return nullptr;
    last->next = vertices;
    vertices = block;
    return block;
}

bool Object::ResolveFaceVertices() {
    const int32_t n = CountVertices(false);
    // A table for constant-time lookup; walking the list does the same when memory is short.
    std::unique_ptr<MeshVertex*[]> table(new (std::nothrow) MeshVertex*[size_t(n > 0 ? n : 1)]);
    if (table) {
        int32_t i = 0;
        for (MeshVertex* v = vertices; v; v = v->next)
            table[size_t(i++)] = v;
    }
    bool valid = true;
    for (MeshFace* f = faces; f; f = f->next) {
        for (MeshCorner& c : f->corner) {
            const intptr_t i = c.index;
            if (i < 0 || i >= n) {
                c.vertex = nullptr;
                valid = false;
            } else if (table) {
                c.vertex = table[size_t(i)];
            } else {
                MeshVertex* v = vertices;
                for (intptr_t k = 0; k < i; ++k)
                    v = v->next;
                c.vertex = v;
            }
        }
    }
    return valid;
}

int32_t Object::CountFaces(bool withChildren) {
    int32_t n = 0;
    for (MeshFace* f = faces; f; f = f->next) {
        PrefetchAhead(f);
        ++n;
    }
    if (withChildren) {
        for (Object* c = firstChild_; c; c = c->nextSibling_)
            n += c->CountFaces(true);
    }
    return n;
}

int32_t Object::CountVertices(bool withChildren) {
    int32_t n = 0;
    for (MeshVertex* v = vertices; v; v = v->next) {
        PrefetchAhead(v);
        ++n;
    }
    if (withChildren) {
        for (Object* c = firstChild_; c; c = c->nextSibling_)
            n += c->CountVertices(true);
    }
    return n;
}

void Object::BuildVertexFaceRings() {
    if (!vertices || !faces) return;
    LinkVertexFaceRings();
    if (sLowDetailBuilder) sLowDetailBuilder(this);
}

void Object::LinkVertexFaceRings() {
    if (!vertices || !faces) return;
    for (MeshVertex* v = vertices; v; v = v->next) {
        PrefetchAhead(v);
        v->firstFace = 0;
    }
    for (MeshFace* f = faces; f; f = f->next) {
        PrefetchAhead(f);
        for (int c = 0; c < 3; ++c) {
            MeshVertex* v = f->corner[c].vertex;
            if (!v) continue;
            f->ring[c] = v->firstFace;
            v->firstFace = TagFace(f, c);
        }
    }
}

namespace {
// Normals of lists longer than kNormalAlone records are shared out over threads, kNormalRun
// records to a run.
constexpr int32_t kNormalRun = 512;
constexpr int32_t kNormalAlone = 12288;

float Length(const OSIVector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The unit of a ring's normal sum, or (0, 0, 0) when the normals cancel or there are none.
void SetUnitNormal(MeshVertex* v, const OSIVector3& s) {
    const float len2 = s.x * s.x + s.y * s.y + s.z * s.z;
    if (len2 > 0.0f) {
        const float len = std::sqrt(len2);
        v->normal = {s.x / len, s.y / len, s.z / len};
    } else {
        v->normal = {0.0f, 0.0f, 0.0f};
    }
}

// The unit normal of a face, (0, 0, 0) when it is degenerate or a corner has no vertex.
void ComputeFaceNormal(MeshFace* f) {
    if (!f->corner[0].vertex || !f->corner[1].vertex || !f->corner[2].vertex) {
        f->normal = {0.0f, 0.0f, 0.0f}; // faces added to an object without vertices
        return;
    }
    const OSIVector3& p0 = f->corner[0].vertex->position;
    OSIVector3 e1, e2, n;
    f->corner[1].vertex->position.Subtract(e1, p0);
    f->corner[2].vertex->position.Subtract(e2, p0);
    e1.Cross(n, e2);
    const float len = Length(n);
    if (len > 0.0f)
        f->normal = {n.x / len, n.y / len, n.z / len};
    else
        f->normal = {0.0f, 0.0f, 0.0f};
}

// The records are laid out so that what a walk of the list and each normals pass read share a
// cache line.
static_assert(offsetof(MeshVertex, normal) + sizeof(OSIVector3) <= 32 &&
                  offsetof(MeshVertex, firstFace) + sizeof(TaggedFace) <= 32 &&
                  offsetof(MeshVertex, next) + sizeof(MeshVertex*) <= 32 &&
                  offsetof(MeshVertex, position) == 32,
              "normal, ring and link in a vertex's first 32 bytes, the position next");
static_assert(offsetof(MeshFace, corner) == 0 &&
                  offsetof(MeshFace, next) + sizeof(MeshFace*) <= 32 &&
                  offsetof(MeshFace, normal) == 32,
              "corners and link in a face's first 32 bytes, the normal next");

#if defined(__SSE2__)
// A face normal is read and written as four floats, the fourth falling in the padding before
// the rings; a position is read as four, the fourth being the field after it.
static_assert(offsetof(MeshFace, ring) >= offsetof(MeshFace, normal) + 4 * sizeof(float));
static_assert(offsetof(MeshVertex, position) + 4 * sizeof(float) <= sizeof(MeshVertex));

// x, y, z of a point with a fourth lane that is not used.
inline __m128 Load3(const OSIVector3& p) {
    return _mm_loadu_ps(&p.x);
}

// Faces f[0, 4), every corner with its vertex: four faces side by side, each lane the operations
// of ComputeFaceNormal in the same order; the padding after each normal gets 0.
inline void ComputeFaceNormals4(MeshFace* const* f) {
    __m128 p[3][3];
    for (int c = 0; c < 3; ++c) {
        __m128 a = Load3(f[0]->corner[c].vertex->position);
        __m128 b = Load3(f[1]->corner[c].vertex->position);
        __m128 d = Load3(f[2]->corner[c].vertex->position);
        __m128 e = Load3(f[3]->corner[c].vertex->position);
        _MM_TRANSPOSE4_PS(a, b, d, e);
        p[c][0] = a;
        p[c][1] = b;
        p[c][2] = d;
    }
    __m128 e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = _mm_sub_ps(p[1][k], p[0][k]);
        e2[k] = _mm_sub_ps(p[2][k], p[0][k]);
    }
    const __m128 nx = _mm_sub_ps(_mm_mul_ps(e1[1], e2[2]), _mm_mul_ps(e1[2], e2[1]));
    const __m128 ny = _mm_sub_ps(_mm_mul_ps(e1[2], e2[0]), _mm_mul_ps(e1[0], e2[2]));
    const __m128 nz = _mm_sub_ps(_mm_mul_ps(e1[0], e2[1]), _mm_mul_ps(e1[1], e2[0]));
    const __m128 len = _mm_sqrt_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz)));
    const __m128 keep = _mm_cmpgt_ps(len, _mm_setzero_ps());
    __m128 x = _mm_and_ps(keep, _mm_div_ps(nx, len));
    __m128 y = _mm_and_ps(keep, _mm_div_ps(ny, len));
    __m128 z = _mm_and_ps(keep, _mm_div_ps(nz, len));
    __m128 w = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(x, y, z, w);
    _mm_storeu_ps(&f[0]->normal.x, x);
    _mm_storeu_ps(&f[1]->normal.x, y);
    _mm_storeu_ps(&f[2]->normal.x, z);
    _mm_storeu_ps(&f[3]->normal.x, w);
}

// Stores lanes x, y, z of u as a vector.
inline void Store3(OSIVector3& out, __m128 u) {
    _mm_storel_pi(reinterpret_cast<__m64*>(&out.x), u);
    _mm_store_ss(&out.z, _mm_movehl_ps(u, u));
}

// Vertices v[0, 4) get the units of ring sums s[0, 4) (x, y, z in lanes 0-2): the operations of
// SetUnitNormal in the same order, four vertices side by side.
inline void SetUnitNormals4(MeshVertex* const* v, const __m128* s) {
    __m128 x = s[0], y = s[1], z = s[2], w = s[3];
    _MM_TRANSPOSE4_PS(x, y, z, w);
    const __m128 len2 =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
    const __m128 keep = _mm_cmpgt_ps(len2, _mm_setzero_ps());
    const __m128 len = _mm_sqrt_ps(len2);
    x = _mm_and_ps(keep, _mm_div_ps(x, len));
    y = _mm_and_ps(keep, _mm_div_ps(y, len));
    z = _mm_and_ps(keep, _mm_div_ps(z, len));
    w = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(x, y, z, w);
    Store3(v[0]->normal, x);
    Store3(v[1]->normal, y);
    Store3(v[2]->normal, z);
    Store3(v[3]->normal, w);
}

// Where every ring walked side by side goes once it has ended: a face of normal (-0, -0, -0),
// which adding leaves any sum as it is, bit for bit, and whose ring comes back to it.
struct RingEnd {
    MeshFace face;
    TaggedFace tag;
    RingEnd() : tag(TagFace(&face, 0)) {
        face.normal = {-0.0f, -0.0f, -0.0f};
        face.ring[0] = tag;
    }
};

// The link to the next face in the ring from h on; h's corner (1-3 in its low bits) picks the
// face's ring entry.
inline TaggedFace RingAfter(TaggedFace h) {
    static_assert(sizeof(TaggedFace) == 8);
    const uintptr_t face = h & ~uintptr_t(3);
    return *reinterpret_cast<const TaggedFace*>(face + offsetof(MeshFace, ring) - 8 +
                                                8 * (h & 3));
}
#endif

#if defined(__SSE2__)
// Vertices walked side by side.
constexpr size_t kLanes = 8;

// The ring end's tag.
TaggedFace RingEndTag() {
    static const RingEnd ringEnd;
    return ringEnd.tag;
}

// Vertex normals of v[0, kLanes), `stop` being the ring end's tag. Their rings are walked side by
// side, so the faces of one are fetched while those of the others are summed; each vertex still
// sums its own ring in ring order. A ring that has ended goes on round the ring end, adding
// nothing, until the longest of the group ends; rings longer than kSideBySide faces are finished
// one by one.
inline void ComputeVertexNormalsSideBySide(MeshVertex* const* v, TaggedFace stop) {
    // Rings of neighbouring vertices run through the face slabs side by side, so the faces some
    // way ahead in memory of the one summed are asked for early.
    constexpr size_t kFacesAhead = 32 * RecordPool::SlotSize(sizeof(MeshFace));
    constexpr int kSideBySide = 24;
    // h, or the ring end when h ends its ring (a lane that ends is counted in `done`).
    size_t done = 0;
    auto orStop = [stop, &done](TaggedFace h) {
        done += h == 0;
        return h != 0 ? h : stop;
    };
    TaggedFace at[kLanes];
    __m128 sum[kLanes];
    for (size_t k = 0; k < kLanes; ++k) {
        at[k] = orStop(v[k]->firstFace);
        sum[k] = _mm_setzero_ps();
    }
    for (int steps = 0; done < kLanes && steps < kSideBySide; ++steps) {
        for (size_t k = 0; k < kLanes; ++k) {
            // A ring step reads a face's normal and rings, which straddle two cache lines in
            // every other slot: both lines are asked for.
            const std::byte* ahead =
                reinterpret_cast<const std::byte*>(RingFace(at[k])) + kFacesAhead;
            __builtin_prefetch(ahead + offsetof(MeshFace, normal));
            __builtin_prefetch(ahead + offsetof(MeshFace, ring) + sizeof(TaggedFace) * 3 - 1);
            sum[k] = _mm_add_ps(sum[k], Load3(RingFace(at[k])->normal));
            at[k] = orStop(RingAfter(at[k]));
        }
    }
    if (done < kLanes) {
        for (size_t k = 0; k < kLanes; ++k) {
            for (TaggedFace h = at[k]; h && h != stop; h = RingAfter(h))
                sum[k] = _mm_add_ps(sum[k], Load3(RingFace(h)->normal));
        }
    }
    SetUnitNormals4(v, sum);
    SetUnitNormals4(v + 4, sum + 4);
}
#endif

// Vertex normals of table[begin, end), kLanes side by side. Out of line: the threads' loop over
// the runs of a long list is slower with it inlined.
[[gnu::noinline]] void ComputeVertexNormalRange(MeshVertex* const* table, size_t begin,
                                                size_t end) {
    size_t i = begin;
#if defined(__SSE2__)
    const TaggedFace stop = RingEndTag();
    for (; i + kLanes <= end; i += kLanes)
        ComputeVertexNormalsSideBySide(table + i, stop);
#endif
    for (; i < end; ++i)
        ComputeVertexNormal(table[i]);
}

// Vertex normals of the list from v on, at most `most` of them, walked here kLanes at a time
// (the last few one by one); returns the vertex after the last one done.
MeshVertex* ComputeVertexNormalsAlong(MeshVertex* v, size_t most) {
#if defined(__SSE2__)
    const TaggedFace stop = RingEndTag();
    MeshVertex* group[kLanes];
    for (; v && most >= kLanes && listruns::TakeGroup(&v, group); most -= kLanes)
        ComputeVertexNormalsSideBySide(group, stop);
#endif
    for (; v && most > 0; --most, v = v->next)
        ComputeVertexNormal(v);
    return v;
}

// Normals of faces f[0, 4), side by side when every corner has its vertex.
inline void ComputeFaceNormalsOf4(MeshFace* const* f) {
#if defined(__SSE2__)
    bool whole = true;
    for (size_t k = 0; k < 4; ++k) {
        for (const MeshCorner& c : f[k]->corner)
            whole = whole && c.vertex;
    }
    if (whole) {
        ComputeFaceNormals4(f);
        return;
    }
#endif
    for (size_t k = 0; k < 4; ++k)
        ComputeFaceNormal(f[k]);
}

// Face normals of table[begin, end), four at a time, from the end of the table back to its
// start: where a walk of the list made the table, the records it passed last are the ones still
// in the cache, and the vertex normals, which go through their list from its head, find the
// normals of the first faces there. Out of line like the vertex normals' range.
[[gnu::noinline]] void ComputeFaceNormalRange(MeshFace* const* table, size_t begin, size_t end) {
    size_t i = end;
    for (; i - begin >= 4; i -= 4)
        ComputeFaceNormalsOf4(table + i - 4);
    while (i > begin)
        ComputeFaceNormal(table[--i]);
}

// Face normals of the list from f on, at most `most` of them, walked here four at a time (the
// last few one by one); returns the face after the last one done.
MeshFace* ComputeFaceNormalsAlong(MeshFace* f, size_t most) {
    MeshFace* group[4];
    for (; f && most >= 4 && listruns::TakeGroup(&f, group); most -= 4)
        ComputeFaceNormalsOf4(group);
    for (; f && most > 0; --most, f = f->next)
        ComputeFaceNormal(f);
    return f;
}
} // namespace

// Each face and each vertex writes only its own normal, so long lists are shared out over threads
// in runs of the list, taken straight from the slabs while the list follows them; short ones are
// worked on as the walk reaches each record.
void Object::ComputeFaceNormals() {
    ForEachListChunk(
        MeshFacePool(), faces, kNormalRun, kNormalAlone,
        [](MeshFace* const* at, size_t n) { ComputeFaceNormalRange(at, 0, n); },
        ComputeFaceNormalsAlong);
}

void Object::ComputeFaceNormalsOf(const std::vector<MeshFace*>& table) {
    MeshFace* const* at = table.data();
    OSIParallelFor(int64_t(table.size()), kParallelRecords, [at](int64_t begin, int64_t end) {
        ComputeFaceNormalRange(at, size_t(begin), size_t(end));
    });
}

void Object::ComputeFaceNormalsOfRange(MeshFace* const* faces, size_t begin, size_t end) {
    ComputeFaceNormalRange(faces, begin, end);
}

void ComputeVertexNormal(MeshVertex* v) {
    OSIVector3 s{0.0f, 0.0f, 0.0f};
    for (TaggedFace h = v->firstFace; h;) {
        const MeshFace* f = RingFace(h);
        f->normal.Add(s, s);
        h = f->ring[RingCorner(h)];
    }
    SetUnitNormal(v, s);
}

void Object::ComputeVertexNormals() {
    ForEachListChunk(
        MeshVertexPool(), vertices, kNormalRun, kNormalAlone,
        [](MeshVertex* const* at, size_t n) { ComputeVertexNormalRange(at, 0, n); },
        ComputeVertexNormalsAlong);
}

void Object::ComputeVertexNormalsOf(const std::vector<MeshVertex*>& table) {
    MeshVertex* const* at = table.data();
    OSIParallelFor(int64_t(table.size()), kParallelRecords, [at](int64_t begin, int64_t end) {
        ComputeVertexNormalRange(at, size_t(begin), size_t(end));
    });
}

void Object::TransformLocalMatrix(OSIMatrix& local, const OSIMatrix& g, int32_t mode) {
    switch (mode & 0x7FFFFFFF) {
    case 0: {
        // A change in world space, expressed in the parent's space.
        const OSIMatrix p = GetParentWorldMatrix();
        OSIMatrix inverse = p;
        inverse.Invert();
        OSIMatrix m;
        inverse.Multiply(m, g);
        m.Multiply(m, p);
        m.Multiply(local, local);
        break;
    }
    case 1:
        local = g;
        break;
    default:
        break;
    }
}

void Object::BakeWorldMatrix() {
    const OSIMatrix world = GetWorldMatrix();
    for (MeshVertex* v = vertices; v; v = v->next)
        v->position = MatrixTransformPoint(world, v->position);
}

void Object::UnbakeWorldMatrix() {
    OSIMatrix inverse = GetWorldMatrix();
    inverse.Invert();
    for (MeshVertex* v = vertices; v; v = v->next)
        v->position = MatrixTransformPoint(inverse, v->position);
}

OSIErr Object::BuildFaceTree(int32_t mode) {
    FreeFaceTree();
    BoxTree* root = BoxTree::Create(faces, mode);
    if (!root) return kOSIErrMemory;
    faceTree_ = root;
    int32_t count = 0;
    if (OSIErr err = root->SplitFromList(&count)) {
        FreeFaceTree();
        return err;
    }
    if (OSIErr err = root->Flatten(count)) {
        FreeFaceTree();
        return err;
    }
    return kOSINoErr;
}

void Object::FreeFaceTree() {
    BoxTree::Delete(faceTree_);
    faceTree_ = nullptr;
}

OSIErr Object::BuildEdgeList() {
    for (MeshFace* f = faces; f; f = f->next)
        f->flags &= ~kFaceEdgeBuiltBits;
    MeshEdge* made = nullptr;
    for (MeshFace* f = faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            if (f->flags & (kFaceEdgeBuilt0 << k)) continue;
            MeshEdge* e = NewMeshEdge();
            if (!e) {
                EdgeListFree(&made);
                return kOSIErrMemory;
            }
            f->flags |= kFaceEdgeBuilt0 << k;
            f->edge[k] = e;
            int j = 0;
            MeshFace* n = f->NeighborAcrossEdge(k, &j);
            if (n) {
                n->flags |= kFaceEdgeBuilt0 << j;
                n->edge[j] = e;
            }
            e->a = f->corner[k].vertex;
            e->b = f->corner[(k + 1) % 3].vertex;
            e->face = f;
            e->neighbour = n;
            e->next = made;
            made = e;
        }
    }
    edges = made;
    // Canonical order: the smaller position first, x before y before z.
    for (MeshEdge* e = edges; e; e = e->next) {
        if (!e->a || !e->b) continue;
        const OSIVector3& a = e->a->position;
        const OSIVector3& b = e->b->position;
        const bool swap = b.x < a.x || (b.x == a.x && (b.y < a.y || (b.y == a.y && b.z < a.z)));
        if (swap) {
            MeshVertex* t = e->a;
            e->a = e->b;
            e->b = t;
        }
    }
    return kOSINoErr;
}

void Object::GetBounds(const OSIMatrix* matrix, OSIBox3* box) {
    ComputeBounds(matrix, box);
}

void Object::ComputeBounds(const OSIMatrix* matrix, OSIBox3* box) const {
    if (!vertices) {
        box->Set({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return;
    }
    OSIMatrix m;
    if (matrix)
        m = *matrix;
    else
        m.SetIdentity();
    const OSIVector3 p = MatrixTransformPoint(m, vertices->position);
    box->Set(p, p);
    for (const MeshVertex* v = vertices->next; v; v = v->next) {
        const OSIVector3 q = MatrixTransformPoint(m, v->position);
        if (q.x < box->min.x) box->min.x = q.x;
        if (q.x > box->max.x) box->max.x = q.x;
        if (q.y < box->min.y) box->min.y = q.y;
        if (q.y > box->max.y) box->max.y = q.y;
        if (q.z < box->min.z) box->min.z = q.z;
        if (q.z > box->max.z) box->max.z = q.z;
    }
}

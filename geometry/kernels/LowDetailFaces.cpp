// Low-detail faces by greedy vertex clustering: every vertex not yet claimed becomes a centre
// and claims the vertices of its ring's faces; faces whose corners fall to three different
// centres are kept as proxy faces. Worked on compact arrays of vertex numbers (the faces around
// each vertex gathered from the face list, which the fresh rings hold too), or by walking the
// rings when a face has a corner outside the vertex list.
#include <algorithm>
#include <new>
#include <vector>

#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"
#include "platform/types/OSIBulk.h"

using namespace kernels;

namespace {
// The tables of a big mesh fill hundreds of megabytes as they grow: bulk memory faults them in
// by huge pages.
template <class T> using BulkVector = std::vector<T, OSIBulkAllocator<T>>;

// The proxy list from the kept faces' corners: it runs from the last face kept to the first.
ProxyFace* MakeProxyList(MeshVertex* const* kept, size_t corners) {
    const auto n = int32_t(corners / 3);
    return ProxyFaceListAllocate(
        n,
        [kept, n](ProxyFace* p, int32_t i) {
            MeshVertex* const* c = kept + size_t(3) * size_t(n - 1 - i);
            for (int k = 0; k < 3; ++k)
                p->corner[k] = c[k];
        },
        nullptr);
}

// The clustering over vertex numbers. A centre claims every corner of every face around it, so
// the order within its ring does not matter; centres claim in list order and the later claim
// wins, as along the rings. Its tables are bulk blocks of sizes set by the counts alone, so
// building again for a mesh of the same size reuses them. Throws std::bad_alloc.
ProxyFace* ClusterNumbered(MeshVertex* const* table, int32_t nv, const uint32_t* corners,
                           int32_t nf) {
    const size_t n = size_t(nv);
    const size_t count = size_t(3) * size_t(nf);
    // The faces around each vertex (start, n + 1), where each vertex's next goes (at, n) and
    // the representatives (rep, n) in one block.
    OSIBulkArray<uint32_t> numbers(3 * n + 1);
    OSIBulkArray<uint32_t> around(count);
    OSIBulkArray<MeshVertex*> kept(count);
    if (numbers.Failed() || around.Failed() || kept.Failed()) throw std::bad_alloc();
    uint32_t* start = numbers.Data();
    uint32_t* at = start + n + 1;
    uint32_t* rep = at + n;
    // Counted, then placed (a face twice around a vertex that is two of its corners, as in the
    // ring).
    std::fill(start, start + n + 1, 0u);
    for (size_t i = 0; i < count; ++i) {
        if (corners[i] != kNoVertexNumber) ++start[corners[i] + 1];
    }
    for (size_t v = 0; v < n; ++v)
        start[v + 1] += start[v];
    std::copy(start, start + n, at);
    for (size_t i = 0; i < count; ++i) {
        if (corners[i] != kNoVertexNumber) around[at[corners[i]]++] = uint32_t(i / 3);
    }
    for (size_t v = 0; v < n; ++v)
        rep[v] = uint32_t(v);
    for (size_t p = 0; p < n; ++p) {
        if (rep[p] != p) continue;
        for (uint32_t k = start[p]; k < start[p + 1]; ++k) {
            const uint32_t* c = corners + size_t(3) * around[k];
            for (int j = 0; j < 3; ++j) {
                if (c[j] != kNoVertexNumber) rep[c[j]] = uint32_t(p);
            }
        }
    }
    size_t made = 0;
    for (size_t f = 0; f < size_t(nf); ++f) {
        const uint32_t* c = corners + 3 * f;
        if (c[0] == kNoVertexNumber || c[1] == kNoVertexNumber || c[2] == kNoVertexNumber) continue;
        const uint32_t r0 = rep[c[0]], r1 = rep[c[1]], r2 = rep[c[2]];
        if (r0 == r1 || r1 == r2 || r0 == r2) continue;
        kept[made++] = table[r0];
        kept[made++] = table[r1];
        kept[made++] = table[r2];
    }
    return MakeProxyList(kept.Data(), made);
}

// The vertex numbers of every corner in face order, with the vertex table; false when a corner
// is a vertex outside the list. Throws std::bad_alloc.
bool NumberCorners(Object* object, BulkVector<MeshVertex*>* table,
                   BulkVector<uint32_t>* corners) {
    for (MeshVertex* v = object->vertices; v; v = v->next) {
        PrefetchAhead(v);
        v->scratch = table->size();
        table->push_back(v);
    }
    for (const MeshFace* f = object->faces; f; f = f->next) {
        PrefetchAhead(f);
        for (const MeshCorner& c : f->corner) {
            const MeshVertex* v = c.vertex;
            if (!v) {
                corners->push_back(kNoVertexNumber);
                continue;
            }
            if (v->scratch >= table->size() || (*table)[v->scratch] != v) return false;
            corners->push_back(uint32_t(v->scratch));
        }
    }
    return true;
}
} // namespace

void BuildLowDetailFaces(Object* object) {
    ProxyFaceListFree(&object->lowDetailFaces);
    try {
        BulkVector<MeshVertex*> table;
        BulkVector<uint32_t> corners;
        if (NumberCorners(object, &table, &corners)) {
            object->lowDetailFaces = ClusterNumbered(table.data(), int32_t(table.size()),
                                                     corners.data(), int32_t(corners.size() / 3));
            return;
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    BuildLowDetailFacesByRings(object);
}

ProxyFace* ClusterLowDetailFaces(MeshVertex* const* table, int32_t nv, const uint32_t* corners,
                                 int32_t nf) noexcept {
    try {
        return ClusterNumbered(table, nv, corners, nf);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void BuildLowDetailFacesByRings(Object* object) {
    ProxyFaceListFree(&object->lowDetailFaces);
    SetRepsToSelf(object);
    for (MeshVertex* p = object->vertices; p; p = p->next) {
        PrefetchAhead(p);
        if (Rep(p) != p) continue;
        ForEachRingFace(p, [p](MeshFace* f, int) {
            for (MeshCorner& c : f->corner) {
                if (c.vertex) SetRep(c.vertex, p);
            }
        });
    }
    std::vector<MeshVertex*> kept;
    try {
        for (const MeshFace* f = object->faces; f; f = f->next) {
            PrefetchAhead(f);
            if (!f->corner[0].vertex || !f->corner[1].vertex || !f->corner[2].vertex) continue;
            MeshVertex* r0 = Rep(f->corner[0].vertex);
            MeshVertex* r1 = Rep(f->corner[1].vertex);
            MeshVertex* r2 = Rep(f->corner[2].vertex);
            if (r0 == r1 || r1 == r2 || r0 == r2) continue;
            kept.insert(kept.end(), {r0, r1, r2});
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    object->lowDetailFaces = MakeProxyList(kept.data(), kept.size());
}

// Face and vertex normals of an object's mesh. A vertex normal is the unit sum of the normals of
// the faces in its ring, added in ring order. Rings built in list order list each vertex's faces
// in reverse list order, so one backward pass over the faces adds every normal to its corners'
// sums in exactly that order, reading the faces in memory order instead of hopping from ring to
// ring. The pass checks each step against the rings and falls back to walking them when they
// were built some other way, so the sums are the same bits either way. Long lists with threads to
// spare still walk the rings, shared out over the threads.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "scene/object/Object.h"

namespace {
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

// Vertex normals of table[begin, end): the rings of several vertices are walked side by side,
// so the faces of one are fetched while those of the others are summed; each vertex still sums
// its own ring in ring order.
void ComputeVertexNormalRange(MeshVertex* const* table, size_t begin, size_t end) {
    constexpr size_t kLanes = 8;
    MeshVertex* lane[kLanes];
    TaggedFace at[kLanes];
    OSIVector3 sum[kLanes];
    for (size_t i = begin; i < end;) {
        size_t n = 0;
        for (; n < kLanes && i < end; ++n, ++i) {
            lane[n] = table[i];
            at[n] = table[i]->firstFace;
            sum[n] = {0.0f, 0.0f, 0.0f};
        }
        for (bool more = true; more;) {
            more = false;
            for (size_t k = 0; k < n; ++k) {
                if (!at[k]) continue;
                const MeshFace* f = RingFace(at[k]);
                f->normal.Add(sum[k], sum[k]);
                at[k] = f->ring[RingCorner(at[k])];
                more = more || at[k];
            }
        }
        for (size_t k = 0; k < n; ++k)
            SetUnitNormal(lane[k], sum[k]);
    }
}

// A vertex's ring sum while the faces are passed backwards, and the ring entry its next face
// must be.
struct RingSum {
    OSIVector3 sum;
    TaggedFace next;
};

// A listed vertex's place in the table rides in the bits of its normal's x during the pass (the
// normal is written afresh at the end); a vertex of another list reads as some number, which
// the ring check then refuses unless that ring really goes on with the face.
void SetPlace(MeshVertex* v, uint32_t i) {
    std::memcpy(&v->normal.x, &i, sizeof i);
}
uint32_t Place(const MeshVertex* v) {
    uint32_t i;
    std::memcpy(&i, &v->normal.x, sizeof i);
    return i;
}

// The vertex normals of the table from one backward pass over the face table, which makes each
// face's normal first when `faceNormals` is set (else they are made). False when a face is not
// the next entry of its corner's ring, or a ring is not used up by the pass: the listed
// vertices' normals are then unfinished (the face normals are all made) and nothing else is
// written.
bool SumRingsBackwards(MeshVertex* const* vertices, size_t nv, MeshFace* const* faces, size_t nf,
                       bool faceNormals) {
    std::unique_ptr<RingSum[]> sums(nv < UINT32_MAX ? new (std::nothrow) RingSum[nv] : nullptr);
    if (!sums) {
        if (faceNormals) {
            for (size_t j = 0; j < nf; ++j)
                ComputeFaceNormal(faces[j]);
        }
        return false;
    }
    RingSum* const s = sums.get();
    OSIParallelFor(int64_t(nv), kParallelRecords, [vertices, s](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            SetPlace(vertices[i], uint32_t(i));
            s[i] = {{0.0f, 0.0f, 0.0f}, vertices[i]->firstFace};
        }
    });
    bool inRing = true;
    for (size_t j = nf; j-- > 0;) {
        if (j >= 8) __builtin_prefetch(faces[j - 8]);
        MeshFace* f = faces[j];
        if (faceNormals) ComputeFaceNormal(f);
        // A ring build goes through the corners in turn, so the last corner comes first.
        for (int c = 2; c >= 0 && inRing; --c) {
            const MeshVertex* v = f->corner[c].vertex;
            if (!v) continue;
            const uint32_t i = Place(v);
            if (i >= nv || s[i].next != TagFace(f, c)) {
                inRing = false;
                break;
            }
            s[i].next = f->ring[c];
            f->normal.Add(s[i].sum, s[i].sum);
        }
        if (!inRing && !faceNormals) return false;
    }
    if (!inRing) return false;
    std::atomic<bool> usedUp{true};
    OSIParallelFor(int64_t(nv), kParallelRecords,
                   [vertices, s, &usedUp](int64_t begin, int64_t end) {
                       for (int64_t i = begin; i < end; ++i) {
                           if (s[i].next) usedUp.store(false, std::memory_order_relaxed);
                           SetUnitNormal(vertices[i], s[i].sum);
                       }
                   });
    return usedUp.load();
}
} // namespace

// Each face and each vertex writes only its own normal, so long lists are shared out over threads
// through a table of the list (walked in list order when there is no memory for one).
void Object::ComputeFaceNormals() {
    std::vector<MeshFace*> table;
    if (ListTable(faces, &table)) {
        ComputeFaceNormalsOf(table);
        return;
    }
    for (MeshFace* f = faces; f; f = f->next)
        ComputeFaceNormal(f);
}

void Object::ComputeFaceNormalsOf(const std::vector<MeshFace*>& table) {
    MeshFace* const* at = table.data();
    OSIParallelFor(int64_t(table.size()), kParallelRecords, [at](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            if (i + 8 < end) __builtin_prefetch(at[i + 8]);
            ComputeFaceNormal(at[i]);
        }
    });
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
    std::vector<MeshVertex*> vertexTable;
    if (!ListTable(vertices, &vertexTable)) {
        for (MeshVertex* v = vertices; v; v = v->next)
            ComputeVertexNormal(v);
        return;
    }
    std::vector<MeshFace*> faceTable;
    if (ListTable(faces, &faceTable))
        ComputeVertexNormalsOf(vertexTable, faceTable);
    else
        ComputeVertexNormalsOf(vertexTable);
}

void Object::ComputeVertexNormalsOf(const std::vector<MeshVertex*>& table) {
    MeshVertex* const* at = table.data();
    OSIParallelFor(int64_t(table.size()), kParallelRecords, [at](int64_t begin, int64_t end) {
        ComputeVertexNormalRange(at, size_t(begin), size_t(end));
    });
}

namespace {
// Long lists go faster with the rings walked on several threads than with the one backward pass,
// which has to run in order.
bool ShareOut(size_t faces) {
    return faces >= size_t(2 * kParallelRecords) && OSIParallelThreads() > 1;
}
} // namespace

void Object::ComputeVertexNormalsOf(const std::vector<MeshVertex*>& vertexTable,
                                    const std::vector<MeshFace*>& faceTable) {
    if (ShareOut(faceTable.size()) || !SumRingsBackwards(vertexTable.data(), vertexTable.size(),
                                                         faceTable.data(), faceTable.size(), false))
        ComputeVertexNormalsOf(vertexTable);
}

void Object::ComputeNormals() {
    std::vector<MeshVertex*> vertexTable;
    std::vector<MeshFace*> faceTable;
    const bool listed = ListTable(vertices, &vertexTable) && ListTable(faces, &faceTable);
    if (!listed) {
        ComputeFaceNormals();
        ComputeVertexNormals();
        return;
    }
    ComputeNormalsOf(vertexTable, faceTable);
}

void Object::ComputeNormalsOf(const std::vector<MeshVertex*>& vertexTable,
                              const std::vector<MeshFace*>& faceTable) {
    if (ShareOut(faceTable.size())) {
        ComputeFaceNormalsOf(faceTable);
        ComputeVertexNormalsOf(vertexTable);
    } else if (!SumRingsBackwards(vertexTable.data(), vertexTable.size(), faceTable.data(),
                                  faceTable.size(), true))
        ComputeVertexNormalsOf(vertexTable);
}

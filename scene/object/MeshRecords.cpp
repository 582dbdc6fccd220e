// Allocation, list operations and face queries of the mesh records.
#include "scene/object/MeshRecords.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "scene/object/RecordPool.h"

namespace {
// Returns null when memory runs out instead of throwing, so callers must test the result before
// they use it.
template <class T> T* NewRecord() {
    return new (std::nothrow) T;
}

// Takes the link out of each record before deleting it, because the record can't be read
// afterwards. Clearing the head makes a second call on the same list harmless.
template <class T> void FreeList(T** head) {
    T* p = *head;
    while (p) {
        T* next = p->next;
        delete p;
        p = next;
    }
    *head = nullptr;
}

// Walks to the end of the first list, so the cost grows with that list and not with the appended
// one. Either list may be null. They must not share records, or the new link would close a cycle
// and later walks would not end.
template <class T> T* AppendList(T* list, T* other) {
    if (!list) return other;
    T* last = list;
    while (last->next)
        last = last->next;
    last->next = other;
    return list;
}

// No fill: a type rather than a function, so the per-record call folds away.
struct NoInit {
    template <class T> void operator()(T*, int32_t) const {}
};
} // namespace

MeshVertex* NewMeshVertex() {
    return NewRecord<MeshVertex>();
}
MeshVertex* VertexListAllocate(int32_t n) {
    return AllocatePooledListParallel<MeshVertex>(MeshVertexPool(), n, NoInit{});
}
MeshVertex* VertexListAppend(MeshVertex* list, MeshVertex* other) {
    return AppendList(list, other);
}
void VertexListFree(MeshVertex** head) {
    FreePooledList(MeshVertexPool(), head);
}

int32_t VertexListNumber(MeshVertex* list) {
    int32_t n = 0;
    for (MeshVertex* v = list; v; v = v->next)
        v->index = n++;
    return n;
}

MeshVertex* VertexListToDouble(MeshVertex* list) {
    for (MeshVertex* v = list; v; v = v->next) {
        v->work[0] = v->position.x;
        v->work[1] = v->position.y;
        v->work[2] = v->position.z;
    }
    return list;
}

// Narrows the doubles back to float. The work array is borrowed scratch, so it must have been
// filled within the same operation, or stale values overwrite the positions.
void VertexListFromDouble(MeshVertex* list) {
    for (MeshVertex* v = list; v; v = v->next)
        v->position = {float(v->work[0]), float(v->work[1]), float(v->work[2])};
}

MeshFace* FaceListAllocate(int32_t n) {
    return AllocatePooledListParallel<MeshFace>(MeshFacePool(), n, NoInit{});
}
MeshFace* FaceListAppend(MeshFace* list, MeshFace* other) {
    return AppendList(list, other);
}
void FaceListFree(MeshFace** head) {
    FreePooledList(MeshFacePool(), head);
}

// Turns corners (A, B, C) into (A, C, B), which reverses the winding and so negates what RawNormal
// returns. Ring and edge slots are indexed by corner and stay where they are: edge 0 joined A-B
// and now joins A-C.
void FaceListFlip(MeshFace* list) {
    for (MeshFace* f = list; f; f = f->next) {
        const MeshCorner c = f->corner[1];
        f->corner[1] = f->corner[2];
        f->corner[2] = c;
    }
}

// Compares vertex pointers, not positions, so a face whose distinct vertices coincide in space
// stays. Rings built earlier may still point to deleted faces and must be rebuilt before they are
// walked.
void FaceListDropDegenerate(MeshFace** head) {
    MeshFace* kept = nullptr;
    MeshFace* f = *head;
    while (f) {
        MeshFace* next = f->next;
        const MeshVertex *c0 = f->corner[0].vertex, *c1 = f->corner[1].vertex,
                         *c2 = f->corner[2].vertex;
        if (c0 == c1 || c1 == c2 || c0 == c2) {
            delete f;
        } else {
            // Pushing at the front needs no tail pointer but reverses the order: faces 1, 2, 3
            // come out as 3, 2, 1.
            f->next = kept;
            kept = f;
        }
        f = next;
    }
    *head = kept;
}

ProxyFace* ProxyFaceListAllocate(int32_t n) {
    return AllocatePooledListParallel<ProxyFace>(ProxyFacePool(), n, NoInit{});
}
void ProxyFaceListFree(ProxyFace** head) {
    FreePooledList(ProxyFacePool(), head);
}

MeshEdge* NewMeshEdge() {
    return NewRecord<MeshEdge>();
}
// Faces are not touched, so their edge pointers and edge-built flag bits still refer to the
// deleted records until the caller resets them.
void EdgeListFree(MeshEdge** head) {
    FreeList(head);
}

ListNode* NewListNode() {
    return NewRecord<ListNode>();
}
ListNode* NodeListAppend(ListNode* list, ListNode* other) {
    return AppendList(list, other);
}

void NodeListRemove(ListNode** head, ListNode* node) {
    if (!node) return;
    // Walks the links rather than the nodes, so removing the first node updates the head through
    // the same assignment as any other.
    for (ListNode** link = head; *link; link = &(*link)->next) {
        if (*link == node) {
            *link = node->next;
            delete node;
            return;
        }
    }
}

void NodeListFree(ListNode** head) {
    FreeList(head);
}

MeshKeyVertex* MeshKeyRecordListAllocate(int32_t n) {
    return AllocatePooledListParallel<MeshKeyVertex>(MeshKeyVertexPool(), n, NoInit{});
}
void MeshKeyRecordListFree(MeshKeyVertex** head) {
    FreePooledList(MeshKeyVertexPool(), head);
}

// If more than two faces share the edge, the first match in ring order wins.
MeshFace* MeshFace::NeighborAcrossEdge(int k, int* neighbourEdge) const {
    const MeshVertex* a = corner[k].vertex;
    const MeshVertex* b = corner[(k + 1) % 3].vertex;
    if (!a) return nullptr;
    for (TaggedFace h = a->firstFace; h;) {
        MeshFace* g = RingFace(h);
        const int t = RingCorner(h);
        // Step on before the test below, or skipping this face would repeat the same ring entry
        // forever.
        h = g->ring[t];
        if (g == this) continue;
        // The edge index of g that joins its corner t and the corner holding b, either way round.
        int found = -1;
        // Corner t of g holds a, so only the other two can hold b. With a at corner 2 and b at
        // corner 1, the answer is edge 1, which joins corners 1-2.
        switch (t) {
        case 0:
            found = b == g->corner[1].vertex ? 0 : b == g->corner[2].vertex ? 2 : -1;
            break;
        case 1:
            found = b == g->corner[0].vertex ? 0 : b == g->corner[2].vertex ? 1 : -1;
            break;
        default:
            found = b == g->corner[0].vertex ? 2 : b == g->corner[1].vertex ? 1 : -1;
            break;
        }
        if (found >= 0) {
            *neighbourEdge = found;
            return g;
        }
    }
    return nullptr;
}

OSIBox3 TriangleBounds(const OSIVector3& p0, const OSIVector3& p1, const OSIVector3& p2) {
    OSIBox3 box;
    // Starting from a real point avoids sentinel bounds. For x values 2, -1 and 5 the range grows
    // from 2..2 to -1..2, then to -1..5.
    box.Set(p0, p0);
    for (const OSIVector3* q : {&p1, &p2}) {
        if (q->x < box.min.x) box.min.x = q->x;
        if (q->x > box.max.x) box.max.x = q->x;
        if (q->y < box.min.y) box.min.y = q->y;
        if (q->y > box.max.y) box.max.y = q->y;
        if (q->z < box.min.z) box.min.z = q->z;
        if (q->z > box.max.z) box.max.z = q->z;
    }
    return box;
}

OSIBox3 MeshFace::GetBounds() const {
    return TriangleBounds(corner[0].vertex->position, corner[1].vertex->position,
                          corner[2].vertex->position);
}

// Reads the work arrays, so the corners' double positions must be filled first, for example by
// VertexListToDouble.
OSIDoubleBox3 MeshFace::GetDoubleBounds() const {
    OSIDoubleBox3 box;
    const double* p = corner[0].vertex->work;
    box.Set({p[0], p[1], p[2]}, {p[0], p[1], p[2]});
    for (int k = 1; k < 3; ++k) {
        const double* q = corner[k].vertex->work;
        if (q[0] < box.min.x) box.min.x = q[0];
        if (q[0] > box.max.x) box.max.x = q[0];
        if (q[1] < box.min.y) box.min.y = q[1];
        if (q[1] > box.max.y) box.max.y = q[1];
        if (q[2] < box.min.z) box.min.z = q[2];
        if (q[2] > box.max.z) box.max.z = q[2];
    }
    return box;
}

// The length is twice the triangle's area, and zero when the corners lie on one line.
OSIVector3 MeshFace::RawNormal() const {
    const OSIVector3& p0 = corner[0].vertex->position;
    OSIVector3 e1, e2, n;
    corner[1].vertex->position.Subtract(e1, p0);
    corner[2].vertex->position.Subtract(e2, p0);
    return e1.Cross(n, e2);
}

void MeshFace::MarkCreaseCorners(float limit) {
    // This also drops the edge-built bits, not just the three corner bits.
    flags = 0;
    for (int k = 0; k < 3; ++k) {
        const OSIVector3& n = corner[k].vertex->normal;
        const float d = normal.x * n.x + normal.y * n.y + normal.z * n.z;
        // With limit 0.5 and dot products 0.9, 0.3 and 0.6, only corner 1 is marked and flags
        // becomes 2. A zero vertex normal gives 0, so it is marked for any positive limit.
        if (d < limit) flags |= 1u << k;
    }
}

// The mesh services every object shares: adding vertices and faces, resolving face indices,
// counts, vertex-face rings, baking the world matrix, the face tree, the edge list and
// the bounds.
#include <memory>
#include <new>
#include <vector>

#include "scene/object/Object.h"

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
    if (sLowDetailBuilder) sLowDetailBuilder(this);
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
    int32_t count = 0;
    for (MeshFace* f = faces; f; f = f->next) {
        f->chain = f->next;
        ++count;
    }
    BoxTree* root = BoxTree::Create(faces, mode);
    if (!root) return kOSIErrMemory;
    faceTree_ = root;
    root->faceCount = count;
    root->ComputeBounds();
    if (OSIErr err = root->SplitFromRoot()) {
        FreeFaceTree();
        return err;
    }
    BoxTree::CollapseSingleChildNodes(root);
    if (OSIErr err = root->Flatten()) {
        FreeFaceTree();
        return err;
    }
    return kOSINoErr;
}

void Object::FreeFaceTree() {
    delete faceTree_;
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

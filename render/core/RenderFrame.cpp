/*
 * Builds the frame's record tables from the scene's flat list and takes them down again. Build
 * first empties the frame, then counts, allocates and fills, walking the same list both times.
 * While the frame lives, each vertex's `scratch` points into the vertex table, so that table must
 * not be resized after the fill.
 */
#include "render/core/RenderFrame.h"

#include <new>

#include "render/core/SampleSlot.h"

RenderFrame::~RenderFrame() {
    Release();
}

void RenderFrame::Release() {
    // Goes through the recorded objects, so they must still exist here, and must come before the
    // tables are cleared.
    for (const RenderObject& o : objects)
        for (MeshVertex* v = o.object->vertices; v; v = v->next)
            v->scratch = 0;
    while (clipPoints) {
        ClipPoint* next = clipPoints->next;
        delete clipPoints;
        clipPoints = next;
    }
    objects.clear();
    vertices.clear();
    faces.clear();
}

OSIErr RenderFrame::Build() {
    Release();
    int64_t vertexTotal = 0, faceTotal = 0;
    size_t objectTotal = 0;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        ++objectTotal;
        for (MeshVertex* v = o->vertices; v; v = v->next)
            ++vertexTotal;
        for (MeshFace* f = o->faces; f; f = f->next)
            ++faceTotal;
    }
    if (faceTotal > kMaxFrameFaces) return kOSIErrMemory;
    try {
        objects.reserve(objectTotal);
        vertices.resize(size_t(vertexTotal));
        faces.resize(size_t(faceTotal));
    } catch (const std::bad_alloc&) {
        // One table may already have its size when another fails; the frame goes back to empty.
        Release();
        return kOSIErrMemory;
    }
    int32_t vi = 0, fi = 0;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        RenderObject r;
        r.object = o;
        r.firstVertex = vi;
        r.firstFace = fi;
        for (MeshVertex* v = o->vertices; v; v = v->next)
            v->scratch = reinterpret_cast<uintptr_t>(&vertices[size_t(vi++)]);
        for (MeshFace* f = o->faces; f; f = f->next) {
            faces[size_t(fi)].face = f;
            // This object's record is pushed only after its faces, so the present size is the
            // index it will get.
            faces[size_t(fi++)].object = int32_t(objects.size());
        }
        r.vertexCount = vi - r.firstVertex;
        r.faceCount = fi - r.firstFace;
        objects.push_back(r);
    }
    return kOSINoErr;
}

ClipPoint* RenderFrame::NewClipPoint() {
    auto* p = new (std::nothrow) ClipPoint;
    if (!p) return nullptr;
    p->next = clipPoints;
    clipPoints = p;
    return p;
}

/*
 * Answers a plug-in's questions about exported objects by copying scene data into the caller's
 * block. HostObjectInfo writes a single fact into the answer area. HostGetObjectElement chooses an
 * element kind and has Answer, Lights or WorldNormals fill a new array from the host allocator,
 * which the plug-in returns through HostFreeObjectElement. Count and array are stored only after
 * the filling is done, so a failed request leaves the block unchanged.
 */
#include "io/plugins/HostObjects.h"

#include <cstring>
#include <new>
#include <vector>

#include "geometry/mesh/MeshHelpers.h"
#include "io/export/ExportList.h"
#include "platform/types/OSIMemory.h"
#include "scene/light/Light.h"
#include "scene/object/Object.h"

namespace {
// Light cones are kept in degrees and handed out in radians.
constexpr double kDegreesToRadians = 3.14159 * (1.0 / 180.0);

// Copied as bytes because the answer area promises no alignment for T; the caller must provide
// sizeof value bytes.
template <class T> void Put(unsigned char* area, const T& value) {
    std::memcpy(area, &value, sizeof value);
}

// Six floats, the minimum corner before the maximum. A null matrix asks for the box of the
// unplaced mesh.
void PutBox(unsigned char* area, const Object* o, const OSIMatrix* m) {
    const OSIBox3 box = MeshGetBounds(o, m);
    const float corners[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    std::memcpy(area, corners, sizeof corners);
}

PIVector3f Vec(const OSIVector3& v) {
    return {v.x, v.y, v.z};
}

bool IsLight(const Object* o) {
    const OSIType t = o->GetType();
    return t == "LIGP"_4cc || t == "LIGR"_4cc || t == "LIGS"_4cc;
}

// count x size bytes from the host allocator, or null (also for a size past 32 bits).
void* AllocArray(int64_t count, int64_t size) {
    // Multiplied in 64 bits so that an oversized request is seen instead of wrapping: 400,000,000
    // elements of 12 bytes are 4,800,000,000 bytes, past the 4,294,967,295 limit, and give null.
    const int64_t bytes = count * size;
    if (count < 0 || bytes > int64_t(UINT32_MAX)) return nullptr;
    return OSIMemAlloc(uint32_t(bytes));
}

// The array of one element per vertex or face, filled in list order; 1 when it cannot be had.
template <class Element, class Record, class Fill>
int32_t Answer(PIObjectElementParams* p, Record* first, int32_t count, Fill fill) {
    auto* array = static_cast<Element*>(AllocArray(count, sizeof(Element)));
    if (!array) return 1;
    // The loop runs to the end of the list without checking the array's end, so count must match
    // the number of records in the list.
    Element* at = array;
    for (Record* r = first; r; r = r->next)
        fill(r, at++);
    p->count = count;
    p->array = array;
    return 0;
}

// Walks the flat export list twice, first to size the array and then to fill it. The walk starts
// at the object asked about, so lights earlier in the list are not in the answer.
int32_t Lights(PIObjectElementParams* p, Object* from) {
    int32_t count = 0;
    for (Object* o = from; o; o = o->exportNextFlat)
        count += IsLight(o);
    auto* array = static_cast<PILight*>(AllocArray(count, sizeof(PILight)));
    if (!array) return 1;
    PILight* at = array;
    for (Object* o = from; o; o = o->exportNextFlat) {
        auto* light = IsLight(o) ? dynamic_cast<Light*>(o) : nullptr;
        if (!light) continue;
        at->type = int32_t(o->GetType());
        at->colour[0] = light->colour.r;
        at->colour[1] = light->colour.g;
        at->colour[2] = light->colour.b;
        at->position = Vec(light->position);
        at->aim = Vec(light->target);
        // 45 degrees becomes about 0.7854.
        at->innerCone = float(double(light->innerConeAngle) * kDegreesToRadians);
        at->outerCone = float(double(light->outerConeAngle) * kDegreesToRadians);
        ++at;
    }
    p->count = count;
    p->array = array;
    return 0;
}

// The normals of the world-space shape. The answer and the saved positions are had before any
// vertex moves, so a failure leaves the object as it was.
int32_t WorldNormals(PIObjectElementParams* p, Object* o, const OSIMatrix& world, int32_t count) {
    auto* array = static_cast<PIVector3f*>(AllocArray(count, sizeof(PIVector3f)));
    if (!array) return 1;
    std::vector<OSIVector3> saved;
    try {
        // Reserved before the first vertex moves, so push_back below has no need to allocate and
        // cannot throw halfway through the mesh.
        saved.reserve(size_t(count));
    } catch (const std::bad_alloc&) {
        OSIMemFree(array);
        return 1;
    }
    // The normal computations take no matrix and work on the stored positions, so the world
    // positions are put there for a moment. Turning the existing normals by the matrix instead
    // would tilt them wrongly under uneven scaling.
    for (MeshVertex* v = o->vertices; v; v = v->next) {
        saved.push_back(v->position);
        v->position = MatrixTransformPoint(world, v->position);
    }
    o->ComputeFaceNormals();
    o->ComputeVertexNormals();
    PIVector3f* at = array;
    size_t i = 0;
    // The normals are already computed, so each position can go back as its normal is read; saved
    // was filled in the same list order.
    for (MeshVertex* v = o->vertices; v; v = v->next) {
        *at++ = Vec(v->normal);
        v->position = saved[i++];
    }
    // Brings the object's own normals back in line with its restored positions.
    o->ComputeFaceNormals();
    o->ComputeVertexNormals();
    p->count = count;
    p->array = array;
    return 0;
}
} // namespace

int32_t HostObjectInfo(PIObjectInfoParams* p) {
    Object* o = ExportedObjectOfHandle(p->object);
    if (!o) return 1;
    unsigned char* area = p->answer;
    switch (p->selector) {
    case kPIInfoName:
        // One byte more than the length, so a name of 6 characters copies 7 bytes.
        std::memcpy(area, o->name.Raw(), size_t(o->name.Length()) + 1);
        break;
    case kPIInfoMatrix: {
        const OSIMatrix m = o->GetLocalMatrix();
        std::memcpy(area, m.m, sizeof m.m);
        break;
    }
    case kPIInfoVertexCount:
        Put(area, o->CountVertices(false));
        break;
    case kPIInfoFaceCount:
        Put(area, o->CountFaces(false));
        break;
    case kPIInfoChildCount:
        Put(area, CountChildren(o));
        break;
    case kPIInfoDescendantCount:
        Put(area, CountDescendants(o));
        break;
    case kPIInfoExtent: {
        // Placed by the local matrix, this box is in the parent's space; kPIInfoBaseExtent gives
        // it without that placement.
        const OSIMatrix m = o->GetLocalMatrix();
        PutBox(area, o, &m);
        break;
    }
    case kPIInfoBaseExtent:
        PutBox(area, o, nullptr);
        break;
    case kPIInfoNextSibling:
        // This link and the next two are answered as bare pointers; a null link is written as
        // null.
        Put(area, static_cast<void*>(o->exportNextSibling));
        break;
    case kPIInfoFirstChild:
        Put(area, static_cast<void*>(o->exportFirstChild));
        break;
    case kPIInfoNextInList:
        Put(area, static_cast<void*>(o->exportNextFlat));
        break;
    case kPIInfoListIndex:
        Put(area, o->exportIndex);
        break;
    // An unknown selector still returns 0, with the answer area untouched.
    default:
        break;
    }
    return 0;
}

int32_t HostGetObjectElement(PIObjectElementParams* p) {
    Object* o = ExportedObjectOfHandle(p->object);
    if (!o) return 1;
    const OSIMatrix world = o->GetWorldMatrix();
    const int32_t vertices = o->CountVertices(false);
    const int32_t faces = o->CountFaces(false);
    switch (p->selector) {
    case kPIElementPositions:
        return Answer<PIVector3f>(p, o->vertices, vertices, [&](MeshVertex* v, PIVector3f* e) {
            *e = Vec(MatrixTransformPoint(world, v->position));
        });
    case kPIElementBasePositions:
        return Answer<PIVector3f>(p, o->vertices, vertices,
                                  [](MeshVertex* v, PIVector3f* e) { *e = Vec(v->position); });
    case kPIElementNormals:
        return WorldNormals(p, o, world, vertices);
    case kPIElementColours:
        // The lower three bytes are the colour and the top byte is the mask: 0x80FF4000 gives 255,
        // 64, 0 here and 128 for kPIElementMask.
        return Answer<uint8_t[3]>(p, o->vertices, vertices, [](MeshVertex* v, uint8_t(*e)[3]) {
            (*e)[0] = uint8_t(v->colour >> 16);
            (*e)[1] = uint8_t(v->colour >> 8);
            (*e)[2] = uint8_t(v->colour);
        });
    case kPIElementMask:
        return Answer<uint8_t>(p, o->vertices, vertices,
                               [](MeshVertex* v, uint8_t* e) { *e = uint8_t(v->colour >> 24); });
    case kPIElementUV:
        return Answer<PIVector2f>(p, o->vertices, vertices, [](MeshVertex* v, PIVector2f* e) {
            *e = {v->u, v->v};
        });
    case kPIElementTriangles: {
        // Numbers the vertices in list order, the order in which the position, normal, colour and
        // UV arrays are filled, so a corner index fits all of them. This overwrites the index
        // field of each vertex.
        int32_t i = 0;
        for (MeshVertex* v = o->vertices; v; v = v->next)
            v->index = i++;
        // Four integers per face: the corner count 3, then the three vertex indices. A corner
        // without a vertex is answered as index 0.
        return Answer<int32_t[4]>(p, o->faces, faces, [](MeshFace* f, int32_t(*e)[4]) {
            (*e)[0] = 3;
            for (int c = 0; c < 3; ++c)
                (*e)[c + 1] = f->corner[c].vertex ? f->corner[c].vertex->index : 0;
        });
    }
    case kPIElementFaceColours:
        return Answer<uint8_t[3]>(p, o->faces, faces, [](MeshFace* f, uint8_t(*e)[3]) {
            // Averages each channel over the three corners, rounding down: 255, 128 and 0 sum to
            // 383 and give 127. A corner without a vertex adds nothing, but the divisor stays 3.
            for (int k = 0; k < 3; ++k) {
                const int shift = 16 - 8 * k;
                uint32_t sum = 0;
                for (int c = 0; c < 3; ++c)
                    if (const MeshVertex* v = f->corner[c].vertex)
                        sum += (v->colour >> shift) & 0xFF;
                (*e)[k] = uint8_t(sum / 3);
            }
        });
    case kPIElementLights:
        return Lights(p, o);
    default:
        return 0;
    }
}

// Looks at no object handle, so an array can be returned whether or not its object still answers.
// The array must come from HostGetObjectElement, which uses the matching allocator.
int32_t HostFreeObjectElement(PIObjectElementParams* p) {
    p->count = 0;
    OSIMemFree(p->array);
    return 0;
}

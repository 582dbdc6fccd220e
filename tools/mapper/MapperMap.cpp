// The projection tools and the drag and scale of texture coordinates.
#include "tools/mapper/MapperMap.h"

#include <cmath>

#include "app/tools/TaskRecording.h"
#include "app/tools/ToolViewRay.h"
#include "geometry/mesh/MeshKF.h"
#include "geometry/mesh/TextureMapping.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"

namespace {
constexpr int32_t kNames = 207;
constexpr int32_t kRedrawFull = kToolRedrawFull | kToolRedrawOthers;
constexpr int32_t kRedrawQuick = kToolRedrawQuick | kToolRedrawOthers;

float Now() {
    const Project* p = Project::Instance();
    return p ? p->GetTime() : 0.0f;
}

// The step's payload read whole into `values`; a payload of another size is skipped with 1.
// The stream is left at the payload's end in every case.
OSIErr ReadStepValues(OSIFile* stream, int32_t size, float* values, int32_t count) {
    const int32_t start = stream->Position();
    OSIErr err = size == count * 4 ? stream->ReadLongs(values, count) : kOSIErrOpen;
    SkipStepPayload(stream, start, size);
    if (err) return err;
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return kOSIErrOpen;
    return kOSINoErr;
}

} // namespace

// ---- Projections ----

int32_t MapperMap::AcceptsObject(Object* object) {
    if (!object || !object->FindKeyFrameAt(Now())) return 0;
    const OSIType t = object->GetType();
    return t == "MESH"_4cc || t == "BSPH"_4cc || t == "WAX "_4cc ? 1 : 0;
}

int32_t MapperMap::MouseDown(ToolContext* c) {
    if (!c->object) return 0;
    flagsAtDown = c->object->flags;
    return 0;
}

int32_t MapperMap::MouseDrag(ToolContext* c) {
    if (!c->object) return 0;
    ApplyProjection(c->object, c->viewMatrix);
    return kRedrawFull;
}

int32_t MapperMap::MouseUp(ToolContext* c) {
    Object* object = c->object;
    if (!object) return 0;
    flagsAtUp = object->flags;
    // Each beeps itself without a keyframe now. BioSphere and wax objects map themselves again
    // from the kind whenever they regenerate, so their flag word is all there is to record.
    if (object->GetType() == "MESH"_4cc)
        (void)StoreVertexAttributesInKeyFrame(object);
    else
        (void)RecordFlagsChange(object, flagsAtDown, flagsAtUp);
    RecordLong(int32_t(id));
    RecordLong(kPayloadSize);
    RecordValues(c->viewMatrix.m, 16);
    return kRedrawFull;
}

OSIErr MapperMap::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    OSIMatrix m;
    if (OSIErr err = ReadStepValues(stream, size, m.m, 16)) return err;
    OSIMatrix inverse;
    if (!ToolMatrixInverse(m, &inverse)) return kOSIErrOpen;
    c->viewMatrix = m;
    (void)MouseDown(c);
    (void)MouseDrag(c);
    (void)MouseUp(c);
    return kOSINoErr;
}

MapperMapPlanar::MapperMapPlanar() {
    InitOrThrow("mpPL"_4cc, 3020, kNames, 3);
}
void MapperMapPlanar::ApplyProjection(Object* object, const OSIMatrix& m) {
    MapPlanar(object, &m);
}

MapperMapCylindric::MapperMapCylindric() {
    InitOrThrow("mpCY"_4cc, 3021, kNames, 4);
}
void MapperMapCylindric::ApplyProjection(Object* object, const OSIMatrix& m) {
    MapCylindrical(object, &m);
}

MapperMapSpheric::MapperMapSpheric() {
    InitOrThrow("mpSP"_4cc, 3022, kNames, 5);
}
void MapperMapSpheric::ApplyProjection(Object* object, const OSIMatrix& m) {
    MapSpherical(object, &m);
}

// ---- Drag and scale ----

int32_t MapperMapAdjust::MouseDrag(ToolContext* c) {
    Object* mesh = c->object;
    if (!mesh) return 0;
    if (!fromStep) ValuesFromDrag(*c);
    ObjectKF* key = mesh->FindKeyFrameAt(Now());
    if (!key) return 0;
    // Always from the committed coordinates, so the events of a drag do not add up.
    const MeshKeyVertex* r = static_cast<MeshKF*>(key)->records;
    for (MeshVertex* v = mesh->vertices; v && r; v = v->next, r = r->next)
        Adjust(r->u, r->v, v->u, v->v);
    return kRedrawQuick;
}

int32_t MapperMapAdjust::MouseUp(ToolContext* c) {
    Object* mesh = c->object;
    if (!mesh) return 0;
    (void)StoreVertexAttributesInKeyFrame(mesh); // beeps itself without a keyframe now
    float values[2] = {0.0f, 0.0f};
    GetValues(values);
    RecordLong(int32_t(id));
    RecordLong(count_ * 4);
    for (int32_t i = 0; i < count_; ++i)
        RecordFloat(values[i]);
    return kRedrawFull;
}

OSIErr MapperMapAdjust::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    float values[2] = {0.0f, 0.0f};
    if (OSIErr err = ReadStepValues(stream, size, values, count_)) return err;
    SetValues(values);
    fromStep = true;
    (void)MouseDown(c);
    (void)MouseDrag(c);
    (void)MouseUp(c);
    fromStep = false;
    return kOSINoErr;
}

MapperMapDrag::MapperMapDrag() : MapperMapAdjust(2) {
    InitOrThrow("mpDR"_4cc, 3701, kNames, 1);
}

void MapperMapDrag::ValuesFromDrag(const ToolContext& c) {
    // A drag across the whole 400-unit view moves the coordinates by 2.
    offsetU = (c.startPlanePoint.x - c.currentPlanePoint.x) * 0.005f;
    offsetV = (c.startPlanePoint.y - c.currentPlanePoint.y) * 0.005f;
}

void MapperMapDrag::GetValues(float* values) const {
    values[0] = offsetU;
    values[1] = offsetV;
}

void MapperMapDrag::SetValues(const float* values) {
    offsetU = values[0];
    offsetV = values[1];
}

void MapperMapDrag::Adjust(float ku, float kv, float& u, float& v) const {
    u = ku + offsetU;
    v = kv + offsetV;
}

MapperMapScale::MapperMapScale() : MapperMapAdjust(1) {
    InitOrThrow("mpSC"_4cc, 3702, kNames, 2);
}

void MapperMapScale::ValuesFromDrag(const ToolContext& c) {
    // Only the horizontal movement counts.
    // In double, so that 97.5 units to the right come to the clamp exactly.
    scaleFactor = float(double(c.startPlanePoint.x - c.currentPlanePoint.x) * 0.01 + 1.0);
    if (scaleFactor > 5.0f) scaleFactor = 5.0f;
    if (scaleFactor < 0.025f) scaleFactor = 0.025f;
}

void MapperMapScale::GetValues(float* values) const {
    values[0] = scaleFactor;
}

void MapperMapScale::SetValues(const float* values) {
    scaleFactor = values[0];
}

void MapperMapScale::Adjust(float ku, float kv, float& u, float& v) const {
    u = (ku - 0.5f) * scaleFactor + 0.5f;
    v = (kv - 0.5f) * scaleFactor + 0.5f;
}

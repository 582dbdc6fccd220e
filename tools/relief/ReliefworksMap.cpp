// The height-map projection tools' displacement, commit, replay and step text.
#include "tools/relief/ReliefworksMap.h"

#include <algorithm>
#include <cmath>

#include "app/tools/TaskRecording.h"
#include "app/tools/TaskStepRewrite.h"
#include "geometry/mesh/MeshHelpers.h"
#include "geometry/mesh/MeshKF.h"
#include "geometry/mesh/TextureMapping.h"
#include "palettes/heightimage/ReliefworksImagePalette.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/fx/FXStep.h"
#include "tools/relief/ReliefworksMapOptions.h"

namespace {
constexpr int32_t kNames = 204;

// With no project open the time falls back to 0. The cast gives null both when no key stands at
// that time and when the key is of another kind, so callers need one test only.
MeshKF* KeyNow(Object* object) {
    const Project* project = Project::Instance();
    return dynamic_cast<MeshKF*>(object->FindKeyFrameAt(project ? project->GetTime() : 0.0f));
}
} // namespace

// Sixteen matrix values and four more make 20 words of four bytes, the 80 of kPayloadSize. The
// first failing read returns at once with the earlier fields already overwritten, so read into a
// local step and use it only on success.
OSIErr ReliefworksMapStep::ReadPayload(OSIFile& f) {
    if (OSIErr err = f.ReadLongs(matrix.m, 16)) return err;
    if (OSIErr err = f.ReadLong(&x)) return err;
    if (OSIErr err = f.ReadLong(&channelMask)) return err;
    if (OSIErr err = f.ReadLong(&brightness)) return err;
    return f.ReadLong(&contrast);
}

OSIErr ReliefworksMapStep::WritePayload(OSIFile& f) const {
    if (OSIErr err = f.WriteLongs(matrix.m, 16)) return err;
    if (OSIErr err = f.WriteFloat(x)) return err;
    if (OSIErr err = f.WriteLong(int32_t(channelMask))) return err;
    if (OSIErr err = f.WriteFloat(brightness)) return err;
    return f.WriteFloat(contrast);
}

// A NaN or infinite value would spread into every vertex it displaces, and Project needs the
// inverse to bring points back from view space.
bool ReliefworksMapStep::IsUsable() const {
    OSIMatrix inverse;
    return std::isfinite(x) && std::isfinite(brightness) && std::isfinite(contrast) &&
           FXFrameInverse(matrix, &inverse);
}

// The middle of the range is no change: x 0.5 gives 0, 0.75 gives 0.5, and 1.2 gives 1.4, held to
// 1.
float ReliefworksMap::Amount(float x) {
    return std::clamp(2.0f * x - 1.0f, -1.0f, 1.0f);
}

// Past the ends this differs from Amount: x 1.2 shows as 140 while the mesh moves by the amount 1.
float ReliefworksMap::Percent(float x) {
    return (x - 0.5f) * 2.0f * 100.0f;
}

int32_t ReliefworksMap::AcceptsObject(Object* object) {
    if (!object || !KeyNow(object)) return 0;
    const ReliefworksImagePalette* palette = ReliefworksImagePalette::Get();
    if (!palette || !palette->HasImage()) return 0;
    return object->GetType() == "MESH"_4cc ? 1 : 0;
}

int32_t ReliefworksMap::MouseDown(ToolContext* c) {
    // The box is measured once per drag, in view space. Measuring it again in MouseDrag would take
    // in a mesh already displaced, and the image's placement and the reach would shift from event
    // to event.
    if (c->object && c->object->vertices) viewBounds = MeshGetBounds(c->object, &c->viewMatrix);
    return 0;
}

int32_t ReliefworksMap::MouseDrag(ToolContext* c) {
    if (!c->object) return 0;
    // Dragging back to x 0.5 gives the amount 0, which puts the vertices back on their keyframe
    // positions.
    ApplyProjection(c->object, viewBounds, c->viewMatrix, Amount(c->currentUnit.x));
    return kToolRedrawOthers | kToolRedrawQuick;
}

int32_t ReliefworksMap::MouseUp(ToolContext* c) {
    if (!c->object) return 0;
    (void)StoreVertexPositionsInKeyFrame(c->object); // it beeps itself without a key
    ReliefworksMapStep step;
    step.matrix = c->viewMatrix;
    // The raw x is recorded, not the clamped amount, so DescribeStep shows the same percentage as
    // StatusText did.
    step.x = c->currentUnit.x;
    if (const ReliefworksImagePalette* palette = ReliefworksImagePalette::Get()) {
        step.channelMask = palette->channelMask;
        step.brightness = palette->brightness;
        step.contrast = palette->contrast;
    }
    // The order must match ReadPayload and WritePayload: id, size, matrix, x, channel mask,
    // brightness, contrast. A field added here needs both of them and kPayloadSize changed too.
    RecordLong(int32_t(id));
    RecordLong(ReliefworksMapStep::kPayloadSize);
    RecordValues(step.matrix.m, 16);
    RecordFloat(step.x);
    RecordLong(int32_t(step.channelMask));
    RecordFloat(step.brightness);
    RecordFloat(step.contrast);
    return kToolRedrawOthers | kToolRedrawFull;
}

void ReliefworksMap::StatusText(ToolContext* c, OSIString& text) {
    text.SetFloat(Percent(c->currentUnit.x), 3);
}

// Each vertex goes from its keyframe position into view space, is moved there along d by w, and
// comes back through the inverse. The early returns come before any vertex is touched.
void ReliefworksMap::Project(Object* object, const OSIBox3& b, const OSIMatrix& m, float a,
                             Projection kind) {
    const ReliefworksImagePalette* palette = ReliefworksImagePalette::Get();
    if (!object || !palette || !palette->HasImage()) return;
    MeshKF* key = KeyNow(object);
    OSIMatrix inverse;
    if (!key || !FXFrameInverse(m, &inverse)) return;
    const OSIVector3 c{(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f,
                       (b.min.z + b.max.z) * 0.5f};
    // Half the longest side of the box scales the planar push: a box of 200 x 100 x 40 gives 100,
    // so w = 0.25 moves a vertex 25 along view z.
    const float reach =
        std::max({(b.max.x - b.min.x) * 0.5f, (b.max.y - b.min.y) * 0.5f,
                  (b.max.z - b.min.z) * 0.5f});
    // A box without extent along an axis the projection spreads the image over maps no image.
    const bool flatY = !(b.max.y - b.min.y > 0.0f);
    // Planar needs extent in x and y, cylindrical in y alone, spherical in neither. A flat box
    // makes every height 0, which returns the vertices to the keyframe.
    const bool flat = kind == Projection::kPlanar      ? flatY || !(b.max.x - b.min.x > 0.0f)
                      : kind == Projection::kCylindrical ? flatY
                                                        : false;
    MeshKeyVertex* r = key->records;
    // Vertices and key records are paired by position in their lists, so both must keep the same
    // order. The walk ends with the shorter list.
    for (MeshVertex* v = object->vertices; v && r; v = v->next, r = r->next) {
        const OSIVector3 k{r->x, r->y, r->z};
        const OSIVector3 p = MatrixTransformPoint(m, k);
        OSIVector3 d{0.0f, 0.0f, reach};
        float u = 0.0f, t = 0.0f;
        switch (kind) {
        case Projection::kPlanar:
            ProjectPlanar(p, b.min, c, b.max, &u, &t);
            break;
        case Projection::kCylindrical:
            // The push runs away from the vertical axis through the box's centre, by 0.8 of the
            // distance to it. At w = 1 a vertex 10 away goes to 18, at w = -1 to 2, so it does not
            // cross the axis for w in -1..1.
            d = {0.8f * (p.x - c.x), 0.0f, 0.8f * (p.z - c.z)};
            ProjectCylindrical(p, b.min, c, b.max, &u, &t);
            break;
        case Projection::kSpherical:
            d = {0.8f * (p.x - c.x), 0.8f * (p.y - c.y), 0.8f * (p.z - c.z)};
            ProjectSpherical(p, b.min, c, b.max, &u, &t);
            break;
        }
        const float height = flat ? 0.0f : palette->HeightAt(u, t);
        // The top byte of the vertex colour is the weight: 51 gives 0.2, so with a = 0.5 and
        // height 0.5, w is 0.05.
        const float w = float(v->colour >> 24) / 255.0f * a * height;
        v->scratch = 1;
        // A vertex that does not move keeps its keyframe position bit for bit.
        if (w == 0.0f || (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)) {
            // The position is written even without a move, because an earlier drag event may have
            // left the vertex displaced.
            v->position = k;
            continue;
        }
        v->position =
            MatrixTransformPoint(inverse, {p.x + w * d.x, p.y + w * d.y, p.z + w * d.z});
    }
    RecomputeMeshNormals(object);
}

OSIErr ReliefworksMap::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    // Everything is read and checked before the palette or the mesh is touched.
    ReliefworksMapStep step;
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    ReliefworksImagePalette* palette = ReliefworksImagePalette::Get();
    if (palette) {
        palette->SaveSettings();
        palette->channelMask = step.channelMask;
        palette->brightness = step.brightness;
        palette->contrast = step.contrast;
        palette->RebuildHeightImage();
    }
    c->viewMatrix = step.matrix;
    c->currentUnit.x = step.x;
    (void)MouseDown(c);
    (void)MouseDrag(c);
    (void)MouseUp(c);
    // Restoring must wait until after MouseUp, which copies the palette's channel mask, brightness
    // and contrast into the step it records.
    if (palette) palette->RestoreSettings();
    return kOSINoErr;
}

OSIErr ReliefworksMap::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    // The window lives on its own; a step it cannot read was reported.
    (void)ReliefworksMapOptions::Create(taskFile, stepOffset);
    return kOSINoErr;
}

OSIErr ReliefworksMap::DescribeStep(OSIFile* stream, int32_t size, OSIString& text) {
    ReliefworksMapStep step;
    if (OSIErr err = ReadPlayedStep(stream, size, step, false)) return err;
    OSIString name, value;
    CopyName(name);
    value.SetFloat(Percent(step.x), 3);
    text = OSIString("^0   ^1");
    text.ReplaceParam(0, name);
    text.ReplaceParam(1, value);
    return kOSINoErr;
}

ReliefworksMapPlanar::ReliefworksMapPlanar() {
    // The last argument is the tool's place in name list 204. The step editor fills its projection
    // menu from the same places 1 to 3, so ids, names and projections must stay in step.
    InitOrThrow("rwPL"_4cc, 3020, kNames, 1);
}

ReliefworksMapCylindric::ReliefworksMapCylindric() {
    InitOrThrow("rwCY"_4cc, 3021, kNames, 2);
}

ReliefworksMapSpheric::ReliefworksMapSpheric() {
    InitOrThrow("rwSP"_4cc, 3022, kNames, 3);
}

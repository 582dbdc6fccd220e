// The morph tool's blends, commit, replay and step text.
#include "tools/morph/MorphMorph.h"

#include <algorithm>
#include <cmath>

#include "app/tools/TaskRecording.h"
#include "app/tools/TaskStepRewrite.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshHelpers.h"
#include "geometry/mesh/MeshKF.h"
#include "geometry/mesh/TextureMapping.h"
#include "geometry/morph/MorphTarget.h"
#include "palettes/morph/MorphTargetsPalette.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "scene/object/MeshRecords.h"
#include "tools/fx/FXStep.h"
#include "tools/morph/MorphMorphOptions.h"

namespace {
constexpr OSIType kId = "moMO"_4cc;

// The cast gives null for a key of another kind as well as for no key, so callers test one
// pointer. The object is dereferenced unchecked and must not be null.
MeshKF* KeyNow(Object* object) {
    const Project* project = Project::Instance();
    return dynamic_cast<MeshKF*>(object->FindKeyFrameAt(project ? project->GetTime() : 0.0f));
}

MorphTarget* Enabled(int32_t i) {
    const MorphTargetsPalette* palette = MorphTargetsPalette::Get();
    return palette ? palette->GetTarget(i) : nullptr;
}

uint32_t EnableBits() {
    const MorphTargetsPalette* palette = MorphTargetsPalette::Get();
    return palette ? palette->enableBits : 0u;
}

// The uniform scale of m's 3 x 3 part: the cube root of its determinant's size.
float UniformScale(const OSIMatrix& m) {
    // Indices 3, 7 and 11 are left out because they lie outside the 3 x 3 part. A scale of 2 on
    // each axis gives a determinant of 8 and a result of 2; the absolute value keeps the scale of
    // a mirroring matrix positive.
    const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8],
                 h = m[9], i = m[10];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return float(std::cbrt(std::fabs(det)));
}
} // namespace

// The order is the file format and must match WritePayload and MouseUp: 16 matrix floats, the
// enable bits, the mix, the amount, 64 + 4 + 4 + 4 = 76 bytes.
OSIErr MorphMorphStep::ReadPayload(OSIFile& f) {
    if (OSIErr err = f.ReadLongs(matrix.m, 16)) return err;
    if (OSIErr err = f.ReadLong(&enableBits)) return err;
    if (OSIErr err = f.ReadLong(&mix)) return err;
    return f.ReadLong(&amount);
}

OSIErr MorphMorphStep::WritePayload(OSIFile& f) const {
    if (OSIErr err = f.WriteLongs(matrix.m, 16)) return err;
    if (OSIErr err = f.WriteLong(int32_t(enableBits))) return err;
    if (OSIErr err = f.WriteFloat(mix)) return err;
    return f.WriteFloat(amount);
}

bool MorphMorphStep::IsUsable() const {
    OSIMatrix inverse;
    return std::isfinite(mix) && std::isfinite(amount) && FXFrameInverse(matrix, &inverse);
}

MorphMorph::MorphMorph() {
    InitOrThrow(kId, 3500, 205, 1);
}

int32_t MorphMorph::AcceptsObject(Object* object) {
    // The null test has to stay ahead of KeyNow, which dereferences the object.
    if (!object || !KeyNow(object) || object->GetType() != "MESH"_4cc) return 0;
    return Enabled(0) || Enabled(1) ? 1 : 0;
}

int32_t MorphMorph::MouseDown(ToolContext* c) {
    if (!c->object || (!Enabled(0) && !Enabled(1))) return 0;
    // The box is taken once, in view space, and held for the whole drag. BlendRadial takes its
    // centre from it, so the centre does not wander while the vertices move.
    const OSIBox3 box = MeshGetBounds(c->object, &c->viewMatrix);
    boundsMin = box.min;
    boundsMax = box.max;
    return 0;
}

int32_t MorphMorph::MouseDrag(ToolContext* c) {
    const float x = c->currentUnit.x, y = c->currentUnit.y;
    Object* object = c->object;
    if (!object) return 0;
    MorphTarget* a = Enabled(0);
    MorphTarget* b = Enabled(1);
    if (!a) std::swap(a, b); // a lone B is the single target
    if (!a) return 0;
    // The blends scale the positions they find in place, so the key's shape must be back before
    // the first of them runs.
    RestoreFromKeyFrame(object);
    const OSIMatrix& m = c->viewMatrix;
    // Two passes add up to one blend. With x = 0.25 and y = 0.8 the first leaves 0.2 key + 0.6 A,
    // and the second keeps that whole and adds 0.2 B. The order matters for radial blends: were B
    // first at x = 0 and y = 1, its weights of 0 and 0 would collapse the vertices onto the
    // centre, where BlendRadial finds no direction and skips them.
    if (b) {
        // The larger share goes first.
        if (x < 0.5f) {
            ApplyTarget(object, m, *a, 1.0f - y, (1.0f - x) * y);
            ApplyTarget(object, m, *b, 1.0f, x * y);
        } else {
            ApplyTarget(object, m, *b, 1.0f - y, x * y);
            ApplyTarget(object, m, *a, 1.0f, (1.0f - x) * y);
        }
    } else {
        // With a single target x plays no part; y = 0.3 keeps 0.7 of the key's shape.
        ApplyTarget(object, m, *a, 1.0f - y, y);
    }
    return kToolRedrawOthers | kToolRedrawQuick;
}

int32_t MorphMorph::MouseUp(ToolContext* c) {
    if (!c->object || (!Enabled(0) && !Enabled(1))) return 0;
    (void)StoreVertexPositionsInKeyFrame(c->object); // it beeps itself without a key
    RecordLong(int32_t(kId));
    RecordLong(MorphMorphStep::kPayloadSize);
    // From here the fields follow the order in which ReadPayload takes them back.
    RecordValues(c->viewMatrix.m, 16);
    RecordLong(int32_t(EnableBits()));
    RecordFloat(c->currentUnit.x);
    RecordFloat(c->currentUnit.y);
    return kToolRedrawOthers | kToolRedrawFull;
}

void MorphMorph::StatusText(ToolContext* c, OSIString& text) {
    const bool a = Enabled(0) != nullptr, b = Enabled(1) != nullptr;
    OSIString amount;
    amount.SetFloat(c->currentUnit.y * 100.0f, 3);
    // Two targets show the amount first and the mix second; a lone target shows the amount without
    // a percent sign. With neither enabled the caller's text stays as it was.
    if (a && b) {
        OSIString mix;
        mix.SetFloat(c->currentUnit.x * 100.0f, 3);
        text = OSIString("^0 % , ^1 %");
        text.ReplaceParam(0, amount);
        text.ReplaceParam(1, mix);
    } else if (a || b) {
        text = amount;
    }
}

void MorphMorph::RestoreFromKeyFrame(Object* object) {
    MeshKF* key = KeyNow(object);
    if (!key) return;
    MeshKeyVertex* r = key->records;
    // Records and vertices are paired by list order alone, and the walk ends with the shorter
    // list.
    for (MeshVertex* v = object->vertices; v && r; v = v->next, r = r->next) {
        v->position = {r->x, r->y, r->z};
        v->colour = r->colour;
        v->u = r->u;
        v->v = r->v;
    }
}

void MorphMorph::ApplyTarget(Object* object, const OSIMatrix& m, const MorphTarget& target,
                             float a, float b) {
    // A drag may leave the unit square: y = 1.2 gives weights of -0.2 and 1.2, which become 0 and
    // 1 here instead of overshooting the target.
    a = std::clamp(a, 0.0f, 1.0f);
    b = std::clamp(b, 0.0f, 1.0f);
    if (target.mesh && SameTopology(object, target.mesh))
        BlendLinear(object, target.mesh, a, b);
    else
        BlendRadial(object, m, target, a, b);
}

bool MorphMorph::SameTopology(Object* p, Object* q) {
    MeshVertex* v = p->vertices;
    MeshVertex* w = q->vertices;
    // Each vertex gets its list position in scratch, so that face corners of two separate meshes
    // can be compared by number. This overwrites scratch in both meshes, even when the answer is
    // false.
    for (uintptr_t n = 0; v && w; v = v->next, w = w->next, ++n)
        v->scratch = w->scratch = n;
    // A vertex left over on either side means the counts differ.
    if (v || w) return false;
    MeshFace* f = p->faces;
    MeshFace* g = q->faces;
    for (; f && g; f = f->next, g = g->next)
        for (int k = 0; k < 3; ++k) {
            const MeshVertex* fv = f->corner[k].vertex;
            const MeshVertex* gv = g->corner[k].vertex;
            // A corner without a vertex counts as a mismatch, so such a mesh is blended radially.
            if (!fv || !gv || fv->scratch != gv->scratch) return false;
        }
    return !f && !g;
}

void MorphMorph::BlendLinear(Object* mesh, Object* target, float a, float b) {
    MeshVertex* w = target->vertices;
    for (MeshVertex* v = mesh->vertices; v && w; v = v->next, w = w->next) {
        v->position = {a * v->position.x + b * w->position.x, a * v->position.y + b * w->position.y,
                       a * v->position.z + b * w->position.z};
        // Replaces the number left by SameTopology; in both blends 1 stands for a vertex that was
        // moved.
        v->scratch = 1;
    }
    MeshUpdateNormals(mesh);
}

void MorphMorph::BlendRadial(Object* mesh, const OSIMatrix& m, const MorphTarget& target,
                             float a, float b) {
    OSIMatrix inverse;
    if (!FXFrameInverse(m, &inverse)) return; // nothing can be mapped back
    const OSIVector3 c{(boundsMin.x + boundsMax.x) * 0.5f, (boundsMin.y + boundsMax.y) * 0.5f,
                       (boundsMin.z + boundsMax.z) * 0.5f};
    // The target's radii in view units: the view's zoom and a uniform object scale included.
    const float scale = UniformScale(m);
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        const OSIVector3 q = MatrixTransformPoint(m, v->position);
        const OSIVector3 d{q.x - c.x, q.y - c.y, q.z - c.z};
        const float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A vertex on the centre has no direction and would divide by zero below, so it stays put
        // and is marked as unmoved. The negated test also catches a NaN distance.
        if (!(r > 0.0f)) {
            v->scratch = 0;
            continue;
        }
        float u = 0.0f, t = 0.0f;
        ProjectSpherical(q, boundsMin, c, boundsMax, &u, &t);
        const float radius = target.RadiusAt(u, t) * scale;
        // The factor turns the old distance into the blended one along the same direction. With r
        // = 50, radius = 80, a = 0.25 and b = 0.75 it is 72.5 / 50 = 1.45, which puts the vertex
        // at 72.5.
        const float s = (a * r + b * radius) / r;
        v->position = MatrixTransformPoint(inverse, {c.x + d.x * s, c.y + d.y * s, c.z + d.z * s});
        v->scratch = 1;
    }
    MeshUpdateNormals(mesh);
}

OSIErr MorphMorph::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    // Everything is read and checked before the palette or the mesh is touched.
    MorphMorphStep step;
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    // MouseUp records the palette's bits, not the step's, so they must be set before the handlers
    // run.
    if (MorphTargetsPalette* palette = MorphTargetsPalette::Get())
        palette->enableBits = step.enableBits;
    c->viewMatrix = step.matrix;
    c->currentUnit.x = step.mix;
    c->currentUnit.y = step.amount;
    (void)MouseDown(c);
    (void)MouseDrag(c);
    (void)MouseUp(c);
    return kOSINoErr;
}

OSIErr MorphMorph::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    // The window lives on its own; a step it cannot read was reported.
    (void)MorphMorphOptions::Create(taskFile, stepOffset);
    return kOSINoErr;
}

const char* MorphMorph::TargetsText(uint32_t bits) {
    // Any value other than 0, 1 and 2 reads as both targets, not just 3.
    return bits == 0 ? "None" : bits == 1 ? "1st" : bits == 2 ? "2nd" : "1st & 2nd";
}

OSIErr MorphMorph::DescribeStep(OSIFile* stream, int32_t size, OSIString& text) {
    MorphMorphStep step;
    if (OSIErr err = ReadPlayedStep(stream, size, step, false)) return err;
    describedBits = step.enableBits;
    OSIString name, mix;
    CopyName(name);
    mix.SetFloat(step.mix * 100.0f, 3);
    text = OSIString("^0   ^1   ^2");
    text.ReplaceParam(0, name);
    text.ReplaceParam(1, OSIString(TargetsText(describedBits)));
    // Only the mix is shown, 0.25 as 25; the amount does not appear in the step's text.
    text.ReplaceParam(2, mix);
    return kOSINoErr;
}

/*
 * Lowers a limit into the mesh as the amount grows and pulls the vertices lying beyond it back
 * onto it: a depth in flat mode, a distance from the centre in the two round modes. MouseDown
 * measures the box, and for the round modes also the centre and the largest distance, which
 * MouseDrag then uses. The mode must therefore not change between press and drag. MouseUp records
 * mode and amount, and ReplayStep sets both again before running the same stroke.
 */
#include "tools/fx/FXFlatten.h"

#include <algorithm>
#include <cmath>

#include "platform/app/OSIMain.h"
#include "platform/types/OSICreate.h"
#include "tools/fx/FXParam.h"

namespace {
// The angle of (x, y) about the axis from a cosine held to -1..1: 0..6.28318.
float AngleAbout(float cosine, float y) {
    // Rounding can push the cosine slightly past 1, where acos gives NaN, hence the clamp. As acos
    // covers only half a turn, the sign of y picks the other half: cosine 0 gives 1.5708 for y = 1
    // and 6.28318 - 1.5708 = 4.7124 for y = -1.
    const float theta = float(std::acos(double(std::clamp(cosine, -1.0f, 1.0f))));
    return y < 0.0f ? float(6.28318 - double(theta)) : theta;
}
} // namespace

FXFlatten::FXFlatten() {
    InitOrThrow("fxFL"_4cc, 0, 203, 12);
}

int32_t FXFlatten::OpenOptions() {
    if (!OSICreate<FXFlattenOptions>(this, nullptr, 0)) OSIBeep();
    return 0;
}

const char* FXFlatten::ModeName(int32_t m) {
    return m == kFlat ? "Flat" : m == kCylindric ? "Cylindric" : "Spheric";
}

int32_t FXFlatten::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    if ((mode == kCylindric || mode == kSpheric) && c->object) {
        centre = fxleaf::Middle(boundsMin, boundsMax);
        // Starting just above zero keeps the radius positive even when all the vertices sit at the
        // centre.
        radius = 0.00001f;
        for (MeshVertex* v = c->object->vertices; v; v = v->next) {
            const OSIVector3 p = MatrixTransformPoint(c->viewRotation, v->backupPosition);
            const float x = p.x - centre.x, y = p.y - centre.y, z = p.z - centre.z;
            // The cylinder measures the distance from the z axis and the sphere the distance from
            // the centre point.
            const float sq = mode == kCylindric ? x * x + y * y : x * x + y * y + z * z;
            const float r = float(std::sqrt(double(sq)));
            if (r > radius) radius = r;
        }
    }
    return 0;
}

int32_t FXFlatten::MouseDrag(ToolContext* c) {
    const float a = c->currentUnit.x;
    if (!std::isfinite(a)) return 0;
    // The mode can come from a recorded step and hold another number. Such a mode moves no vertex
    // and only has the normals made again.
    if (mode != kFlat && mode != kCylindric && mode != kSpheric) {
        if (c->object) return fxleaf::Renormal(c->object);
        return 0;
    }
    return fxleaf::ApplyInFrame(c, [&](OSIVector3 p, float w) {
        if (mode == kFlat) {
            // For a box from z = 0 to 10, a = 1 and w = 1 give 10 - 5 = 5, so a vertex at 8 drops
            // to 5 and one at 3 stays. A weight of 0 leaves the limit at the top of the box.
            const float t = boundsMax.z - (boundsMax.z - boundsMin.z) * 0.5f * a * w;
            if (t < p.z) p.z = t;
            return p;
        }
        OSIVector3 d{p.x - centre.x, p.y - centre.y, p.z - centre.z};
        const float rho = float(std::sqrt(double(d.x * d.x + d.y * d.y)));
        const float r =
            mode == kCylindric ? rho : float(std::sqrt(double(d.x * d.x + d.y * d.y + d.z * d.z)));
        // A vertex on the axis or at the centre has no direction, and r is a divisor below.
        if (r == 0.0f) return p;
        const float target = radius - radius * 0.5f * a * w;
        // Written as a negation so that a NaN on either side also leaves the vertex alone.
        if (!(target < r)) return p;
        if (mode == kCylindric) {
            // Only the distance from the axis changes: the angle is kept and z is not touched.
            const float theta = AngleAbout(d.x / r, d.y);
            d.x = float(target * std::cos(double(theta)));
            d.y = float(target * std::sin(double(theta)));
        } else {
            // phi is the angle above the xy plane, signed by z. For the offset (3, 0, 4), r = 5
            // and the cosine is 0.6, so a target of 2.5 gives z = 2.5 * 0.8 = 2 and a ring radius
            // of 1.5.
            float phi = float(std::acos(double(std::clamp(rho / r, -1.0f, 1.0f))));
            if (d.z < 0.0f) phi = -phi;
            d.z = float(target * std::sin(double(phi)));
            // On the z axis x and y are already 0 and no angle about it exists, so setting z is
            // enough.
            if (rho != 0.0f) {
                const float theta = AngleAbout(d.x / rho, d.y);
                const double ring = target * std::cos(double(phi));
                d.x = float(ring * std::cos(double(theta)));
                d.y = float(ring * std::sin(double(theta)));
            }
        }
        return OSIVector3{d.x + centre.x, d.y + centre.y, d.z + centre.z};
    });
}

int32_t FXFlatten::MouseUp(ToolContext* c) {
    return FXCommitSettings(*this, c, {uint32_t(mode), FXWord(c->currentUnit.x)});
}

void FXFlatten::StatusText(ToolContext* c, OSIString& text) {
    text.SetFloat(c->currentUnit.x * 100.0f, 3);
}

OSIErr FXFlatten::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    FXFlattenStep step;
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    // The tool's own mode is put back after the stroke, so a replay does not change the user's
    // option. The context keeps the step's frame and amount.
    const int32_t kept = mode;
    c->viewRotation = step.matrix;
    mode = step.Int(0);
    c->currentUnit.x = step.Float(1);
    FXRunStroke(*this, c);
    mode = kept;
    return kOSINoErr;
}

OSIErr FXFlatten::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    (void)OSICreate<FXFlattenOptions>(nullptr, taskFile, stepOffset);
    return kOSINoErr;
}

OSIErr FXFlatten::DescribeStep(OSIFile* stream, int32_t, OSIString& text) {
    // Skips the 64-byte frame, which leaves the mode and the amount of the 72-byte payload.
    if (OSIErr err = stream->Seek(1, 64)) return err;
    int32_t m = 0;
    float amount = 0.0f;
    if (OSIErr err = stream->ReadLong(&m)) return err;
    if (OSIErr err = stream->ReadLong(&amount)) return err;
    OSIString name, percent;
    CopyName(name);
    percent.SetFloat(amount * 100.0f, 3);
    text = OSIString("^0   ^1   ^2");
    text.ReplaceParam(0, name);
    text.ReplaceParam(1, OSIString(ModeName(m)));
    text.ReplaceParam(2, percent);
    return kOSINoErr;
}

FXFlattenOptions::FXFlattenOptions(FXFlatten* owner, const OSIFile* stream, int32_t offset)
    : FXSettingsWindow(kTemplate, {{kModeItem, FXField::kMenu, 3}, {kAmountItem, FXField::kPlain}},
                       owner ? nullptr : stream, offset),
      tool(owner) {
    if (tool) {
        // As a tool option only the mode counts, because the amount comes from the pointer in each
        // stroke. The amount still gets a value, but ApplyToTool does not copy it.
        HideAmount();
        SetInt(0, tool->mode);
        SetFloat(1, 0.0f);
    } else {
        if (!stream) throw 0;
        FXFlattenStep step;
        ReadWords(step);
    }
    ShowWords();
}

void FXFlattenOptions::ApplyToTool() {
    ReadControls();
    tool->mode = Int(0);
}

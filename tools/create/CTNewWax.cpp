/*
 * Runs the press, drag and release of the wax tools and turns a density function into a Wax in the
 * scene. The handlers leave pressPoint and radius behind; BuildWax then gets an empty Wax from
 * CreateWax, fills it through SampleVoxel and passes it to EnterWax, which sizes, places and keys
 * it. A primitive differs by overriding Density and GetObjectName, or BuildWax as a whole.
 */
#include "tools/create/CTNewWax.h"

#include <cmath>

#include "app/desk/ErrorReport.h"
#include "geometry/volume/Wax.h"
#include "geometry/volume/WaxResample.h"
#include "platform/app/OSIMain.h"
#include "platform/draw/OSIContext.h"
#include "platform/types/OSICreate.h"
#include "scene/document/UndoStep.h"
#include "ui/controls/OSIControl.h"

std::vector<CTOptionField> CTNewWax::OptionFields() {
    constexpr int16_t kInt = OSIControl::kFormatInt;
    return {{2, kInt, &gridX},
            {3, kInt, &gridY},
            {4, kInt, &gridZ},
            {100, kInt, &buildOnClick},
            {300, OSIControl::kFormatFloat, &clickSize}};
}

int32_t CTNewWax::OpenOptions() {
    (void)OSICreate<CTNewWaxOptions>(this); // it deletes itself once closed
    return 0;
}

int32_t CTNewWax::MouseDown(ToolContext* context) {
    pressPoint = context->planePoint;
    dragOffset = {0.0f, 0.0f, 0.0f};
    radius = 0.0f;
    // With dragging at 0, MouseDrag and MouseUp return at once, so the release after a build on
    // click cannot make a second Wax.
    if (buildOnClick) {
        dragging = 0;
        BuildWax();
        return kCTRedrawAll;
    }
    dragging = 1;
    return 0;
}

int32_t CTNewWax::MouseDrag(ToolContext* context) {
    if (!dragging) return 0;
    const OSIVector3& p = context->planePoint;
    dragOffset = {p.x - pressPoint.x, p.y - pressPoint.y, p.z - pressPoint.z};
    // The larger of the x and z distances counts, whatever the direction, and y is ignored: an
    // offset of (30, 5, -40) gives a radius of 40.
    if (dragOffset.x < 0.0f) dragOffset.x = -dragOffset.x;
    if (dragOffset.z < 0.0f) dragOffset.z = -dragOffset.z;
    radius = dragOffset.x > dragOffset.z ? dragOffset.x : dragOffset.z;
    return kCTRedrawQuickAll;
}

int32_t CTNewWax::MouseUp(ToolContext*) {
    if (!dragging) return 0;
    dragging = 0;
    BuildWax();
    return kCTRedrawAll;
}

void CTNewWax::DrawFeedback(OSIContext* context, ToolContext*) {
    DrawBox(context, radius);
}

float CTNewWax::SampleVoxel(const OSIVector3& corner, const OSIVector3& step) {
    float sum = 0.0f;
    for (int a = 0; a < kSamples; ++a)
        for (int b = 0; b < kSamples; ++b)
            for (int c = 0; c < kSamples; ++c) {
                const OSIVector3 p{corner.x + float(c) * step.x, corner.y + float(a) * step.y,
                                   corner.z + float(b) * step.z};
                sum += Density(p);
            }
    // The factor is 1/216, one over kSamples cubed, and must change with kSamples. With 108 of the
    // 216 samples at 1.5 the mean is 0.75.
    return sum * 0.0046296296f;
}

Wax* CTNewWax::CreateWax() {
    const int32_t n[3] = {gridX, gridY, gridZ};
    if (!WaxResolutionAllowed(n)) {
        OSIBeep();
        return nullptr;
    }
    Wax* wax = Wax::Create(gridX, gridY, gridZ);
    if (!wax) ReportError(kOSIErrMemory);
    return wax;
}

void CTNewWax::BuildWax() {
    Wax* wax = CreateWax();
    if (!wax) return;
    // Only interior points are sampled, in six steps each: 24 points leave 22, so sx is 132 and a
    // step 2/132. The minimum of 3 that CreateWax enforces keeps these counts above 0 and the
    // divisions valid.
    const int32_t sx = (gridX - 2) * kSamples, sy = (gridY - 2) * kSamples,
                  sz = (gridZ - 2) * kSamples;
    const OSIVector3 step{float(2.0 / sx), float(2.0 / sy), float(2.0 / sz)};
    float* values = wax->grid->Values();
    for (int32_t j = 0; j < sy; j += kSamples)
        for (int32_t k = 0; k < sz; k += kSamples)
            for (int32_t i = 0; i < sx; i += kSamples) {
                const OSIVector3 corner{float(i) * step.x - 1.0f, float(j) * step.y - 1.0f,
                                        float(k) * step.z - 1.0f};
                // The + 1 skips the border: on a 24-point axis i = 0 fills index 1 and i = 126
                // index 22. Over a starting value of -1, a point wholly inside ends at 0.5 and one
                // with no sample inside stays at -1.
                values[wax->grid->Index(i / kSamples + 1, j / kSamples + 1, k / kSamples + 1)] +=
                    SampleVoxel(corner, step);
            }
    EnterWax(wax, GetObjectName());
}

void CTNewWax::EnterWax(Wax* wax, const OSIString& name) {
    // The click size is a full edge, the radius half of one: 100 gives 50, and so a size of 100
    // again. This replaces the 0 that the press left in radius.
    if (buildOnClick) radius = clickSize * 0.5f;
    wax->size = {radius * 2.0f, radius * 2.0f, radius * 2.0f};
    wax->name = name;
    OSIMatrix m;
    m.SetIdentity();
    m.Translate(pressPoint.x, pressPoint.y, pressPoint.z);
    wax->Transform(m, 0);
    wax->Update();
    CTKeyNewObject(wax);
}

// Takes over the object: a failed key deletes it, so callers make this their last use of the
// pointer. A key failure is reported as out of memory, whatever code came back.
void CTKeyNewObject(Object* object) {
    if (object->SetKeyFrameAt(CT::CurrentTime(), 0x7FFFFFFF) != kOSINoErr) {
        ReportError(kOSIErrMemory);
        delete object;
        return;
    }
    // Not kept (the journal says why): the new object goes again.
    UndoStep step;
    if (!step.RecordMade(object)) (void)step.End();
}

void CTNewWax::DrawBox(OSIContext* context, float s) {
    const OSIVector3& c = pressPoint;
    const float x0 = c.x - s, x1 = c.x + s, y0 = c.y - s, y1 = c.y + s, z0 = c.z - s, z1 = c.z + s;
    CTDrawLines(context, 3, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}});
    CTDrawLines(context, 3, {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}});
    CTDrawLines(context, 1,
                {{x0, y0, z0},
                 {x0, y1, z0},
                 {x1, y0, z0},
                 {x1, y1, z0},
                 {x1, y0, z1},
                 {x1, y1, z1},
                 {x0, y0, z1},
                 {x0, y1, z1}});
}

void CTDrawAngleStrip(OSIContext* context,
                      const std::function<OSIVector3(float cosine, float sine)>& at) {
    context->Begin(2);
    context->Color(0.0f, 0.0f, 0.0f, 1.0f);
    // Runs to 36 inclusive, in steps of 10 degrees: i = 9 is a quarter turn, and i = 36 returns to
    // the start, without which the last step would stay open.
    for (int i = 0; i <= 36; ++i) {
        const float a = float(double(i) * 2.0 * 3.14159 * (1.0 / 36.0));
        const OSIVector3 p = at(float(std::cos(double(a))), float(std::sin(double(a))));
        context->Vertex(p.x, p.y, p.z);
    }
    context->End();
}

void CTDrawThreeCircles(OSIContext* context, const OSIVector3& c, float r) {
    CTDrawAngleStrip(context, [&](float co, float si) {
        return OSIVector3{c.x + r * co, c.y, c.z + r * si};
    });
    CTDrawAngleStrip(context, [&](float co, float si) {
        return OSIVector3{c.x + r * co, c.y + r * si, c.z};
    });
    CTDrawAngleStrip(context, [&](float co, float si) {
        return OSIVector3{c.x, c.y + r * co, c.z + r * si};
    });
}

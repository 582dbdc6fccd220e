/*
 * Builds a BioSphere from a press, drag and release or, with fixedSize, from the press alone.
 * `dragging` ties the handlers together: a press without fixedSize sets it, and drag, release and
 * feedback do nothing while it is 0. Both ways end in BuildBioSphere, which checks the size,
 * creates the object and hands it to CTKeyNewObject.
 */
#include "tools/create/CTNewBioSphere.h"

#include "app/desk/ErrorReport.h"
#include "geometry/blob/BioSphere.h"
#include "platform/app/OSIMain.h"
#include "platform/types/OSICreate.h"
#include "tools/create/CTNewWax.h"
#include "ui/controls/OSIControl.h"

CTNewBioSphere::CTNewBioSphere() {
    InitOrThrow("ctBS"_4cc, 4200, 212, 28);
}

// The fields point straight at the tool's members, so the tool must outlive a window built from
// them.
std::vector<CTOptionField> CTNewBioSphere::OptionFields() {
    constexpr int16_t kInt = OSIControl::kFormatInt;
    return {{2, kInt, &gridX},
            {3, kInt, &gridY},
            {4, kInt, &gridZ},
            {101, kInt, &fixedSize},
            {300, OSIControl::kFormatFloat, &radius}};
}

int32_t CTNewBioSphere::OpenOptions() {
    (void)OSICreate<CTNewBioSphereOptions>(this); // it deletes itself once closed
    return 0;
}

int32_t CTNewBioSphere::MouseDown(ToolContext* context) {
    centre = current = context->planePoint;
    if (fixedSize) {
        BuildBioSphere();
        return kCTRedrawAll;
    }
    dragging = 1;
    return kCTRedrawQuickAll;
}

int32_t CTNewBioSphere::MouseDrag(ToolContext* context) {
    if (!dragging) return 0;
    current = context->planePoint;
    return kCTRedrawQuickAll;
}

int32_t CTNewBioSphere::MouseUp(ToolContext*) {
    if (!dragging) return 0;
    dragging = 0;
    BuildBioSphere();
    return kCTRedrawAll;
}

void CTNewBioSphere::DrawFeedback(OSIContext* context, ToolContext*) {
    if (dragging) CTDrawThreeCircles(context, centre, CTDistance(centre, current));
}

void CTNewBioSphere::BuildBioSphere() {
    const float r = fixedSize ? radius : CTDistance(centre, current);
    const int32_t n[3] = {gridX, gridY, gridZ};
    // A radius of 0 would leave a singular matrix no later edit can scale back.
    if (!(r >= kMinRadius) || !BioSphere::GridSizeUsable(n)) {
        OSIBeep();
        return;
    }
    BioSphere* blob = BioSphere::Create();
    if (!blob) {
        ReportError(kOSIErrMemory);
        return;
    }
    blob->gridSize[0] = gridX;
    blob->gridSize[1] = gridY;
    blob->gridSize[2] = gridZ;
    // The default radius of 50 gives 50 * 1.4 * 0.02 = 1.4.
    const float s = float(double(r) * 1.4 * 0.02);
    OSIMatrix m;
    m.SetIdentity();
    m.Scale(s, s, s);
    blob->Transform(m, 0);
    // Scaling comes before moving; in the other order the centre's offset would be scaled too.
    m.SetIdentity();
    m.Translate(centre.x, centre.y, centre.z);
    blob->Transform(m, 0);
    blob->name = "BioSphere";
    blob->Update();
    CTKeyNewObject(blob);
}

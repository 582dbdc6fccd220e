/*
 * Turns mouse events into two radii and a signed height, and gives the mesh creation tools shared
 * ways to check counts, bind options and enter a mesh into the scene. The mouse handlers call
 * UpdatePoints before they move clickCount, which decides which points still follow the pointer
 * and when BuildMesh runs. A finished mesh goes to CTEnterNewMesh, which takes ownership of it.
 * The options windows write into a tool's fields through untyped pointers, so the next build picks
 * the new values up.
 */
#include "tools/create/CTNewMesh.h"

#include <cmath>
#include <new>

#include "app/desk/ErrorReport.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshHelpers.h"
#include "geometry/mesh/TextureMapping.h"
#include "platform/app/OSIMain.h"
#include "platform/draw/OSIContext.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "scene/camera/Camera.h"
#include "tools/create/CTNewObjects.h"
#include "ui/controls/OSIControl.h"

// ---- The three-click protocol ----

void CTNewMesh3Points::UpdatePoints(const ToolContext* context) {
    const OSIVector3& q = context->planePoint;
    // The count works as a latch: at 0 the three points move together, at 1 p0 is held, at 2 only
    // p2 still moves. The height and radii below read these points, so they must be set first.
    if (clickCount <= 0) p0 = q;
    if (clickCount <= 1) p1 = q;
    if (clickCount <= 2) p2 = q;

    // The upright plane through p1 facing the eye; a ray parallel to it (a view looking
    // straight down, or the eye above p1) leaves the height as it was.
    bool measured = false;
    if (auto* camera = dynamic_cast<Camera*>(context->camera)) {
        OSIVector3 eye;
        camera->GetWorldEye(eye);
        OSIVector3 n{-(p1.x - eye.x), 0.0f, -(p1.z - eye.z)};
        Vector3Normalize(n);
        float t = 0.0f;
        if (context->pickRay.HitPlane(p1, n, t)) {
            OSIVector3 x;
            context->pickRay.PointAt(x, t);
            h = x.y - p1.y;
            measured = true;
        }
    }
    if (!measured && clickCount <= 0) h = 0.0f;

    // With p0 (0,0,0), p1 (3,0,4) and p2 (0,0,2), r1 is 5 and r2 is |2 - 5| = 3: a third point
    // inside the first circle still gives a positive r2.
    const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y, dz = double(p1.z) - p0.z;
    r1 = float(std::sqrt(dx * dx + dy * dy + dz * dz));
    const double ex = double(p2.x) - p0.x, ey = double(p2.y) - p0.y, ez = double(p2.z) - p0.z;
    r2 = float(std::sqrt(ex * ex + ey * ey + ez * ez)) - r1;
    if (r2 < 0.0f) r2 = -r2;
}

int32_t CTNewMesh3Points::MouseDown(ToolContext* context) {
    UpdatePoints(context);
    // Returns before the count is raised, so with no clicks pending the release that follows finds
    // 0 and is ignored.
    if (buildOnPress) {
        BuildMesh();
        return kCTRedrawAll;
    }
    // The first release left the count at 2, so the second press makes it 3 and builds. Going back
    // to 0 turns this press's own release into a no-op in MouseUp.
    if (++clickCount >= 3) {
        BuildMesh();
        clickCount = 0;
        return kCTRedrawAll;
    }
    return kCTRedrawQuickAll;
}

int32_t CTNewMesh3Points::MouseDrag(ToolContext* context) {
    UpdatePoints(context);
    return clickCount != 0 ? kCTRedrawQuickAll : 0;
}

// Between the first release and the second press no button is held, so p2 and the height follow
// the pointer through this call.
int32_t CTNewMesh3Points::Idle(ToolContext* context) {
    return MouseDrag(context);
}

int32_t CTNewMesh3Points::MouseUp(ToolContext* context) {
    UpdatePoints(context);
    if (clickCount == 0) return 0;
    ++clickCount;
    return kCTRedrawQuickAll;
}

int32_t CTNewMesh3Points::Deactivate() {
    if (clickCount == 0) return 0;
    clickCount = 0;
    OSIBeep();
    return kCTRedrawAll;
}

CTNewMeshDrawer::CTNewMeshDrawer() {
    InitOrThrow("ctnm"_4cc, 0, 212, 48);
}

// ---- Options windows ----

CTNewMeshOptions::CTNewMeshOptions(uint16_t templateId, std::vector<CTOptionField> fields)
    : OSIWindow(templateId, kCloseBox), fields_(std::move(fields)) {
    BeginDraw();
    // Loops over the member because the parameter was moved from in the initialiser list. An id
    // with no control in the template is passed over.
    for (const CTOptionField& f : fields_)
        if (OSIControl* c = GetControl(f.controlId))
            c->SetValue(OSIControl::kTagValue, f.format, f.field);
    EndDraw();
    if (!IsVisible()) Show(true);
}

void CTNewMeshOptions::ControlChanged(OSIEvent& event) {
    if (closing_) return;
    if (event.message == kConfirm) {
        for (const CTOptionField& f : fields_)
            if (OSIControl* c = GetControl(f.controlId))
                c->GetValue(OSIControl::kTagValue, f.format, f.field);
    } else if (event.message != kCancel) {
        return;
    }
    // The close is posted rather than done here, so further control events may arrive first; the
    // flag keeps them from writing the fields again.
    closing_ = true;
    OSIPostCloseWindow(this);
}

// ---- Counts, scene entry, previews ----

bool CTCountsAllowed(std::initializer_list<CTCountRange> counts) {
    // Both bounds are inclusive: with a maximum of 1024, 1024 passes and 1025 is refused. The
    // first refusal ends the loop.
    for (const CTCountRange& c : counts)
        if (c.value < c.minimum || c.value > c.maximum) {
            OSIBeep();
            return false;
        }
    return true;
}

float CTDistance(const OSIVector3& a, const OSIVector3& b) {
    // Squaring in float would overflow for long distances: a difference of 1e20 squares to 1e40,
    // beyond float but well within double.
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void CTReportNoMesh() {
    ReportError(kOSIErrMemory);
}

OSIErr CTEnterNewMesh(Mesh* mesh, const char* name, const OSIVector3* at) {
    // Updating the adjacency may run out of memory by throwing; the mesh then goes again.
    try {
        mesh->name = name;
        if (at) {
            OSIMatrix m;
            m.SetIdentity();
            m.Translate(at->x, at->y, at->z);
            mesh->Transform(m, 0);
        } else {
            MeshCenterOnBounds(mesh);
        }
        MapPlanar(mesh, nullptr);
        mesh->Update();
    } catch (const std::bad_alloc&) {
        delete mesh;
        ReportError(kOSIErrMemory);
        return kOSIErrMemory;
    }
    // The run to record is a single object, so it is both first and last.
    return CTRecordNewObjects(mesh, mesh);
}

void CTDrawCircle(OSIContext* context, const OSIVector3& c, float y, float r) {
    context->Begin(2);
    context->Color(0.0f, 0.0f, 0.0f, 1.0f);
    // The strip does not close itself, so step 36 repeats the start at angle 6.28318; step 9 lands
    // at 1.570795, a quarter of the way round.
    for (int i = 0; i <= 36; ++i) {
        const float a = float(double(i) * 2.0 * 3.14159 / 36.0);
        context->Vertex(c.x + r * std::cos(a), y, c.z + r * std::sin(a));
    }
    context->End();
}

void CTDrawLines(OSIContext* context, int32_t mode, std::initializer_list<OSIVector3> points) {
    context->Begin(mode);
    context->Color(0.0f, 0.0f, 0.0f, 1.0f);
    for (const OSIVector3& p : points)
        context->Vertex(p.x, p.y, p.z);
    context->End();
}

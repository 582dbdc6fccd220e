/*
 * Holds the sphere, cylinder, torus, box, cone and plane tools, which turn a gesture or preset
 * sizes into a mesh. Sphere and plane track a single drag of their own, while the others build
 * from the points, radii and height gathered by the three-click base. Previews read the same
 * fields as the builders, so the drawn outline and the mesh agree. A build takes a stock shape,
 * revolves a profile or has a grid written, and passes the result to Enter, which reports a null
 * mesh. Builders that work about the origin give Enter a position; those that write scene
 * coordinates pass null.
 */
#include "tools/create/CTNewMeshTools.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/mesh/LatheProfile.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshHelpers.h"
#include "platform/draw/OSIContext.h"
#include "platform/types/OSICreate.h"
#include "scene/object/MeshRecords.h"
#include "ui/controls/OSIControl.h"
#include "tools/create/NewMeshShapes.h"

namespace {

constexpr int16_t kInt = OSIControl::kFormatInt;
constexpr int16_t kFloat = OSIControl::kFormatFloat;
// Half of the 3.14159 used for the previews, so quarter points and circle steps agree.
constexpr float kQuarterTurn = 1.570795f;
constexpr float kPreviewStep = 0.1745328f; // a 36th of 2 x 3.14159

// The mesh revolved from the profile in `segments` steps; the profile is freed either way.
Mesh* Revolve(LatheProfile* profile, int32_t segments) {
    // Null passes straight through, so a profile that could not be made is reported once, by
    // Enter.
    if (!profile) return nullptr;
    std::unique_ptr<LatheProfile> owned(profile);
    return owned->BuildMesh(segments);
}

// Stock shape n with the half extents the preview drew (radius, half height). The stock data
// is stored at half extent kStockHalfExtent, not the 128 its scaling assumes: the size is
// raised to match, so the shape fills its preview.
Mesh* StockShape(int32_t n, const OSIVector3& halfExtent) {
    // The size is the half extent over this product: a half extent equal to kStockHalfExtent *
    // kStockModelScale gives a size of 1.
    const float k = 1.0f / (kStockHalfExtent * kStockModelScale);
    return Mesh::CreateFromDataResource(n, {halfExtent.x * k, halfExtent.y * k, halfExtent.z * k});
}

// Indices to references, then the object colour on every vertex.
void FinishWrittenMesh(Mesh* mesh) {
    (void)mesh->ResolveFaceVertices(); // the writers give every corner a listed index
    SetVertexColorsToObjectColor(mesh);
}

// Builds or reports: the mesh enters the scene under the name, at `at` (null: centred on its
// box).
void Enter(Mesh* mesh, const char* name, const OSIVector3* at) {
    // Builders answer null without reporting, so it happens here. CTEnterNewMesh reports its own
    // failures, which is why its code is dropped below.
    if (!mesh) {
        CTReportNoMesh();
        return;
    }
    (void)CTEnterNewMesh(mesh, name, at);
}

} // namespace

// ---- Sphere ----

CTNewMeshSphere::CTNewMeshSphere() {
    InitOrThrow("ctMS"_4cc, 4180, 212, 21);
}

// Each row ties a control id to a field of this tool. The pointer is untyped, so the format has to
// match the field's type: kInt for integers, kFloat for floats.
std::vector<CTOptionField> CTNewMeshSphere::OptionFields() {
    return {{100, kInt, &generated},
            {200, kInt, &segments},
            {201, kInt, &subdivisions},
            {101, kInt, &buildOnPress},
            {300, kFloat, &defaultRadius}};
}

int32_t CTNewMeshSphere::MouseDown(ToolContext* context) {
    // Both points start at the press, so the preview begins at radius 0. With buildOnPress set,
    // `dragging` is not raised, and the drag and release that follow are ignored.
    centre = current = context->planePoint;
    if (buildOnPress) {
        BuildSphere();
        return kCTRedrawAll;
    }
    dragging = 1;
    return kCTRedrawQuickAll;
}

int32_t CTNewMeshSphere::MouseDrag(ToolContext* context) {
    if (!dragging) return 0;
    current = context->planePoint;
    return kCTRedrawQuickAll;
}

// The event's own point is not read; the radius comes from the last point MouseDrag stored.
int32_t CTNewMeshSphere::MouseUp(ToolContext*) {
    if (!dragging) return 0;
    dragging = 0;
    BuildSphere();
    return kCTRedrawAll;
}

void CTNewMeshSphere::DrawFeedback(OSIContext* context, ToolContext*) {
    if (!dragging) return;
    const float r = CTDistance(current, centre);
    const OSIVector3& c = centre;
    // Draws three great circles about the centre: level in x-z, then upright in x-y and in y-z.
    // Each has 37 points, as the strip needs its start repeated to close.
    for (int plane = 0; plane < 3; ++plane) {
        context->Begin(2);
        context->Color(0.0f, 0.0f, 0.0f, 1.0f);
        for (int i = 0; i <= 36; ++i) {
            const float a = float(double(i) * 2.0 * 3.14159 / 36.0);
            const float u = r * std::cos(a), v = r * std::sin(a);
            if (plane == 0) context->Vertex(c.x + u, c.y, c.z + v);
            if (plane == 1) context->Vertex(c.x + u, c.y + v, c.z);
            if (plane == 2) context->Vertex(c.x, c.y + u, c.z + v);
        }
        context->End();
    }
}

void CTNewMeshSphere::BuildSphere() {
    const float r = buildOnPress ? defaultRadius : CTDistance(current, centre);
    Mesh* mesh = nullptr;
    if (!generated) {
        mesh = StockShape(kStockSphere, {r, r, r});
    } else {
        // The counts matter only to the generated sphere, so the stock one is built whatever they
        // hold. A refused count leaves the scene unchanged.
        if (!CTCountsAllowed({{segments, 1, kCTCountMax}, {subdivisions, 1, kCTCountMax}})) return;
        mesh = Revolve(SphereProfile(r, subdivisions), segments);
    }
    // The stock shape and the profile are both made about the origin, so the centre is supplied as
    // the position.
    Enter(mesh, "MeshSphere", &centre);
}

// ---- Cylinder ----

CTNewMeshCylinder::CTNewMeshCylinder() {
    InitOrThrow("ctMC"_4cc, 4181, 212, 22);
}

std::vector<CTOptionField> CTNewMeshCylinder::OptionFields() {
    return {{100, kInt, &generated},       {2, kInt, &segments},         {3, kInt, &heightSegments},
            {4, kInt, &capRings},          {5, kInt, &rimDoubling},      {101, kInt, &buildOnPress},
            {300, kFloat, &defaultRadius}, {301, kFloat, &defaultHeight}};
}

void CTNewMeshCylinder::DrawFeedback(OSIContext* context, ToolContext*) {
    if (clickCount == 0) return;
    // The height is signed, so the second circle may lie below the first.
    const float y0 = p0.y, y1 = p0.y + h;
    CTDrawCircle(context, p0, y0, r1);
    CTDrawCircle(context, p0, y1, r1);
    const float x = p0.x, z = p0.z;
    // Points are taken in pairs, giving four uprights at the quarter points of the circles.
    CTDrawLines(context, 1,
                {{x + r1, y0, z},
                 {x + r1, y1, z},
                 {x - r1, y0, z},
                 {x - r1, y1, z},
                 {x, y0, z + r1},
                 {x, y1, z + r1},
                 {x, y0, z - r1},
                 {x, y1, z - r1}});
}

void CTNewMeshCylinder::BuildMesh() {
    // Presets replace the measured values for this build; the next UpdatePoints computes r1 and h
    // afresh.
    if (buildOnPress) {
        r1 = defaultRadius;
        h = defaultHeight;
    }
    // The stock shape needs a positive extent, while the position needs the sign. With p0.y = 2
    // and h = -6, half is -3 and H is 3; the centre lies at y = -1 and the cylinder spans -4 to 2.
    const float half = h * 0.5f, H = std::fabs(half);
    Mesh* mesh = nullptr;
    if (!generated) {
        mesh = StockShape(kStockCylinder, {r1, H, r1});
    } else {
        // The cap may have 0 rings, but the turn and the side each need at least one step.
        if (!CTCountsAllowed({{segments, 1, kCTCountMax},
                              {heightSegments, 1, kCTCountMax},
                              {capRings, 0, kCTCountMax}}))
            return;
        mesh = Revolve(CylinderProfile(r1, half, capRings, heightSegments, rimDoubling != 0),
                       segments);
    }
    const OSIVector3 at{p0.x, p0.y + half, p0.z};
    Enter(mesh, "MeshCylinder", &at);
}

// ---- Torus ----

CTNewMeshTorus::CTNewMeshTorus() {
    InitOrThrow("ctMT"_4cc, 4184, 212, 25);
}

// There is no row for a stock shape here, as the torus is always generated.
std::vector<CTOptionField> CTNewMeshTorus::OptionFields() {
    return {{2, kInt, &tubeSegments},
            {3, kInt, &ringSegments},
            {101, kInt, &buildOnPress},
            {300, kFloat, &defaultRingRadius},
            {301, kFloat, &defaultTubeRadius}};
}

void CTNewMeshTorus::DrawFeedback(OSIContext* context, ToolContext*) {
    if (clickCount == 0) return;
    // Four circles about the vertical axis, then four cross-sections of the tube.
    for (int across = 0; across < 2; ++across)
        for (int j = 0; j < 4; ++j) {
            context->Begin(2);
            context->Color(0.0f, 0.0f, 0.0f, 1.0f);
            // In the first pass this fixes the angle round the tube. With r1 = 5 and r2 = 2 the
            // four circles have radii 7, 5, 3 and 5 at heights 0, 2, 0 and -2 from p0. In the
            // second pass it fixes the angle round the axis and the tube's section is traced.
            const float fixed = float(j) * kQuarterTurn;
            for (int i = 0; i <= 36; ++i) {
                const float moving = float(i) * kPreviewStep;
                const float a = across ? fixed : moving, b = across ? moving : fixed;
                const float ring = r1 + r2 * std::cos(b);
                context->Vertex(ring * std::cos(a) + p0.x, r2 * std::sin(b) + p0.y,
                                ring * std::sin(a) + p0.z);
            }
            context->End();
        }
}

// The third click sets the tube radius through r2, and the height h plays no part.
void CTNewMeshTorus::BuildMesh() {
    if (buildOnPress) {
        r1 = defaultRingRadius;
        r2 = defaultTubeRadius;
    }
    if (!CTCountsAllowed({{ringSegments, 1, kCTCountMax}, {tubeSegments, 1, kCTCountMax}})) return;
    Mesh* mesh = TorusMesh(p0, r1, r2, ringSegments, tubeSegments);
    // Resolves the face indices only; the colouring step of FinishWrittenMesh is not run for the
    // torus.
    if (mesh) (void)mesh->ResolveFaceVertices();
    Enter(mesh, "MeshTorus", nullptr);
}

// ---- Box ----

CTNewMeshCube::CTNewMeshCube() {
    InitOrThrow("ctMB"_4cc, 4182, 212, 23);
}

std::vector<CTOptionField> CTNewMeshCube::OptionFields() {
    return {{100, kInt, &generate},     {2, kInt, &subdivisions},    {3, kInt, &splitEdges},
            {101, kInt, &buildOnPress}, {300, kFloat, &presetWidth}, {301, kFloat, &presetHeight},
            {302, kFloat, &presetDepth}};
}

void CTNewMeshCube::DrawFeedback(OSIContext* context, ToolContext*) {
    if (clickCount == 0) return;
    const float y0 = p0.y, y1 = p0.y + h;
    // The first press and its release give opposite corners of the base, not a centre and a radius
    // as in the round tools.
    const OSIVector3 a = p0, b = p1;
    // Mode 3 closes the loop itself, so four corners are enough.
    CTDrawLines(context, 3, {{a.x, y0, a.z}, {b.x, y0, a.z}, {b.x, y0, b.z}, {a.x, y0, b.z}});
    CTDrawLines(context, 3, {{a.x, y1, a.z}, {b.x, y1, a.z}, {b.x, y1, b.z}, {a.x, y1, b.z}});
    CTDrawLines(context, 1,
                {{a.x, y0, a.z},
                 {a.x, y1, a.z},
                 {b.x, y0, a.z},
                 {b.x, y1, a.z},
                 {b.x, y0, b.z},
                 {b.x, y1, b.z},
                 {a.x, y0, b.z},
                 {a.x, y1, b.z}});
}

void CTNewMeshCube::BuildMesh() {
    OSIVector3 lo, hi;
    if (buildOnPress) {
        // The preset box is centred on the press in x and z but stands on it in y: a height of 4
        // at p0.y = 1 reaches from 1 to 5.
        lo = {p0.x - presetWidth * 0.5f, p0.y, p0.z - presetDepth * 0.5f};
        hi = {p0.x + presetWidth * 0.5f, p0.y + presetHeight, p0.z + presetDepth * 0.5f};
    } else {
        // Corners may be dragged in either direction, so they are sorted, and the signed height
        // extends whichever end keeps lo below hi. With p0.y = 1 and h = -4, lo.y becomes -3 and
        // hi.y stays 1.
        lo = {std::min(p0.x, p1.x), p0.y, std::min(p0.z, p1.z)};
        hi = {std::max(p0.x, p1.x), p0.y, std::max(p0.z, p1.z)};
        if (h >= 0.0f)
            hi.y += h;
        else
            lo.y += h;
    }
    if (!generate) {
        // Half extents times the box's own factor, without StockShape: a width of 10 gives 5 * 1.8
        // = 9.
        const OSIVector3 s{(hi.x - lo.x) * 0.5f * 1.8f, (hi.y - lo.y) * 0.5f * 1.8f,
                           (hi.z - lo.z) * 0.5f * 1.8f};
        const OSIVector3 at{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
        Enter(Mesh::CreateFromDataResource(kStockBox, s), "MeshCube", &at);
        return;
    }
    // The box has a lower limit than the other tools, 835 instead of 1024.
    if (!CTCountsAllowed({{subdivisions, 1, kCTBoxSubdivisionsMax}})) return;
    Mesh* mesh = SubdividedBox(lo, hi, subdivisions, splitEdges != 0);
    if (mesh) FinishWrittenMesh(mesh);
    // lo and hi are scene coordinates, so no position is given and the mesh is centred on its box.
    Enter(mesh, "MeshCube", nullptr);
}

// ---- Cone ----

CTNewMeshCone::CTNewMeshCone() {
    InitOrThrow("ctMN"_4cc, 4183, 212, 24);
}

std::vector<CTOptionField> CTNewMeshCone::OptionFields() {
    return {{2, kInt, &segments},         {3, kInt, &sideSteps},       {4, kInt, &baseSteps},
            {5, kInt, &sharpEdges},       {100, kInt, &lathe},         {101, kInt, &buildOnPress},
            {300, kFloat, &presetRadius}, {301, kFloat, &presetHeight}};
}

void CTNewMeshCone::DrawFeedback(OSIContext* context, ToolContext*) {
    if (clickCount == 0) return;
    const OSIVector3 apex{p0.x, p0.y + h, p0.z};
    CTDrawCircle(context, p0, p0.y, r1);
    // The lines are separate pairs, so the apex is repeated after each base point.
    CTDrawLines(context, 1,
                {{p0.x + r1, p0.y, p0.z},
                 apex,
                 {p0.x - r1, p0.y, p0.z},
                 apex,
                 {p0.x, p0.y, p0.z + r1},
                 apex,
                 {p0.x, p0.y, p0.z - r1},
                 apex});
}

void CTNewMeshCone::BuildMesh() {
    if (buildOnPress) {
        r1 = presetRadius;
        h = presetHeight;
    }
    // Unlike the cylinder's, the half height keeps its sign for the stock shape too: a cone
    // differs from top to bottom, so the sign has to say which way the apex points.
    const float r = r1, half = h * 0.5f;
    Mesh* mesh = nullptr;
    if (!lathe) {
        mesh = StockShape(kStockCone, {r, half, r});
    } else {
        // Steps across the base may be 0; the side and the turn need at least one.
        if (!CTCountsAllowed({{segments, 1, kCTCountMax},
                              {sideSteps, 1, kCTCountMax},
                              {baseSteps, 0, kCTCountMax}}))
            return;
        mesh = Revolve(ConeProfile(r, half, sideSteps, baseSteps, sharpEdges != 0), segments);
        // The mirrored profile of a downward cone would face inward.
        if (mesh && half < 0.0f) FaceListFlip(mesh->faces);
    }
    // The cone is placed by the middle of its height: with p0.y = 1 and h = 4 the position is y =
    // 3, the base lies at 1 and the apex at 5.
    const OSIVector3 at{p0.x, p0.y + half, p0.z};
    Enter(mesh, "MeshCone", &at);
}

// ---- Plane ----

CTNewMeshPlane::CTNewMeshPlane() {
    InitOrThrow("ctMP"_4cc, 4185, 212, 26);
}

std::vector<CTOptionField> CTNewMeshPlane::OptionFields() {
    return {{2, kInt, &subdivisions},
            {101, kInt, &buildOnPress},
            {300, kFloat, &sizeX},
            {302, kFloat, &sizeZ}};
}

int32_t CTNewMeshPlane::MouseDown(ToolContext* context) {
    start = current = context->planePoint;
    // The plane lies level until a drag says otherwise; a build on press relies on this, as it
    // never reaches MouseDrag.
    flatAxis = 1;
    if (buildOnPress) {
        BuildPlane();
        return kCTRedrawAll;
    }
    dragging = 1;
    return kCTRedrawQuickAll;
}

int32_t CTNewMeshPlane::MouseDrag(ToolContext* context) {
    if (!dragging) return 0;
    current = context->planePoint;
    // The axis with the smallest extent is the flat one, worked out anew at each drag. Extents of
    // (3, 0, 4) give axis 1 and (0, 3, 4) give axis 0. When x and y tie for smallest, y wins; a
    // tie that includes z goes to z.
    const float a = std::fabs(current.x - start.x), b = std::fabs(current.y - start.y),
                c = std::fabs(current.z - start.z);
    if (a < b && a < c)
        flatAxis = 0;
    else if (a >= b && b < c)
        flatAxis = 1;
    else
        flatAxis = 2;
    return kCTRedrawQuickAll;
}

int32_t CTNewMeshPlane::MouseUp(ToolContext*) {
    if (!dragging) return 0;
    dragging = 0;
    BuildPlane();
    return kCTRedrawAll;
}

void CTNewMeshPlane::DrawFeedback(OSIContext* context, ToolContext*) {
    if (!dragging) return;
    // The rectangle is drawn at the start point's coordinate on the flat axis and spans start to
    // current on the other two.
    const OSIVector3 &S = start, &C = current;
    if (flatAxis == 0)
        CTDrawLines(context, 3,
                    {{S.x, S.y, S.z}, {S.x, C.y, S.z}, {S.x, C.y, C.z}, {S.x, S.y, C.z}});
    else if (flatAxis == 1)
        CTDrawLines(context, 3,
                    {{S.x, S.y, S.z}, {C.x, S.y, S.z}, {C.x, S.y, C.z}, {S.x, S.y, C.z}});
    else
        CTDrawLines(context, 3,
                    {{S.x, S.y, S.z}, {C.x, S.y, S.z}, {C.x, C.y, S.z}, {S.x, C.y, S.z}});
}

void CTNewMeshPlane::BuildPlane() {
    OSIVector3 lo, hi;
    if (buildOnPress) {
        // The press is the middle of the preset plane: start.x = 10 with sizeX = 4 reaches from 8
        // to 12, and y is the same at both ends.
        lo = {start.x - 0.5f * sizeX, start.y, start.z - 0.5f * sizeZ};
        hi = {start.x + 0.5f * sizeX, start.y, start.z + 0.5f * sizeZ};
    } else {
        // Sorting makes the drag direction irrelevant to the builder, which gets flatAxis to know
        // which extent to leave out of the grid.
        lo = {std::min(start.x, current.x), std::min(start.y, current.y),
              std::min(start.z, current.z)};
        hi = {std::max(start.x, current.x), std::max(start.y, current.y),
              std::max(start.z, current.z)};
    }
    if (!CTCountsAllowed({{subdivisions, 1, kCTCountMax}})) return;
    Mesh* mesh = PlaneMesh(lo, hi, flatAxis, subdivisions);
    if (mesh) FinishWrittenMesh(mesh);
    // The corners were scene coordinates, so the mesh is centred on its box on entry.
    Enter(mesh, "MeshPlane", nullptr);
}

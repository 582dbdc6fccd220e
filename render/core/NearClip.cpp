// Projection of the frame's vertices and the clip of its faces against the near plane (one
// Sutherland-Hodgman step per edge against a single plane).
#include "render/core/NearClip.h"

namespace {

// Projects vertices and cuts faces at the near plane, leaving each face with a short list of
// tagged corner links. A link with tag 0 to 2 leads to the screen point of that face corner, and
// tag 3 leads to a clip point that carries its own u and v over w. The setup functions turn the
// links into corners for rasterising, using the barycentric u, v of the table here: corner 1 is
// (1, 0) and corner 2 is (0, 1). Links hold addresses, so the vertex records and clip points must
// not move while they are in use.
constexpr float kBary[3][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};

// The test is strict: a vertex exactly on the plane counts as behind.
bool InFront(const MeshVertex* v, float nearDistance) {
    return v->position.z < -nearDistance;
}

// The clip point at parameter t from p towards q (view space), with barycentric position from
// corner ip towards corner iq.
OSIErr AppendClipPoint(const MeshVertex* p, int ip, const MeshVertex* q, int iq, float t, float zp,
                       CornerLink links[4], int* count, const OSIMatrix& projection,
                       RenderFrame& frame) {
    // z is set to the plane's own value instead of being interpolated, so rounding cannot push the
    // point off the plane.
    const float point[4] = {p->position.x + (q->position.x - p->position.x) * t,
                            p->position.y + (q->position.y - p->position.y) * t, zp, 1.0f};
    // From corner 1 to corner 2 at t = 0.25 this gives u = 0.75 and v = 0.25.
    const float u = kBary[ip][0] + (kBary[iq][0] - kBary[ip][0]) * t;
    const float v = kBary[ip][1] + (kBary[iq][1] - kBary[ip][1]) * t;
    float h[4];
    TransformHomogeneous(projection, point, h);
    ClipPoint* c = frame.NewClipPoint();
    if (!c) return kOSIErrMemory;
    const float invW = 1.0f / h[3];
    c->point = {h[0] * invW, h[1] * invW, h[2] * invW, invW};
    // u/w, v/w and 1/w vary linearly across the screen while u and v do not, so the quotients are
    // stored for perspective-correct interpolation.
    c->uOverW = u * invW;
    c->vOverW = v * invW;
    if (*count < 4) links[(*count)++] = MakeCornerLink(&c->point, 3);
    return kOSINoErr;
}

} // namespace

void TransformHomogeneous(const OSIMatrix& m, const float p[4], float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = m[4 * i] * p[0] + m[4 * i + 1] * p[1] + m[4 * i + 2] * p[2] + m[4 * i + 3] * p[3];
}

void ProjectRenderVertex(const MeshVertex* v, RenderVertex* rv, const OSIMatrix& projection,
                         float nearDistance) {
    // A vertex behind the plane keeps whatever screenPoint it had; no face links to it, so the
    // value is not read through the links.
    if (!InFront(v, nearDistance)) return;
    const float p[4] = {v->position.x, v->position.y, v->position.z, 1.0f};
    float h[4];
    TransformHomogeneous(projection, p, h);
    rv->screenPoint = {h[0] / h[3], h[1] / h[3], h[2] / h[3], 1.0f / h[3]};
}

OSIErr TransformSceneForRender(const OSIMatrix& projection, float nearDistance,
                               RenderFrame& frame) {
    for (const RenderObject& o : frame.objects)
        for (MeshVertex* v = o.object->vertices; v; v = v->next)
            ProjectRenderVertex(v, RenderFrame::Of(v), projection, nearDistance);
    for (RenderFace& f : frame.faces)
        if (OSIErr err = ClipFaceToNearPlane(f, projection, nearDistance, frame)) return err;
    return kOSINoErr;
}

OSIErr ClipFaceToNearPlane(RenderFace& face, const OSIMatrix& projection, float nearDistance,
                           RenderFrame& frame) {
    CornerLink* links = face.cornerLinks;
    // Zero links mark a face with nothing in front, so results of an earlier clip must be cleared
    // even when the function returns early.
    links[0] = links[1] = links[2] = links[3] = 0;
    const MeshFace* f = face.face;
    const MeshVertex* c[3] = {f->corner[0].vertex, f->corner[1].vertex, f->corner[2].vertex};
    if (!c[0] || !c[1] || !c[2]) return kOSINoErr; // a face without corners shows nothing
    int count = 0;
    // With corners 0 and 1 in front and 2 behind, the edges add 0, then 1 and a clip point, then
    // another clip point: four links. One corner in front gives three.
    for (int k = 0; k < 3; ++k) {
        const int n = (k + 1) % 3;
        if (OSIErr err =
                ClipFaceEdge(c[k], k, c[n], n, links, &count, projection, nearDistance, frame))
            return err;
    }
    return kOSINoErr;
}

OSIErr ClipFaceEdge(const MeshVertex* a, int ia, const MeshVertex* b, int ib, CornerLink links[4],
                    int* count, const OSIMatrix& projection, float nearDistance,
                    RenderFrame& frame) {
    const float zp = -nearDistance;
    const float az = a->position.z, bz = b->position.z;
    if (InFront(a, nearDistance)) {
        if (*count < 4) links[(*count)++] = MakeCornerLink(&RenderFrame::Of(a)->screenPoint, ia);
        if (!InFront(b, nearDistance)) {
            // With near 1, a at z = -3 and b at z = 1, t is -2 / -4 = 0.5, which lands on z = -1.
            // The divisor cannot be zero, since the ends lie on different sides.
            const float t = (nearDistance + az) / (az - bz);
            return AppendClipPoint(a, ia, b, ib, t, zp, links, count, projection, frame);
        }
    } else if (InFront(b, nearDistance)) {
        // Measured from the front end again, so two faces that run along a shared edge in opposite
        // directions compute the same clip position.
        const float t = (nearDistance + bz) / (bz - az);
        return AppendClipPoint(b, ib, a, ia, t, zp, links, count, projection, frame);
    }
    return kOSINoErr;
}

void SetupClippedCorner(CornerLink link, CornerSetup* setup) {
    const ScreenPoint* p = LinkPoint(link);
    setup->x = p->x;
    setup->y = p->y;
    setup->z = p->z;
    setup->invW = p->invW;
    switch (LinkTag(link)) {
    case 0:
        setup->uOverW = setup->vOverW = 0.0f;
        break;
    case 1:
        setup->uOverW = p->invW;
        setup->vOverW = 0.0f;
        break;
    case 2:
        setup->uOverW = 0.0f;
        setup->vOverW = p->invW;
        break;
    default: {
        // The cast requires point to be the first member of ClipPoint, because the link stores
        // that member's address.
        const auto* c = reinterpret_cast<const ClipPoint*>(p);
        setup->uOverW = c->uOverW;
        setup->vOverW = c->vOverW;
    }
    }
}

int32_t SetupClippedFaceCorners(const RenderFace& face, CornerSetup setups[4]) {
    const CornerLink* links = face.cornerLinks;
    if (!links[0]) return 0;
    for (int k = 0; k < 3; ++k)
        SetupClippedCorner(links[k], &setups[k]);
    // A fourth corner adds the triangle (0, 2, 3); without it setups[3] is left unwritten.
    if (!links[3]) return 1;
    SetupClippedCorner(links[3], &setups[3]);
    return 2;
}

bool GetClippedEdgeEnds(const RenderFace& face, int a, const ScreenPoint** p,
                        const ScreenPoint** q) {
    const CornerLink* links = face.cornerLinks;
    if (!links[0]) return false;
    const ScreenPoint* first = nullptr;
    const ScreenPoint* second = nullptr;
    // Links are packed in clip order, so a corner's place is not its number: with corner 1 behind,
    // corner 2 sits in links[3]. Tag 3 never matches, so a cut edge returns false and leaves p and
    // q untouched.
    for (int k = 0; k < 4; ++k) {
        if (!links[k]) continue;
        if (LinkTag(links[k]) == a) first = LinkPoint(links[k]);
        if (LinkTag(links[k]) == (a + 1) % 3) second = LinkPoint(links[k]);
    }
    if (!first || !second) return false;
    *p = first;
    *q = second;
    return true;
}

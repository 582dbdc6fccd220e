// Cut-face triangulation: forcing the segments in. A segment that is no edge yet opens a cavity
// of the faces it crosses; the vertices on its right and on its left are gathered into two
// polygons, which are triangulated and flipped apart when the walk reaches the far end.
#include <utility>

#include "geometry/triangulate/CutFaceTriangulation.h"
#include "geometry/triangulate/DelaunayFlip.h"
#include "geometry/triangulate/PlanePredicates.h"
#include "geometry/triangulate/PolygonTriangulator.h"

namespace {
constexpr double kOnSegment = 1e-10; // squared
constexpr double kEntryParameter = 1e-4;

// The corners after and before a in f's order; false when a is no corner of f.
bool Around(const MeshFace* f, const MeshVertex* a, MeshVertex** next, MeshVertex** prev) {
    for (int k = 0; k < 3; ++k) {
        if (f->corner[k].vertex != a) continue;
        *next = f->corner[(k + 1) % 3].vertex;
        *prev = f->corner[(k + 2) % 3].vertex;
        return true;
    }
    return false;
}

bool Meets(const MeshVertex* a, const MeshVertex* b, const MeshVertex* u, const MeshVertex* w,
           double* t) {
    double s = 0.0;
    return IntersectSegments2D(WorkingXY(a), WorkingXY(b), WorkingXY(u), WorkingXY(w), &s, t);
}

// Whether a-b leaves a through the face's far edge next-prev; t is the crossing along it. A
// crossing at the very start of the segment counts only when the face beyond that edge carries
// the segment on.
bool SegmentEntersFace(MeshFace* list, MeshVertex* a, MeshVertex* b, MeshFace* face,
                       MeshVertex* next, MeshVertex* prev, double* t) {
    double s = 0.0;
    if (!IntersectSegments2D(WorkingXY(a), WorkingXY(b), WorkingXY(next), WorkingXY(prev), &s, t))
        return false;
    if (s > kEntryParameter) return true;
    MeshVertex* d = nullptr;
    if (!FindFaceWithEdge(list, face, next, prev, &d)) return false;
    double unused = 0.0;
    return d == b || IsNearSegment2D(a, b, d, kOnSegment) || Meets(a, b, next, d, &unused) ||
           Meets(a, b, d, prev, &unused);
}

uint8_t Mix(uint32_t c0, uint32_t c1, int shift, double t) {
    const double a = double((c0 >> shift) & 0xFF), b = double((c1 >> shift) & 0xFF);
    return uint8_t(a + (b - a) * t + 0.5);
}
} // namespace

OSIErr CutFaceTriangulation::InsertSegment(MeshFace** list, MeshVertex* a, MeshVertex* b,
                                           int32_t depth) {
    if (depth > kMaxSegmentSteps) return kErrSegmentTooLong;
    if (a == b) return kOSINoErr;
    MeshVertex *next = nullptr, *prev = nullptr;
    for (MeshFace* f = *list; f; f = f->next) {
        if (Around(f, a, &next, &prev) && (next == b || prev == b)) {
            MarkCutEdge(*list, a, b);
            return kOSINoErr;
        }
    }
    for (MeshFace* f = *list; f; f = f->next) {
        if (!Around(f, a, &next, &prev)) continue;
        MeshVertex* on = IsNearSegment2D(a, b, next, kOnSegment)   ? next
                         : IsNearSegment2D(a, b, prev, kOnSegment) ? prev
                                                                   : nullptr;
        if (!on) continue;
        MarkCutEdge(*list, a, on);
        return InsertSegment(list, on, b, depth + 1);
    }
    for (MeshFace* f = *list; f; f = f->next) {
        double t = 0.0;
        if (!Around(f, a, &next, &prev) || !SegmentEntersFace(*list, a, b, f, next, prev, &t))
            continue;
        const bool cut = IsCutEdge(f, next, prev);
        if (OSIErr err = StartCavity(a)) return err;
        AddCrossedEdge(next, prev, a, b);
        f->flags |= kFaceDeleted;
        if (cut) return SplitSegmentCrossing(list, next, prev, a, b, t, depth + 1);
        return ContinueCavity(list, next, prev, a, b, depth + 1);
    }
    return kErrSegmentWalkLost;
}

OSIErr CutFaceTriangulation::StartCavity(MeshVertex* a) {
    rightCavity_ = PolygonTriangulator::Create();
    leftCavity_ = PolygonTriangulator::Create();
    if (!rightCavity_ || !leftCavity_) return DropCavity(kOSIErrMemory);
    rightCavity_->AddVertex(a);
    leftCavity_->AddVertex(a);
    return kOSINoErr;
}

void CutFaceTriangulation::AddCrossedEdge(MeshVertex* u, MeshVertex* w, MeshVertex* a,
                                          MeshVertex* b) {
    const Point2D ab = Sub2D(WorkingXY(b), WorkingXY(a));
    const bool uLeft = Cross2D(ab, Sub2D(WorkingXY(u), WorkingXY(a))) >= 0.0;
    rightCavity_->AddVertex(uLeft ? w : u);
    leftCavity_->AddVertex(uLeft ? u : w);
}

// The walk has just crossed u-w: the face beyond it ends the segment, passes it through one of
// its vertices, or is crossed again through one of its two other edges.
OSIErr CutFaceTriangulation::ContinueCavity(MeshFace** list, MeshVertex* u, MeshVertex* w,
                                            MeshVertex* a, MeshVertex* b, int32_t depth) {
    if (depth > kMaxSegmentSteps) return DropCavity(kErrSegmentTooLong);
    MeshVertex* d = nullptr;
    MeshFace* face = FindFaceWithEdge(*list, nullptr, u, w, &d);
    if (!face) return DropCavity(kErrSegmentWalkLost);
    if (d == b) {
        face->flags |= kFaceDeleted;
        if (OSIErr err = CloseCavity(list, b)) return err;
        MarkCutEdge(*list, a, b);
        return kOSINoErr;
    }
    if (IsNearSegment2D(a, b, d, kOnSegment)) {
        face->flags |= kFaceDeleted;
        if (OSIErr err = CloseCavity(list, d)) return err;
        MarkCutEdge(*list, a, d);
        return InsertSegment(list, d, b, depth + 1);
    }
    double t = 0.0;
    if (Meets(a, b, u, d, &t)) return CrossEdge(list, face, u, d, t, a, b, depth);
    if (Meets(a, b, d, w, &t)) return CrossEdge(list, face, d, w, t, a, b, depth);
    return DropCavity(kErrSegmentWalkLost);
}

OSIErr CutFaceTriangulation::CrossEdge(MeshFace** list, MeshFace* face, MeshVertex* u,
                                       MeshVertex* w, double t, MeshVertex* a, MeshVertex* b,
                                       int32_t depth) {
    const bool cut = IsCutEdge(face, u, w);
    AddCrossedEdge(u, w, a, b);
    face->flags |= kFaceDeleted;
    if (cut) return SplitSegmentCrossing(list, u, w, a, b, t, depth + 1);
    return ContinueCavity(list, u, w, a, b, depth + 1);
}

// a-b crosses the earlier segment u-w at t along it: a new vertex p there splits the face
// beyond u-w in two, the cavity closes at p, and the segment goes on from p.
OSIErr CutFaceTriangulation::SplitSegmentCrossing(MeshFace** list, MeshVertex* u, MeshVertex* w,
                                                  MeshVertex* a, MeshVertex* b, double t,
                                                  int32_t depth) {
    MeshVertex* p = NewMeshVertex();
    if (!p) return DropCavity(kOSIErrMemory);
    *p = MeshVertex{};
    for (int i = 0; i < 3; ++i)
        p->work[i] = (1.0 - t) * u->work[i] + t * w->work[i];
    p->u = u->u + (w->u - u->u) * float(t);
    p->v = u->v + (w->v - u->v) * float(t);
    p->w = u->w + (w->w - u->w) * float(t);
    p->colour = uint32_t(Mix(u->colour, w->colour, 24, t)) << 24 |
                uint32_t(Mix(u->colour, w->colour, 16, t)) << 16 |
                uint32_t(Mix(u->colour, w->colour, 8, t)) << 8 | Mix(u->colour, w->colour, 0, t);
    p->next = newVertices_;
    newVertices_ = p;

    MeshVertex* d = nullptr;
    MeshFace* face = FindFaceWithEdge(*list, nullptr, u, w, &d);
    if (!face) return DropCavity(kErrSegmentWalkLost);
    face->flags |= kFaceDeleted;
    const auto addCounterClockwise = [&](MeshVertex* x, MeshVertex* y) -> OSIErr {
        const Point2D o = WorkingXY(d);
        if (Cross2D(Sub2D(WorkingXY(x), o), Sub2D(WorkingXY(y), o)) < 0.0) std::swap(x, y);
        return AddFace(list, d, x, y);
    };
    if (OSIErr err = addCounterClockwise(u, p)) return DropCavity(err);
    if (OSIErr err = addCounterClockwise(p, w)) return DropCavity(err);
    if (OSIErr err = CloseCavity(list, p)) return err;
    MarkCutEdge(*list, a, p);
    MarkCutEdge(*list, u, p);
    MarkCutEdge(*list, p, w);
    return InsertSegment(list, p, b, depth);
}

OSIErr CutFaceTriangulation::DropCavity(OSIErr status) {
    delete rightCavity_;
    delete leftCavity_;
    rightCavity_ = leftCavity_ = nullptr;
    return status;
}

// Both sides end at v: the right polygon runs counter-clockwise, the left one clockwise, so the
// left faces are turned; each side is flipped on its own so no flip crosses the segment.
OSIErr CutFaceTriangulation::CloseCavity(MeshFace** list, MeshVertex* v) {
    rightCavity_->AddVertex(v);
    leftCavity_->AddVertex(v);
    MeshFace* right = nullptr;
    MeshFace* left = nullptr;
    OSIErr err = rightCavity_->TriangulatePlanar(&right);
    if (!err) err = leftCavity_->TriangulatePlanar(&left);
    if (!err) {
        FaceListFlip(left);
        err = DelaunayFlipFaces(right);
        if (!err) err = DelaunayFlipFaces(left);
    }
    if (err) {
        FaceListFree(&right);
        FaceListFree(&left);
        return DropCavity(err);
    }
    CopyCutMarks(*list, right);
    CopyCutMarks(*list, left);
    RemoveDeletedFaces(list);
    *list = FaceListAppend(*list, FaceListAppend(right, left));
    return DropCavity(kOSINoErr);
}

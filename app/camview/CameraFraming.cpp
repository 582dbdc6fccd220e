// Framing in a camera view: the shown camera fitted to the marked objects (all, or the
// selected ones) by sliding and scaling an orthographic camera or by aiming and widening a
// perspective one, stored into its key frame at the current time as one undo step.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/camview/CameraWindow.h"
#include "app/desk/ErrorReport.h"
#include "app/workspace/WorkSpace.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"

namespace {
constexpr int32_t kErrNoKeyFrame = 19248;
constexpr float kMargin = 1.05f;
constexpr float kSmallestExtent = 0.0001f;
// Perspective framing counts only points this far in front of the eye.
constexpr float kNearestDepth = -10.0f;
constexpr double kDegreesPerHalfAngle = 360.0 * 0.31831015504887655;
// Half-angles below this (radians) are rounding noise of points on the axis.
constexpr double kSmallestHalfAngle = 1.0e-6;
constexpr uint32_t kKeyTransform = 0x8;
constexpr uint32_t kKeyProjection = 0x4;

float CurrentTime() {
    const Project* p = Project::Instance();
    return p ? p->GetTime() : 0.0f;
}

// Calls f with every camera-space point of every object that carries the framing mark.
template <class F> void ForEachMarkedPoint(const OSIMatrix& view, F f) {
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (!(o->flags & kObjectFitMark)) continue;
        for (MeshVertex* v = o->TransformToView(view); v; v = v->next)
            f(v->viewPosition);
    }
}

struct Box {
    bool empty = true;
    OSIVector3 min{}, max{};
    void Add(const OSIVector3& p) {
        if (empty) {
            min = max = p;
            empty = false;
            return;
        }
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    OSIVector3 Centre() const {
        return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f};
    }
};
} // namespace

void CameraWindow::FrameObjects(int32_t mode) {
    if (mode < 0) return;
    Camera* camera = ShownCamera();
    if (!camera) return;
    const float now = CurrentTime();
    ObjectKF* key = camera->FindKeyFrameAt(now);
    if (!key) {
        ReportError(kErrNoKeyFrame);
        return;
    }
    // The key is recorded before anything changes; a step the journal cannot keep (it says
    // why) leaves the camera, its key and the marks as they were.
    UndoStep step;
    if (step.Begin() || step.Record(kUndoDirection, camera, kUndoChangeKey, key, kKeyTransform) ||
        step.Record(kUndoDirection, camera, kUndoChangeKey, key, kKeyProjection) ||
        step.Changing())
        return;
    std::vector<std::pair<Object*, uint32_t>> marks;
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        const bool fits = !(o->flags & kObjectHidden) && o != camera &&
                          (mode != 1 || (o->flags & (kObjectPickSecond | kObjectSelected)));
        marks.emplace_back(o, o->flags & kObjectFitMark);
        if (fits)
            o->flags |= kObjectFitMark;
        else
            o->flags &= ~kObjectFitMark;
    }
    if (camera->perspective == 0)
        FrameOrthographic();
    else
        FramePerspective();
    (void)camera->SetKeyFrameAt(now, kKeyPartsAll); // a refused key keeps what it had
    if (step.Record(kRedoDirection, camera, kUndoChangeKey, key, kKeyTransform) ||
        step.Record(kRedoDirection, camera, kUndoChangeKey, key, kKeyProjection) || step.End()) {
        step.Cancel(); // the key and the camera back from the records
        for (const auto& [o, mark] : marks)
            o->flags = (o->flags & ~kObjectFitMark) | mark;
        return;
    }
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), nullptr, 1);
}

void CameraWindow::FrameOrthographic() {
    Camera* camera = ShownCamera();
    if (!camera) return;
    OSIMatrix view;
    camera->ComputeViewMatrix(view);
    Box box;
    ForEachMarkedPoint(view, [&](const OSIVector3& p) { box.Add(p); });
    if (box.empty) return;

    OSIMatrix toWorld = view;
    toWorld.Invert();
    const OSIVector3 centre = box.Centre();
    // A free camera's target goes to the box centre: it is put on the present axis at the
    // centre's depth, and the slide below carries it sideways onto the centre. (Aiming it at the
    // centre first and then sliding would leave the box off the view's centre by the slide.)
    if (camera->orientationLocked == 0)
        camera->target = MatrixTransformPoint(toWorld, {0.0f, 0.0f, centre.z});
    OSIMatrix rotation = toWorld;
    rotation.ExtractRotation();
    const OSIVector3 offset = MatrixTransformPoint(rotation, {centre.x, centre.y, 0.0f});
    OSIMatrix slide;
    slide.SetIdentity();
    slide.Translate(offset.x, offset.y, offset.z);
    camera->Transform(slide, 0);

    const float e =
        std::max((box.max.x - box.min.x) * 0.5f, (box.max.y - box.min.y) * 0.5f) * kMargin;
    if (e > kSmallestExtent) camera->orthoScale = 1.0f / e;
}

void CameraWindow::FramePerspective() {
    Camera* camera = ShownCamera();
    if (!camera) return;
    OSIMatrix view;
    camera->ComputeViewMatrix(view);
    Box box;
    ForEachMarkedPoint(view, [&](const OSIVector3& p) {
        if (p.z < kNearestDepth) box.Add(p);
    });
    if (box.empty) return;

    OSIMatrix toWorld = view;
    toWorld.Invert();
    camera->target = MatrixTransformPoint(toWorld, box.Centre());
    camera->ComputeViewMatrix(view);
    double widest = 0.0;
    ForEachMarkedPoint(view, [&](const OSIVector3& p) {
        if (!(p.z < kNearestDepth)) return;
        const double a = std::fabs(std::atan(-double(kMargin) * p.x / p.z));
        const double b = std::fabs(std::atan(-double(kMargin) * p.y / p.z));
        widest = std::max(widest, std::max(a, b));
    });
    // Every point on the new axis (a single point, say) would give a field of view of 0 (or,
    // through rounding, one of a few millionths of a degree), which projects nothing: the
    // camera keeps its field of view then.
    if (widest > kSmallestHalfAngle) camera->fieldOfView = float(widest * kDegreesPerHalfAngle);
}

// Test support of the camera view: the program's start-up with a new document's default scene
// (the fixed cameras, a free camera, a light and the stock sphere), the Composer current with
// its camera view open, probe tools and probe objects that log what reaches them, a context
// that records a frame, and an independent double-precision camera basis for the pick rays.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "app/camview/CameraViewServices.h"
#include "app/camview/CameraWindow.h"
#include "app/workspace/WorkSpace.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraFixed.h"
#include "scene/document/Document.h"
#include "scene/document/Undo.h"
#include "tests/app/ModelViewSupport.h"
#include "tests/display/DisplayTestSupport.h"
#include "ui/controls/OSIControlMenu.h"

namespace camtest {

using viewtest::Log;

// The model view's logging tool with the hover call logged too, a feedback call that takes
// the camera view's null record, and no redraw asked for unless a test sets `answer`.
class ProbeTool : public viewtest::LoggingTool {
public:
    ProbeTool(OSIType toolId, std::string toolName, Log& log)
        : LoggingTool(toolId, std::move(toolName), log), log_(log) {
        answer = 0;
    }
    int32_t Idle(ToolContext* c) override {
        log_.push_back(label + ":idle");
        seen = *c;
        return answer;
    }
    void DrawFeedback(OSIContext*, ToolContext* c) override {
        log_.push_back(label + ":feedback" + (c ? "" : "(null)"));
    }

private:
    Log& log_;
};

// An object that logs "<name>:<mode in hex>" for each DrawInView, and the context it drew in.
class ProbeObject : public Object {
public:
    ProbeObject(const char* objectName, Log& log, bool shown = true) : log_(log) {
        type_ = "PRBE"_4cc;
        name = objectName;
        flags = shown ? (kObjectDefaultFlags | kObjectInCameraViews)
                      : (kObjectDefaultFlags & ~kObjectInCameraViews);
        AddToScene();
    }
    void DrawInView(OSIContext* context, uint32_t mode) override {
        char hex[16];
        snprintf(hex, sizeof hex, "%X", mode);
        log_.push_back(name.Std() + ":" + hex);
        lastContext = context;
    }
    OSIContext* lastContext = nullptr;

private:
    Log& log_;
};

// The object menu's stand-in: logs where it opened, for which window and object.
class MenuProbe : public CameraViewServices {
public:
    void ShowObjectMenu(OSIPoint* where, CameraWindow* w, Object* o) override {
        ++opened;
        at = *where;
        window = w;
        object = o;
    }
    int opened = 0;
    OSIPoint at;
    CameraWindow* window = nullptr;
    Object* object = nullptr;
};

// A context of a given size that records the frame (primitives, colours, projection).
class FrameRecorder : public displaytest::Recorder {
public:
    FrameRecorder(int16_t width, int16_t height) { size_.Set(width, height); }
    OSIPoint GetSize() const override { return size_; }
    OSIErr BeginFrame(float r, float g, float b) override {
        ++frames;
        background[0] = r;
        background[1] = g;
        background[2] = b;
        return refuse;
    }
    void EndFrame() override { ++endFrames; }
    void SetProjection(int32_t orthographic, float a, float depth) override {
        projection = {float(orthographic), a, depth};
        OSIContext::SetProjection(orthographic, a, depth);
    }
    int frames = 0, endFrames = 0;
    OSIErr refuse = kOSINoErr;
    float background[3] = {};
    std::vector<float> projection;

private:
    OSIPoint size_;
};

// A camera's frame in double precision built from its eye, target and up direction without
// the program's matrices: f forward, r right, u up.
struct Basis {
    double eye[3], f[3], r[3], u[3];
    Basis(const OSIVector3& e, const OSIVector3& t, const OSIVector3& worldUp) {
        const double d[3] = {double(t.x) - e.x, double(t.y) - e.y, double(t.z) - e.z};
        const double up[3] = {worldUp.x, worldUp.y, worldUp.z};
        eye[0] = e.x, eye[1] = e.y, eye[2] = e.z;
        Unit(d, f);
        double c[3];
        Cross(f, up, c);
        Unit(c, r);
        Cross(r, f, u);
    }
    static void Cross(const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    }
    static void Unit(const double* a, double* out) {
        const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        for (int k = 0; k < 3; ++k)
            out[k] = a[k] / n;
    }
    // The point `side` along r, `rise` along u and `ahead` along f from the eye.
    void At(double side, double rise, double ahead, double* out) const {
        for (int k = 0; k < 3; ++k)
            out[k] = eye[k] + r[k] * side + u[k] * rise + f[k] * ahead;
    }
    // Camera-space coordinates of a world point (x right, y up, z ahead, positive in front).
    void ToCamera(const double* p, double* out) const {
        const double d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
        out[0] = d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
        out[1] = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
        out[2] = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
    }
};

// Undo steps recorded since the ring was taken.
inline int32_t StepsSince(const UndoRing& before) {
    return (UndoGetRing().current - before.current + kUndoLevelCount) % kUndoLevelCount;
}

class CameraViewTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        ASSERT_EQ(frame.StartSubsystems(), 0);
        frame.Begin(); // the empty workspace current, the preferences read
        OSIFileSpec path;
        ASSERT_EQ(path.SetPath(dir.File("scene.cmf")), 0);
        ASSERT_EQ(ResetProject(path), 0);
        ASSERT_EQ(CreateDefaultScene(), 0);
        camera = GetViewCamera(5);
        ASSERT_NE(camera, nullptr);
        cameraRecord = CameraWindowParams::First();
        ASSERT_NE(cameraRecord, nullptr);
        cameraRecord->rect.Set(200, 100, 600, 500); // a 400 x 380 view area
        composer = WorkSpace::Get(WorkSpaceKind::kComposer);
        WorkSpace::SetCurrent(composer);
        view = dynamic_cast<CameraWindow*>(cameraRecord->window);
        ASSERT_NE(view, nullptr);
        Drain();
        SetCameraViewServices(&menu);
    }
    void TearDown() override {
        SetCameraViewServices(nullptr);
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kEmpty));
        ViewsTest::TearDown();
    }
    // One mouse event straight to the view, at view pixels (h, v).
    void Mouse(int16_t what, int h, int v, int16_t modifiers = 0) {
        OSIEvent e;
        e.what = what;
        const OSIRect area = view->ViewArea();
        e.where.Set(h + area.left, v + area.top);
        e.modifiers = modifiers;
        e.when = float(++clock_) * 0.1f;
        view->BeginDraw();
        if (what == kOSIMouseMoved)
            view->MouseMoved(e);
        else
            view->MouseEvent(e);
        view->EndDraw();
    }
    // A choice `value` of menu control `id`, as the control reports it.
    void Choose(int32_t id, int32_t value) {
        OSIControl* c = view->GetControl(id);
        ASSERT_NE(c, nullptr);
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
        OSIEvent e;
        e.what = 9;
        e.message = id;
        e.control = c;
        view->BeginDraw();
        view->ControlChanged(e);
        view->EndDraw();
    }
    void Press(int32_t id) {
        OSIEvent e;
        e.what = 10;
        e.message = id;
        e.control = view->GetControl(id);
        view->ControlPressed(e);
    }
    std::string Calls() {
        std::string s;
        for (const std::string& l : log)
            s += (s.empty() ? "" : " ") + l;
        log.clear();
        return s;
    }
    // The first object of the flat list with the type code.
    static Object* FirstOfType(OSIType t) {
        Object::BuildFlatList();
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
            if (o->GetType() == t) return o;
        return nullptr;
    }

    Camera* camera = nullptr;
    CameraWindowParams* cameraRecord = nullptr;
    WorkSpace* composer = nullptr;
    CameraWindow* view = nullptr;
    MenuProbe menu;
    Log log;
    int clock_ = 0;
};

} // namespace camtest

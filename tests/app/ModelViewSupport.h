// Test support of the model view: the program's start-up with the tools and workspaces, a
// document whose edited object is the stock sphere, the Tools workspace current with its model
// view open, and probe tools that log the calls they get.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/tools/ToolRegistry.h"
#include "app/views/ModelWindow.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "tests/app/ViewsTestSupport.h"

namespace viewtest {

using Log = std::vector<std::string>;

// A tool that logs each call as "<name>:<call>" and answers the words it is given.
class LoggingTool : public Tool {
public:
    LoggingTool(OSIType toolId, std::string toolName, Log& log)
        : label(std::move(toolName)), log_(log) {
        InitOrThrow(toolId, 0, 0, 0);
    }
    int32_t AcceptsObject(Object* o) override { return o && accepts ? 1 : 0; }
    int32_t NeedsKeyFrame() override { return needsKey; }
    int32_t UsesSnaps() override { return usesSnaps; }
    int32_t MouseDown(ToolContext* c) override { return Note("down", c); }
    int32_t MouseStill(ToolContext* c) override { return Note("still", c); }
    int32_t MouseDrag(ToolContext* c) override { return Note("drag", c); }
    int32_t MouseUp(ToolContext* c) override { return Note("up", c); }
    int32_t BrushCircle(ToolContext* c, OSIMatrix& m) override {
        m.SetIdentity();
        m.Scale(circleRadius, circleRadius, 1.0f);
        m.Translate(c->currentPlanePoint.x / circleRadius, c->currentPlanePoint.y / circleRadius,
                    0.0f);
        return circle;
    }
    void StatusText(ToolContext*, OSIString& text) override { text = status; }
    void DrawFeedback(OSIContext*, ToolContext* c) override {
        log_.push_back(label + ":feedback");
        feedbackObject = c->object;
    }

    std::string label;
    int32_t accepts = 1, needsKey = 0, usesSnaps = 1, circle = 0;
    int32_t answer = kToolRedrawQuick;
    float circleRadius = 20.0f;
    OSIString status;
    Object* feedbackObject = nullptr;
    ToolContext seen; // the record at the last call

private:
    int32_t Note(const char* call, ToolContext* c) {
        log_.push_back(label + ":" + call);
        seen = *c;
        return answer;
    }
    Log& log_;
};

class ModelViewTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        ASSERT_EQ(frame.StartSubsystems(), 0);
        frame.Begin(); // the empty workspace current, the preferences read
        NewDocument();
        sphere = Mesh::CreateFromDataResource(kStockSphere, {100, 100, 100});
        ASSERT_NE(sphere, nullptr);
        sphere->name = "Sphere";
        record->rect.Set(200, 100, 600, 500);
        tools = WorkSpace::Get(WorkSpaceKind::kTools);
        WorkSpace::SetCurrent(tools);
        view = dynamic_cast<ModelWindow*>(record->window);
        ASSERT_NE(view, nullptr);
        Drain();
    }
    void TearDown() override {
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kEmpty));
        ViewsTest::TearDown();
    }
    // A probe listed in the tool set (which deletes it) under an id of the fixed order.
    LoggingTool* Probe(OSIType id, const char* name) {
        auto* t = new LoggingTool(id, name, log);
        return t;
    }
    // One mouse event of the gesture straight to the view, at view pixels (h, v).
    void Mouse(int16_t what, int h, int v, int16_t modifiers = 0) {
        OSIEvent e;
        e.what = what;
        e.where.Set(h, v + view->ViewArea().top);
        e.modifiers = modifiers;
        e.when = float(++clock_) * 0.1f;
        view->BeginDraw();
        view->MouseEvent(e);
        view->EndDraw();
    }
    std::string Calls() {
        std::string s;
        for (const std::string& l : log)
            s += (s.empty() ? "" : " ") + l;
        log.clear();
        return s;
    }

    Mesh* sphere = nullptr;
    WorkSpace* tools = nullptr;
    ModelWindow* view = nullptr;
    Log log;
    int clock_ = 0;
};

} // namespace viewtest

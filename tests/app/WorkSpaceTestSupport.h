// Test support of the workspaces: the real start-up (desk, tools, workspaces) on the headless
// screen, a log that the palettes' and windows' stand-ins write to, window records whose
// windows are plain windows, and scripted choices from the pop-up menus.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/tools/ToolRegistry.h"
#include "app/workspace/WorkSpace.h"
#include "app/workspace/WorkSpaceKinds.h"
#include "app/workspace/WorkSpacePalettes.h"
#include "app/views/WorkSpaceWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "geometry/mesh/Mesh.h"
#include "scene/document/Project.h"
#include "tests/app/AppFixture.h"

namespace wstest {

using Log = std::vector<std::string>;

inline std::string Hex(uint32_t v) {
    char s[16];
    snprintf(s, sizeof s, "%X", v);
    return s;
}

// Names the workspaces in the log.
inline std::string KindName(const WorkSpace* w) {
    static const char* const names[] = {"Tasks", "Mask",  "Tools",    "FX",      "Reliefworks",
                                        "Morph", "Paint", "Mapper",   "Shaders", "BioSphere",
                                        "Wax",   "Tin",   "Composer", "Empty"};
    for (int32_t k = 0; k < kWorkSpaceKindCount; ++k)
        if (WorkSpace::Get(WorkSpaceKind(k)) == w) return names[k];
    return "?";
}

class RecordingPalettes : public WorkSpaceToolPalette, public WorkSpacePalettes {
public:
    explicit RecordingPalettes(Log& log) : log_(log) {}
    void SetWorkSpace(WorkSpace* w) override { log_.push_back("tools:" + KindName(w)); }
    void ShowPalettes(uint32_t mask) override { log_.push_back("show:" + Hex(mask)); }
    void LoadShaderChannels() override { log_.push_back("shader"); }
    OSIWindow* ShaderPalette() override { return shaderPalette; }
    OSIWindow* TimeLinePalette() override { return timeLine; }
    OSIWindow* shaderPalette = nullptr;
    OSIWindow* timeLine = nullptr;

private:
    Log& log_;
};

// A document window that logs what the workspaces ask of it.
class LoggingWindow : public WorkSpaceWindow {
public:
    LoggingWindow(WorkSpaceWindowParams* record, std::string name, Log& log)
        : WorkSpaceWindow(0, record), name_(std::move(name)), log_(log) {
        Show(true);
    }
    void SetObject(Object* o) override {
        log_.push_back("obj:" + name_ + ":" + (o ? o->name.Std() : std::string("none")));
    }
    void DrawNow(int32_t flags) override {
        log_.push_back("draw:" + name_ + ":" + std::to_string(flags));
    }
    void Invalidate() override { log_.push_back("inval:" + name_); }
    void InvertBrushCircle(float r) override {
        log_.push_back("circle:" + name_ + ":" + std::to_string(int(r)));
    }

private:
    std::string name_;
    Log& log_;
};

// A record of either list whose window is a logging window.
template <class Base> class LoggingRecord : public Base {
public:
    LoggingRecord(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void OpenWindow() override {
        if (this->window) return;
        log_.push_back("open:" + name_);
        this->window = new LoggingWindow(this, name_, log_);
        SetDocumentModified(); // as a window placed on the screen does
    }
    void CloseWindow() override {
        if (this->window) log_.push_back("close:" + name_);
        Base::CloseWindow();
    }
    void SetLayout(int32_t layout) override { log_.push_back("layout:" + std::to_string(layout)); }

private:
    std::string name_;
    Log& log_;
};
using ModelRecord = LoggingRecord<ModelWindowParams>;
using CameraRecord = LoggingRecord<CameraWindowParams>;

// The program's start-up up to the empty workspace, with the palettes' stand-in registered.
class WorkSpaceTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        RegisterExtraTools();
        ASSERT_EQ(frame.StartSubsystems(), 0);
        SetWorkSpaceToolPalette(&palettes);
        SetWorkSpacePalettes(&palettes);
        frame.Begin(); // the empty workspace made current
        log.clear();
    }
    void TearDown() override {
        HostSetPumpHook(nullptr);
        SetWorkSpaceToolPalette(nullptr);
        SetWorkSpacePalettes(nullptr);
        Object::DeleteScene();
        AppDeskTest::TearDown();
        for (int32_t i = 0; i < kToolCount; ++i) // start-up registers its own again
            (void)RegisterToolMaker(ToolIdAt(i), nullptr);
    }
    // Makers registered before the tool set is made (removed again at the end).
    virtual void RegisterExtraTools() {}
    static WorkSpace* Kind(WorkSpaceKind k) { return WorkSpace::Get(k); }
    // Makes the kind current and answers what was logged meanwhile.
    Log Go(WorkSpace* w) {
        log.clear();
        WorkSpace::SetCurrent(w);
        Log out = log;
        log.clear();
        return out;
    }
    // The next pop-up menu to open chooses its item `item` (rows of 14 pixels, no
    // separators), or nothing (-1) by a release outside it; `popUpSeen` tells whether one
    // opened.
    void ChooseFromNextPopUp(int item, std::string shot = "") {
        HostSetPumpHook(nullptr);
        HostInputMouseMove(700, 300); // off every menu: a menu opened under it would choose
        Pump();
        OSIWindow* before = OSIWindow::GetFront(false);
        step_ = -1;
        popUpSeen = false;
        if (!shot.empty()) {
            std::filesystem::create_directories(BuildDir() + "/screenshots");
            shot = BuildDir() + "/screenshots/" + shot;
        }
        HostSetPumpHook([this, item, before, shot] {
            OSIWindow* front = OSIWindow::GetFront(false);
            if (!front || front == before) return; // not open yet, or closed again
            if (step_ < 0) {
                popUpSeen = true;
                step_ = 0;
            }
            const int s = step_++;
            if (s == 2 && !shot.empty()) {
                EXPECT_TRUE(HostSaveScreenPng(shot));
            }
            if (s == 1) {
                const OSIPoint o = front->GetContentOrigin();
                if (item >= 0)
                    HostInputMouseMove(o.h + 10, o.v + 2 + 14 * item + 6);
                else
                    HostInputMouseMove(o.h + 400, o.v > 60 ? o.v - 40 : o.v + 400);
            } else if (s == 3) {
                HostInputButton(VK_LBUTTON, true);
            } else if (s == 5) {
                HostInputButton(VK_LBUTTON, false);
            } else if (s > 2000) {
                HostInputButton(VK_LBUTTON, s % 2 == 0); // never hangs
            }
        });
    }
    // A press and a release on the desk at (h, v), through the event pump.
    void ClickDesk(int h, int v) {
        HostInputMouseMove(h, v);
        HostInputButton(VK_LBUTTON, true);
        HostInputButton(VK_LBUTTON, false);
        Pump();
    }
    void ClickBarItem(int i) {
        const OSIRect r = desk->Item(i).rect;
        ClickDesk(r.left + 4, r.top + 6);
    }
    // Passes of the event pump until nothing is queued.
    void Pump() {
        HostMsg m;
        for (int i = 0; i < 1000 && HostPeekMessage(&m, false); ++i)
            gOSIEvent.GetNext();
    }
    Object* NamedMesh(const char* name, Object* parent = nullptr) {
        Object* m = Mesh::Create(3, 1);
        if (m) {
            m->name = OSIString(name);
            if (parent) {
                m->Unlink();
                parent->AddChild(m);
            }
        }
        return m;
    }

    Log log;
    RecordingPalettes palettes{log};
    int step_ = 0;
    bool popUpSeen = false;
};

} // namespace wstest

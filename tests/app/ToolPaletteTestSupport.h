// Test support of the tool palette and the drawers: stand-in tools under the Composer's ids
// that log their notices (two plain tools, the light drawer with three members and the
// Boolean drawer with three), the real start-up with the real palettes on the headless
// screen, and mouse gestures driven through the event pump.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "app/prefs/Preferences.h"
#include "app/toolpalette/ToolDrawer.h"
#include "app/toolpalette/ToolDrawerMenu.h"
#include "app/toolpalette/ToolDrawerPalette.h"
#include "app/toolpalette/ToolPalette.h"
#include "app/workspace/WorkSpace.h"
#include "scene/document/Document.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ToolTestSupport.h"

namespace paltest {

inline std::vector<std::string> gNotices;

inline std::string IdText(OSIType id) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(id >> (24 - 8 * i));
    return s;
}

// A plain tool with a real picture that logs its notices and answers as it is told.
class NoticeTool : public Tool {
public:
    NoticeTool(OSIType toolId, int32_t pictureId) {
        InitOrThrow(toolId, pictureId, 0, 0);
        name = OSIString(("tool " + IdText(toolId)).c_str());
    }
    int32_t AcceptsObject(Object*) override { return accepts; }
    int32_t HasOptions() override { return 1; }
    int32_t OpenOptions() override {
        gNotices.push_back("options " + IdText(id));
        return 0;
    }
    int32_t Activate() override {
        gNotices.push_back("activate " + IdText(id));
        return activateResult;
    }
    int32_t Deactivate() override {
        gNotices.push_back("deactivate " + IdText(id));
        return 0;
    }
    int32_t accepts = 0;
    int32_t activateResult = 0;
};

class TestDrawer : public ToolDrawer {
public:
    explicit TestDrawer(OSIType toolId) {
        InitOrThrow(toolId, 0, 0, 0);
        name = OSIString(("drawer " + IdText(toolId)).c_str());
    }
};

template <class T> class Maker : public ToolMaker {
public:
    Maker(OSIType toolId, int32_t pictureId = 0) : id(toolId), picture(pictureId) {}
    Tool* Make() override {
        if constexpr (std::is_same_v<T, TestDrawer>)
            return OSICreate<TestDrawer>(id);
        else
            return OSICreate<T>(id, picture);
    }
    OSIType id;
    int32_t picture;
};

class Shell : public DocumentShell {
public:
    [[nodiscard]] OSIErr AskSaveDocument(OSIFileSpec* chosen) override {
        return chosen->SetPath(path);
    }
    [[nodiscard]] OSIErr AskOpenDocument(OSIFileSpec* chosen) override {
        return chosen->SetPath(path);
    }
    void DocumentOpened() override {}
    void DocumentClosed() override {}
    void ReportError(OSIErr) override {}
    uint32_t NewSceneObjects() override { return 0; }
    std::string path;
};

// Start-up with the stand-ins, the Composer current (tools: select, light drawer, Boolean
// drawer, lumicast; the navigation tools are not in its list).
class ToolPaletteTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        gNotices.clear();
        savedTics_ = gPreferences.TICS;
        gPreferences.TICS = 2;
        for (auto& m : plain_)
            ASSERT_EQ(RegisterToolMaker(m.id, &m), kOSINoErr);
        for (auto& m : drawers_)
            ASSERT_EQ(RegisterToolMaker(m.id, &m), kOSINoErr);
        ASSERT_EQ(frame.StartSubsystems(), 0);
        frame.Begin();
        gPreferences.TICS = 2; // the preferences file of a fresh user folder may differ
        shell.path = dir.File("palette.cmf");
        SetDocumentShell(&shell);
        palette = ToolPalette::Get();
        ASSERT_NE(palette, nullptr);
        composer = WorkSpace::Get(WorkSpaceKind::kComposer);
        select = Find<NoticeTool>("ctSE"_4cc);
        lumicast = Find<NoticeTool>("ctLC"_4cc);
        light = Find<ToolDrawer>("ctnl"_4cc);
        booleans = Find<ToolDrawer>("ctbo"_4cc);
        parallel = Find<NoticeTool>("ctLP"_4cc);
        radial = Find<NoticeTool>("ctLR"_4cc);
        spot = Find<NoticeTool>("ctLS"_4cc);
        add = Find<NoticeTool>("ctNA"_4cc);
        sub = Find<NoticeTool>("ctNS"_4cc);
        WorkSpace::SetCurrent(composer);
        Paint();
        gNotices.clear();
    }
    void TearDown() override {
        HostSetPumpHook(nullptr);
        if (HostIsButtonDownForTest()) HostInputButton(VK_LBUTTON, false);
        (void)CloseDocument();
        SetDocumentShell(nullptr);
        Object::DeleteScene();
        AppDeskTest::TearDown();
        gPreferences.TICS = savedTics_;
        for (int32_t i = 0; i < kToolCount; ++i)
            (void)RegisterToolMaker(ToolIdAt(i), nullptr);
    }
    static bool HostIsButtonDownForTest() { return OSIIsMouseButtonDown(); }

    template <class T> static T* Find(OSIType id) { return dynamic_cast<T*>(Tool::FindTool(id)); }

    // Screen point of a button's centre (the palette's content origin plus the button's).
    OSIPoint ButtonCentre(Tool* button) {
        OSIPoint p = palette->ButtonOrigin(button);
        OSIPoint size;
        button->IconSize(size);
        p.h = int16_t(p.h + size.h / 2);
        p.v = int16_t(p.v + size.v / 2);
        palette->LocalToGlobal(p);
        return p;
    }
    // Screen point of a member's cell centre in an open row or drawer palette.
    static OSIPoint CellCentre(OSIWindow* row, ToolDrawer* drawer, int32_t index) {
        OSIPoint p;
        for (int32_t i = 0; i < index; ++i) {
            OSIPoint size;
            p.h = int16_t(p.h + drawer->MemberAtIndex(i)->IconSize(size).h);
        }
        OSIPoint size;
        drawer->MemberAtIndex(index)->IconSize(size);
        p.h = int16_t(p.h + size.h / 2);
        p.v = int16_t(size.v / 2);
        row->LocalToGlobal(p);
        return p;
    }

    // Event pump passes: the mouse gesture's tracking steps and whatever is queued.
    static void Pass(int n = 6) {
        HostMsg m;
        for (int i = 0; i < n; ++i) {
            if (!gOSIEvent.trackedWindow && !HostPeekMessage(&m, false)) break;
            gOSIEvent.GetNext();
        }
    }
    static void Press(OSIPoint at, bool right = false) {
        HostInputMouseMove(at.h, at.v);
        Pass();
        HostInputButton(right ? VK_RBUTTON : VK_LBUTTON, true);
        Pass();
    }
    static void MoveTo(OSIPoint at) {
        HostInputMouseMove(at.h, at.v);
        Pass();
    }
    static void Release(bool right = false) {
        HostInputButton(right ? VK_RBUTTON : VK_LBUTTON, false);
        Pass(20);
    }
    void Click(OSIPoint at, bool right = false) {
        Press(at, right);
        Release(right);
    }

    std::string Shot(const std::string& name) {
        std::filesystem::create_directories(BuildDir() + "/screenshots");
        const std::string path = BuildDir() + "/screenshots/" + name;
        Paint();
        EXPECT_TRUE(HostSaveScreenPng(path));
        return path;
    }
    // The screen pixel (0x00RRGGBB) at a point.
    static uint32_t At(OSIPoint p) { return HostScreen().At(p.h, p.v) & 0xFFFFFF; }

    Shell shell;
    ToolPalette* palette = nullptr;
    WorkSpace* composer = nullptr;
    NoticeTool *select = nullptr, *lumicast = nullptr;
    ToolDrawer *light = nullptr, *booleans = nullptr;
    NoticeTool *parallel = nullptr, *radial = nullptr, *spot = nullptr, *add = nullptr,
               *sub = nullptr;

private:
    int32_t savedTics_ = 2;
    // Real pictures of the program, one per stand-in.
    Maker<NoticeTool> plain_[8] = {
        {"ctSE"_4cc, 3000}, {"ctLC"_4cc, 3002}, {"ctLP"_4cc, 3004}, {"ctLR"_4cc, 3001},
        {"ctLS"_4cc, 3002}, {"ctNA"_4cc, 3003}, {"ctNS"_4cc, 3000}, {"ctNI"_4cc, 3001},
    };
    Maker<TestDrawer> drawers_[2] = {{"ctnl"_4cc}, {"ctbo"_4cc}};
};

} // namespace paltest

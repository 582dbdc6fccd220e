// The layout editor's tests: the program's resources compiled by the resource compiler into the
// program folder, the editor's store loaded from that folder, the controls and pop-ups
// installed, the event clock in the test's hand, and the pointer and keys driven in the
// editor's content coordinates.
#pragma once
#include <functional>
#include <vector>

#include "buildtools/rescomp/ResCompiler.h"
#include "platform/app/OSIAccelerators.h"
#include "platform/events/OSIClock.h"
#include "resedit/OSIEditControl.h"
#include "resedit/OSIResPropertyDialogs.h"
#include "resedit/OSIResWINDWindow.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/resedit/ResEditTestSupport.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/popups/OSIPopUpHMenu.h"
#include "ui/popups/OSIPopUpsInstall.h"

inline float gEditorNow = 100.0f;
inline float EditorNow() {
    return gEditorNow;
}

class LayoutEditorTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        OSIInstallControls();
        OSIInstallPopUps();
        ResetEditor();
        const std::string folder = box_.Dir().File("program/Resources");
        ASSERT_GT(rescomp::BuildAll(SourceDir() + "/resources", SystemPath(folder)), 0);
        OSIResSetFolder(folder);
        ASSERT_TRUE(OSIResource::LoadFolder());
        gEditorNow = 100.0f;
        OSISetClockSource(&EditorNow);
        // Return reaches the front window's Enter operation as a shortcut.
        ASSERT_EQ(OSIInitAccelerators(), 0);
        OSIAddCommandKey(0, 0, 0);
    }
    void TearDown() override {
        HostSetPumpHook(nullptr);
        OSIFreeAccelerators();
        // One window at a time: an editor going closes its dialogs by posting their close.
        for (int i = 0; i < 100; ++i) {
            Drain();
            const auto open = Windows<OSIResDependentWindow>();
            if (open.empty()) break;
            for (OSIResDependentWindow* w : open)
                if (!w->IsClosing()) {
                    delete w;
                    break;
                }
        }
        ResetEditor();
        Drain();
        OSISetClockSource(nullptr);
        InterfaceTest::TearDown();
    }

    // An empty template of the store, content 400 x 300, with the given controls (kind code,
    // left, top, right, bottom, id, first value), in this order.
    struct Spec {
        const char* kind;
        int left, top, right, bottom;
        int32_t id = 0;
        int32_t p1 = 0;
    };
    OSIResWIND* MakeTemplate(const std::vector<Spec>& specs) {
        auto* r = OSIResWIND::Create();
        r->id = 5000;
        r->description->size.Set(400, 300);
        for (const Spec& s : specs)
            Add(r, s);
        return r;
    }
    static OSIResControl* Add(OSIResWIND* r, const Spec& s) {
        OSIResControl* c = OSIResControl::Create(int32_t(Code(s.kind)));
        c->rect.Set(s.left, s.top, s.right, s.bottom);
        c->id = s.id;
        c->p1 = s.p1;
        c->SyncLanguages();
        r->description->controls = OSIResControl::Append(r->description->controls, c);
        return c;
    }
    static OSIType Code(const char* k) {
        return OSIType(uint8_t(k[0])) << 24 | OSIType(uint8_t(k[1])) << 16 |
               OSIType(uint8_t(k[2])) << 8 | uint8_t(k[3]);
    }
    static std::vector<OSIResControl*> Controls(const OSIResWIND* r) {
        std::vector<OSIResControl*> out;
        for (OSIResControl* c = r->description->controls; c; c = c->next)
            out.push_back(c);
        return out;
    }
    static std::vector<OSIResControl*> Selected(const OSIResWIND* r) {
        std::vector<OSIResControl*> out;
        for (OSIResControl* c : Controls(r))
            if (c->selected) out.push_back(c);
        return out;
    }

    OSIResWINDWindow* Open(OSIResWIND* r) {
        editor = OSIResWINDWindow::Create(r);
        Drain();
        return editor;
    }

    // Every open window of the kind, front to back.
    template <class W> static std::vector<W*> Windows() {
        std::vector<W*> out;
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            if (auto* d = dynamic_cast<W*>(w)) out.push_back(d);
        return out;
    }

    // The pointer in the editor's content.
    void MoveTo(int h, int v) {
        const OSIPoint o = editor->GetContentOrigin();
        HostInputMouseMove(o.h + h, o.v + v);
        Drain();
    }
    // A mouse-down at (h, v) one second after the previous one unless told otherwise, with
    // the keys held that are given.
    void Down(int h, int v, std::vector<int> keys = {}, int button = VK_LBUTTON,
              float after = 1.0f) {
        gEditorNow += after;
        MoveTo(h, v);
        for (int k : keys)
            HostInputKey(k, true);
        Drain();
        HostInputButton(button, true);
        Drain();
        for (int k : keys)
            HostInputKey(k, false);
        Drain();
    }
    void Up(int button = VK_LBUTTON) {
        HostInputButton(button, false);
        Drain();
    }
    void Click(int h, int v, std::vector<int> keys = {}, float after = 1.0f) {
        Down(h, v, keys, VK_LBUTTON, after);
        Up();
    }
    // Press and release queued together: a click that opens dialogs, which would otherwise
    // keep the passes of a held button busy with their fields.
    void QuickClick(int h, int v, float after) {
        gEditorNow += after;
        MoveTo(h, v);
        HostInputButton(VK_LBUTTON, true);
        HostInputButton(VK_LBUTTON, false);
        Drain();
    }
    void Drag(int fromH, int fromV, int toH, int toV) {
        Down(fromH, fromV);
        MoveTo((fromH + toH) / 2, (fromV + toV) / 2);
        MoveTo(toH, toV);
        Up();
    }
    void Key(int vk) {
        HostInputKey(vk, true);
        HostInputKey(vk, false);
        Drain();
    }

    // While a pop-up menu is open, the pointer goes to its entry (-1: outside the menu) and
    // the button that opened it is let go; menus seen counts every pop-up that opened.
    void ChooseFromPopUp(int choice, int button = VK_LBUTTON) {
        menusSeen = 0;
        step_ = 0;
        HostSetPumpHook([this, choice, button] {
            auto* menu = dynamic_cast<OSIPopUpHMenu*>(OSIWindow::GetFront(false));
            if (!menu) return;
            if (step_ == 0) ++menusSeen;
            const OSIPoint o = menu->GetContentOrigin();
            // Entry 0, the separator (8 high), then the kinds, 14 high each, from 2 down.
            const int top = choice <= 0 ? 0 : 14 + 8 + 14 * (choice - 1);
            if (step_ == 0)
                HostInputMouseMove(choice < 0 ? o.h - 40 : o.h + 20,
                                   choice < 0 ? o.v - 40 : o.v + 2 + top + 5);
            if (step_ == 2) HostInputButton(button, false);
            if (step_ > 200) HostInputButton(button, step_ % 2 == 0);
            ++step_;
        });
    }

    OSIResWINDWindow* editor = nullptr;
    int menusSeen = 0;
    int step_ = 0;
};

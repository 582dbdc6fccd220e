// The list windows' tests: the layout editor's fixture (program resources, controls, the event
// clock) with an empty store edited in a folder of its own, and events handed straight to a
// list window in its content coordinates.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/events/OSIPostEvent.h"
#include "platform/host/Host.h"
#include "resedit/OSIResFields.h"
#include "resedit/OSIResListWindow.h"
#include "resedit/OSIResLists.h"
#include "tests/fixtures/WindowMouse.h"
#include "tests/resedit/LayoutEditorFixture.h"

class ListWindowTest : public LayoutEditorTest {
protected:
    void SetUp() override {
        LayoutEditorTest::SetUp();
        ResetEditor();
        edited_ = box_.Dir().File("edited");
        OSIResSetFolder(edited_);
    }

    // A resource of the store with a file of its own on disk.
    template <class T> T* Stored(int32_t id, const char* name) {
        T* r = T::Create();
        r->id = id;
        r->name.text = name;
        r->dirty = 1;
        r->SyncLanguages();
        EXPECT_EQ(r->Save(), 0);
        r->fileID = id;
        OSIResource::SortByID();
        return r;
    }
    static bool FileThere(OSIType type, int32_t id) {
        OSIFile f;
        return f.SetPath(OSIResource::FilePath(type, id)) == 0 && f.Exists();
    }

    // A mouse-down at (h, v) of the window's content, at the time given.
    static void MouseDown(OSIResListWindow* w, int h, int v, float when, uint32_t modifiers = 0) {
        SendWindowMouse(w, kOSIMouseDown, h, v, int16_t(modifiers), when);
    }
    static void MouseUp(OSIResListWindow* w, float when) {
        OSIEvent e;
        e.what = kOSIMouseUp;
        e.when = when;
        w->MouseEvent(e);
    }
    static void KeyTo(OSIResListWindow* w, int32_t code) {
        OSIEvent e;
        e.message = code;
        w->BeginDraw();
        w->KeyDown(e);
        w->EndDraw();
    }
    static void EnterTo(OSIResListWindow* w) {
        OSIEvent e;
        w->BeginDraw();
        EXPECT_TRUE(w->EnterKey(e));
        w->EndDraw();
    }
    // Runs the action from the event loop, again and again until it returns true: what a
    // user does while a modal dialog runs (the loop's waits call no pump hook).
    class Actor : public OSIWindow {
    public:
        explicit Actor(std::function<bool()> act) : OSIWindow(0, 0), act_(std::move(act)) {
            OSIPostNotification(this, 1);
        }
        void Notify(OSIEvent&) override {
            if (!act_()) OSIPostNotification(this, 1);
        }

    private:
        std::function<bool()> act_;
    };
    void DuringModal(std::function<bool()> act) { actor_.reset(new Actor(std::move(act))); }
    // The open in-place dialog, or null.
    static OSIResEditString* InPlace() {
        auto* field = dynamic_cast<OSIResEditString*>(OSIWindow::GetFront(false));
        return field && !field->IsClosing() ? field : nullptr;
    }
    // While a modal in-place dialog runs, its field gets the text and Return is pressed.
    void AnswerInPlace(const std::string& text) {
        DuringModal([text] {
            OSIResEditString* field = InPlace();
            if (!field) return false;
            OSIResSetFieldText(field, 0, OSIString(text.c_str()));
            OSIEvent enter;
            field->EnterKey(enter);
            return true;
        });
    }
    void TearDown() override {
        actor_.reset();
        LayoutEditorTest::TearDown();
    }

    std::unique_ptr<Actor> actor_;
    std::string edited_;
};

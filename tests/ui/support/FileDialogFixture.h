// The open and save dialogs' fixture: one dialog window on the headless desk over a
// temporary folder tree (folders alpha, Beta and a hidden one; files of three types and a
// hidden one), with its rows, name field, keys, typing and type menu at hand.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/OSIAccelerators.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/TemplateWindowFixture.h"
#include "ui/controls/OSIControlList.h"
#include "ui/controls/OSIFileDialog.h"

// Two types: models (.cmf) and pictures (.png, .jpg), as OSIBuildFileFilter writes them.
const char kFilter[] = "All Types\0*.cmf;*.png;*.jpg;\0Models\0*.cmf;\0Pictures\0*.png;*.jpg;\0";

// A test calls OpenDialog first, since the other helpers reach the dialog through w_. Input
// helpers drain the event queue before they return, so a test can check the result on the next
// line.
class FileDialogTest : public TemplateWindowTest<OSIFileDialogWindow> {
protected:
    void SetUp() override {
        TemplateWindowTest::SetUp();
        // The dialog's templates come from the source tree and must be in box_ before OpenDialog
        // builds a window.
        for (int n : {8005, 8006, 8007})
            PutTemplate(box_, n, Source("resources/WIND/" + std::to_string(n) + ".txt"));
        ASSERT_EQ(OSIInitAccelerators(), 0); // Return: the front window's default button
        OSIAddCommandKey(0, 0, 0);
        root_ = tree_.Path();
        for (const char* folder : {"alpha", "Beta", ".hidden_folder"})
            std::filesystem::create_directory(tree_.SystemFile(folder));
        // The folders above must exist first, because an ofstream creates a file but no missing
        // directory. notes.txt matches no pattern in kFilter, and Apple.PNG has its extension in
        // capitals.
        for (const char* file : {"scene.cmf", "Apple.PNG", "notes.txt", ".secret.cmf",
                                 "alpha/inner.cmf", "alpha/photo.jpg"})
            std::ofstream(tree_.SystemFile(file)) << "x";
    }
    void TearDown() override {
        // A dialog that a test has closed is no longer in the window list, so w_ is cleared before
        // the base class tears down and could use it.
        if (w_ && !OSIWindow::IsInList(w_)) w_ = nullptr;
        TemplateWindowTest::TearDown();
        OSIFreeAccelerators();
    }
    // The whole file as one string; a file that cannot be opened gives an empty string, not an
    // error.
    static std::string Source(const std::string& path) {
        std::ifstream in(SourceDir() + "/" + path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The request is filled in before the window is built from it. The window also gets the
    // addresses of last_ and answer_, which are members so that they outlive this call.
    void OpenDialog(bool saving, const std::string& proposed = "") {
        request_.filter = kFilter;
        request_.saving = saving;
        request_.proposed = proposed;
        Open(new OSIFileDialogWindow(request_, &last_, &answer_));
    }
    // The text of each row in list order, read from the control and not from the screen.
    std::vector<std::string> Shown() {
        auto* list = dynamic_cast<OSIControlList*>(w_->GetControl(OSIFileDialogWindow::kList));
        std::vector<std::string> rows;
        for (int32_t i = 0; i < list->Count(); ++i)
            rows.push_back(list->RowText(i).Std());
        return rows;
    }
    OSIControlList* List() {
        return dynamic_cast<OSIControlList*>(w_->GetControl(OSIFileDialogWindow::kList));
    }
    // The content point in the middle of a list row (unscrolled).
    OSIPoint RowPoint(int row) {
        const OSIRect r = List()->Rect();
        OSIPoint p;
        // Row 0 gives a point 9 below the list's top, and row 2 one that is 9 plus two row heights
        // below it.
        p.Set(r.left + 40, r.top + 2 + row * OSIControlList::kRowHeight + 7);
        return p;
    }
    static OSIPoint Corner(const OSIRect& r) {
        OSIPoint p;
        p.Set(r.left + 5, r.top + 5);
        return p;
    }
    void Click(OSIPoint p) {
        Press(p.h, p.v);
        Release();
    }
    void Key(int vk) {
        HostInputKey(vk, true);
        HostInputKey(vk, false);
        Drain();
    }
    void Type(const std::string& text) {
        OSIString all;
        // The field is emptied first, so the typed text replaces a proposed name instead of
        // joining it.
        w_->GetControl(OSIFileDialogWindow::kName)
            ->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &all);
        HostInputText(text);
        Drain();
    }
    void ChooseType(int32_t index) {
        OSIControl* c = w_->GetControl(OSIFileDialogWindow::kType);
        // Setting the value does not stand in for the user's choice by itself, so the change event
        // is built by hand and given to ControlChanged, between BeginDraw and EndDraw because the
        // call comes from outside a normal event.
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &index);
        OSIEvent e;
        e.SetNull();
        e.message = OSIFileDialogWindow::kType;
        e.control = c;
        w_->BeginDraw();
        w_->ControlChanged(e);
        w_->EndDraw();
        Drain();
    }
    // Asks the window list about the pointer and reads nothing through it, so it can be called
    // after the dialog has gone.
    bool Closed() { return !OSIWindow::IsInList(w_); }
    std::string Name() {
        OSIString s;
        w_->GetControl(OSIFileDialogWindow::kName)
            ->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &s);
        return s.Std();
    }

    TempDir tree_;
    std::string root_;
    std::string last_;
    OSIFileDialogUI::Request request_;
    OSIFileDialogWindow::Answer answer_;
};

// OSIFileDialogWindow: the program's own modal open and save dialogs. The folder shown with
// parent-folder and home buttons, its folders and the files of the chosen type, a name field
// that takes a name or a full or relative path, the type menu, and a line saying what went
// wrong. Built from window templates 8005 (open) and 8006 (save).
#pragma once
#include <cstdint>
#include <string>

#include "platform/windows/OSIFileDialog.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIFileBrowser.h"

class OSIControlList;

// The text, cut in the middle with an ellipsis when it is wider than width pixels in the style
// (or longer than a counted string holds).
OSIString OSIShortenToWidth(OSIWindow* window, const std::string& text, int width, int style);

class OSIFileDialogWindow : public OSIWindow {
public:
    static constexpr uint16_t kOpenTemplate = 8005;
    static constexpr uint16_t kSaveTemplate = 8006;
    enum : int32_t { kFolder = 2, kParent, kHome, kList, kName, kType, kOK, kCancel, kStatus = 10 };
    // The answer of one dialog: filled when a path is confirmed.
    struct Answer {
        bool confirmed = false;
        std::string path;
        int32_t filterIndex = 0; // 1 = the first filter pair
    };

    // Opens on the folder of the proposed path, else on the folder used last (kept in
    // *lastFolder for the session), else on the home folder; centred across and a third down
    // the screen.
    OSIFileDialogWindow(const OSIFileDialogUI::Request& request, std::string* lastFolder,
                        Answer* answer);

    void ControlChanged(OSIEvent& event) override;
    void ControlPressed(OSIEvent& event) override;
    void Notify(OSIEvent& event) override;
    bool DialogKey(int32_t key) override;

    const OSIFileBrowser& Browser() const { return browser_; }
    // The text of the status line.
    const std::string& Status() const { return status_; }
    int32_t SelectedRow() const;

private:
    // Shows a folder: reads it, fills the list, names it above the list.
    void ShowFolder(const std::string& folder);
    void Fill();
    void SetStatus(const std::string& text);
    void SetName(const std::string& text);
    std::string Name();
    // The selection moved to a row: its name goes into the name field, and the row is scrolled
    // into view.
    void SelectRow(int32_t row);
    // The OK button: the name field's path is entered when it is a folder, else confirmed when
    // it may be opened or saved; anything else is said on the status line.
    void Confirm();
    void Close();

    OSIFileDialogUI::Request request_;
    std::string* lastFolder_;
    Answer* answer_;
    OSIFileBrowser browser_;
    OSIControlList* list_ = nullptr;
    std::string status_;
    float lastPress_ = -10.0f;
    int32_t lastRow_ = -1;
};

// The dialogs OSIFile::OpenDialog and SaveDialog run: one modal OSIFileDialogWindow, and for
// the replace question one modal OSIQuestionWindow.
class OSIControlsFileDialog : public OSIFileDialogUI {
public:
    bool Run(const Request& request, std::string* path, int32_t* filterIndex) override;
    bool AskYesNo(const std::string& question, const std::string& title) override;

private:
    std::string lastFolder_;
};

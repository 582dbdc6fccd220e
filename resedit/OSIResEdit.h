// The resource editor's main window and the frame it runs in. The window opens the lists of
// window templates, string lists and pictures, saves every resource and quits, and chooses,
// adds and deletes the editor's languages. The frame loads the edited folder at start and
// frees the store at the end; the program starts it with its own option, never by a command.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/app/OSIMain.h"
#include "platform/windows/OSIWindow.h"

class OSIResEdit : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 9006;
    enum : int32_t {
        kTemplates = 0,
        kStrings = 1,
        kPictures = 2,
        kSaveAndQuit = 3,
        kLanguageMenu = 4,
        kMessage = 5,
    };
    // The one-byte count of a multi-language list.
    static constexpr int32_t kMaxLanguages = 255;

    // Null when the window cannot be made.
    static OSIResEdit* Create();
    OSIResEdit();

    void ControlChanged(OSIEvent& event) override;
    void BuildLanguageMenu();
    // Asks for a name (modally) and adds the language.
    void AddNewLanguage(OSIEvent& event);
    void DeleteCurrentLanguage();
    static void InvalidateAllWindows();

    // A new last language named so, with every resource's texts copied from language 0; it
    // becomes current. False (a beep, nothing added) when the lists are full.
    static bool AddLanguage(const OSIString& name);
    // Saves everything; when all of it was written the store is freed and the quit posted,
    // else the message line names what was not written and the editor stays open.
    bool SaveAndQuit();
    // The text under the buttons.
    void ShowMessage(const std::string& text);
    OSIString Message() const;
};

// The editor's desk: a plain backdrop the size of the screen.
class OSIResEditDesk : public OSIWindow {
public:
    OSIResEditDesk();
    void Select() override {}
    void Draw(OSIEvent& event) override;
};

class OSIResEditFrame : public OSIAppFrame {
public:
    // An empty folder edits the per-user resource folder.
    explicit OSIResEditFrame(std::string folder) : folder_(std::move(folder)) {}
    OSIWindow* CreateDesk() override;
    // Loads the folder and opens the main window, naming on it the files that did not load.
    void Begin() override;
    void Shutdown(bool savePreferences) override;
    OSIResEdit* Editor() const { return editor_; }

private:
    std::string folder_;
    OSIResEdit* editor_ = nullptr;
};

// Names joined with ", " behind the lead, the way the editor's message line shows them.
std::string OSIResListNames(const std::string& lead, const std::vector<std::string>& names);

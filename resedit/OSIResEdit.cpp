/*
 * Runs the resource editor's main window, its desk and the frame that starts and ends it. The
 * frame sets the folder, loads the store and only then opens the window, which reports the files
 * that failed. From there the window's buttons open the lists or save and quit, and its menu works
 * on the languages. The language list, the current language index and the resources' texts are
 * shared state: adding or deleting a language must change all three together, and the menu is
 * rebuilt afterwards.
 */
#include "resedit/OSIResEdit.h"

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIFolders.h"
#include "platform/windows/OSIScreen.h"
#include "resedit/OSIResFields.h"
#include "resedit/OSIResLists.h"
#include "resedit/OSIResPropertyDialogs.h"
#include "resedit/OSIResource.h"
#include "ui/controls/OSIControl.h"

namespace {
constexpr uint32_t kDeskFlags = 0x443; // no frame, desk, content clicks

int32_t MenuValue(OSIWindow* w) {
    // Stays -1 when the menu control is missing, a value that selects no language and no command.
    int32_t v = -1;
    if (OSIControl* menu = w->GetControl(OSIResEdit::kLanguageMenu))
        menu->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
    return v;
}
} // namespace

std::string OSIResListNames(const std::string& lead, const std::vector<std::string>& names) {
    // Lead "Not saved: " with names a and b gives "Not saved: a, b"; with no names the lead comes
    // back alone.
    std::string text = lead;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + names[i];
    return text;
}

OSIResEdit* OSIResEdit::Create() {
    return OSICreate<OSIResEdit>();
}

OSIResEdit::OSIResEdit() : OSIWindow(kTemplate, 0) {
    BeginDraw();
    BuildLanguageMenu();
    EndDraw();
    Show(true);
}

void OSIResEdit::ControlChanged(OSIEvent& event) {
    switch (event.message) {
    case kTemplates:
        OSIResWINDList::Create();
        break;
    case kStrings:
        OSIResSTRNList::Create();
        break;
    case kPictures:
        OSIResPICTList::Create();
        break;
    case kSaveAndQuit:
        SaveAndQuit();
        break;
    case kLanguageMenu: {
        const int32_t v = MenuValue(this);
        // The two commands follow the languages: with 3 languages, values 0 to 2 choose one, 3
        // adds one and 4 deletes the current one.
        const int32_t c = OSIResGetLanguageCount();
        if (v >= 0 && v < c) {
            OSIResSetCurrentLanguage(v);
            InvalidateAllWindows();
        } else if (v == c) {
            AddNewLanguage(event);
            BuildLanguageMenu();
            InvalidateAllWindows();
        } else if (v == c + 1) {
            DeleteCurrentLanguage();
            BuildLanguageMenu();
            InvalidateAllWindows();
        }
        // Set back in every case, so that a command or a cancelled dialog does not stay shown as
        // the menu's choice.
        OSIResSetFieldInt(this, kLanguageMenu, OSIResGetCurrentLanguage());
        break;
    }
    default:
        break;
    }
}

void OSIResEdit::BuildLanguageMenu() {
    OSIControl* menu = GetControl(kLanguageMenu);
    if (!menu) return;
    menu->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, nullptr);
    auto append = [menu](const OSIString& item) {
        menu->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &item);
    };
    const int32_t c = OSIResGetLanguageCount();
    for (int32_t i = 0; i < c; ++i) {
        append(("0" + OSIResGetLanguageName(i).Std() + "#").c_str());
    }
    append("---");
    append("0Add New Language...#");
    append("0Delete Current Language#");
    OSIResSetFieldInt(this, kLanguageMenu, OSIResGetCurrentLanguage());
}

void OSIResEdit::AddNewLanguage(OSIEvent&) {
    // Kept for the whole run: the dialog offers the name typed last.
    static OSIString name;
    static int32_t outcome = 0;
    OSIResAddLanguage* dialog = OSIResAddLanguage::Create(&name, &outcome);
    if (!dialog) return;
    // The dialog reports through the two pointers it was given, so name and outcome are read only
    // after the modal run ends.
    gOSIEvent.RunModal(dialog);
    if (outcome == 0) return;
    AddLanguage(name);
}

bool OSIResEdit::AddLanguage(const OSIString& name) {
    // The count before the addition is also the index of the new language: with 2 languages the
    // new one is 2.
    const int32_t c = OSIResGetLanguageCount();
    // The limit is tested before the list grows, and the resources follow only once it has grown,
    // so a refusal leaves both as they were.
    if (c >= kMaxLanguages || !OSIResLanguageList.AddLanguage()) {
        OSIBeep();
        return false;
    }
    for (OSIResource* r = OSIResource::First(0); r; r = r->Next(0))
        r->AddLanguage();
    // The name setter takes no index and names the current language, so the switch must come
    // first.
    OSIResSetCurrentLanguage(c);
    OSIResSetCurrentLanguageName(name);
    return true;
}

void OSIResEdit::DeleteCurrentLanguage() {
    const int32_t n = OSIResGetCurrentLanguage();
    // The program shows language 0: it stays. So does a current language outside the list.
    if (n <= 0 || n >= OSIResGetLanguageCount()) {
        OSIBeep();
        return;
    }
    OSIResLanguageList.RemoveLanguage(n);
    for (OSIResource* r = OSIResource::First(0); r; r = r->Next(0))
        r->RemoveLanguage(n);
    // The old index may now lie past the end: deleting language 2 of 3 leaves only 0 and 1.
    OSIResSetCurrentLanguage(0);
}

// Windows can show texts of the current language, so after a language change each visible one is
// marked for redrawing, from front to back.
void OSIResEdit::InvalidateAllWindows() {
    for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
        if (w->IsVisible()) w->InvalRect(nullptr);
}

bool OSIResEdit::SaveAndQuit() {
    std::vector<std::string> failed;
    if (!OSIResource::SaveAll(&failed)) {
        OSIBeep();
        ShowMessage(OSIResListNames("Not saved: ", failed));
        return false;
    }
    // Freed only after a complete save, because after a failed one the editor goes on working with
    // these records.
    OSIResource::DeleteAll();
    OSIPostQuit();
    return true;
}

void OSIResEdit::ShowMessage(const std::string& text) {
    BeginDraw();
    // Cuts the message to 255 bytes; one of 300 loses its last 45.
    OSIResSetFieldText(this, kMessage, text.substr(0, 255).c_str());
    EndDraw();
    InvalRect(nullptr);
}

OSIString OSIResEdit::Message() const {
    return OSIResGetFieldText(const_cast<OSIResEdit*>(this), kMessage);
}

// ---- Desk and frame ----

OSIResEditDesk::OSIResEditDesk() : OSIWindow(0, kDeskFlags) {
    OSIPoint none;
    SetSizeLimits(none, none);
    SetSize(OSIGetScreenSize());
    Show(true);
}

void OSIResEditDesk::Draw(OSIEvent&) {
    // Darker than the windows' grey, so they stand out.
    OSIColor colour;
    SetForeColor(colour.InitRGB(96, 104, 112));
    const OSIPoint size = GetSize();
    OSIRect all;
    all.Set(0, 0, size.h, size.v);
    PaintRect(all);
}

OSIWindow* OSIResEditFrame::CreateDesk() {
    return OSICreate<OSIResEditDesk>();
}

void OSIResEditFrame::Begin() {
    if (!folder_.empty()) {
        // A relative folder is put under the current one: "res" in "/work" becomes "/work/res". An
        // absolute folder, or any folder when the current one is unknown, is taken as given.
        const std::string current = folder_[0] == '/' ? "" : OSICurrentFolder();
        OSIResSetFolder(current.empty() ? folder_ : current + "/" + folder_);
    }
    std::vector<std::string> failed;
    // The result is held back, since the window that shows the failures does not exist yet.
    const bool loaded = OSIResource::LoadFolder(&failed);
    editor_ = OSIResEdit::Create();
    if (!editor_) {
        // Without its main window the editor has nothing to run, so it quits at once.
        OSIPostQuit();
        return;
    }
    if (!loaded) editor_->ShowMessage(OSIResListNames("Not loaded: ", failed));
}

void OSIResEditFrame::Shutdown(bool) {
    // SaveAndQuit may have emptied the store already, so this must also work on an empty one.
    OSIResource::DeleteAll();
}

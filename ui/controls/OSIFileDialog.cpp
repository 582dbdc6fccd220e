// The open and save dialogs: the folder shown, the list, the name field, the type menu, the
// keys, and the modal runs.
#include "ui/controls/OSIFileDialog.h"

#include <algorithm>
#include <stdexcept>

#include "platform/app/OSIAccelerators.h"
#include "platform/events/OSIClock.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIFolders.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlList.h"
#include "ui/controls/OSIQuestionWindow.h"

namespace {

// Runs the modal open and save dialogs on top of an OSIFileBrowser, which holds the folder, rows
// and types that the window's controls show. A press or a key in the list puts the row's name into
// the name field, and Confirm reads that field, not the selection. Confirm fills the caller's
// Answer through a pointer before it posts the close, so Run can read it after the window is gone.
// The folder used last belongs to OSIControlsFileDialog and so outlives each window.
constexpr float kDoubleClickSeconds = 0.5f;
constexpr char kEllipsis = '\x85'; // the one-character ellipsis of the program's text

// Text beyond OSIString::kMax bytes is cut off here without a sign, so a caller that must show or
// refuse the cut tests the length itself.
OSIString Counted(const std::string& text) {
    OSIString s;
    s.SetBytes(text.data(), int(std::min<size_t>(text.size(), OSIString::kMax)));
    return s;
}

} // namespace

OSIString OSIShortenToWidth(OSIWindow* w, const std::string& text, int width, int style) {
    OSIString s = Counted(text);
    // The length is tested too, because Counted has already cut a longer text and the cut copy
    // might well fit the width.
    if (text.size() <= size_t(OSIString::kMax) && w->StringWidth(s, style) <= width) return s;
    // Keep the start and the end (where a file's type shows), the end a little longer.
    for (size_t keep = std::min<size_t>(text.size(), OSIString::kMax - 1); keep > 0; --keep) {
        // Each pass keeps one byte less and measures again; with keep at 7 the head is 3 and the
        // tail 4. Since keep starts at kMax - 1 at most, the ellipsis still fits and Counted cuts
        // nothing from the tail.
        const size_t head = keep / 2, tail = keep - head;
        s = Counted(text.substr(0, head) + kEllipsis + text.substr(text.size() - tail));
        if (w->StringWidth(s, style) <= width) return s;
    }
    // Reached when not even one kept byte fits beside the ellipsis, so this result may still be
    // wider than asked.
    return Counted(std::string(1, kEllipsis));
}

OSIFileDialogWindow::OSIFileDialogWindow(const OSIFileDialogUI::Request& request,
                                         std::string* lastFolder, Answer* answer)
    : OSIWindow(request.saving ? kSaveTemplate : kOpenTemplate, 0), request_(request),
      lastFolder_(lastFolder), answer_(answer), browser_(request.filter) {
    list_ = dynamic_cast<OSIControlList*>(GetControl(kList));
    OSIControl* types = GetControl(kType);
    // Later methods use the list, the type menu and the name field without a test, so a template
    // that lacks one is refused here. The folder label and the status line may be missing, and are
    // tested where they are used.
    if (!list_ || !types || !GetControl(kName)) throw std::runtime_error("file dialog template");
    if (!request_.title.empty()) SetTitle(Counted(request_.title));
    // A null title empties the menu and each later title adds an item. The items must keep the
    // order of Types(), as ControlChanged hands the menu's value to SetType as an index.
    types->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, nullptr);
    // The label is cut to kMax - 2 bytes, which leaves room for the '0' and the '#'.
    for (const OSIFileBrowser::Type& t : browser_.Types()) {
        // A menu item: no mark, the label, and an empty suffix after the '#'.
        const OSIString item = Counted("0" + t.label.substr(0, OSIString::kMax - 2) + "#");
        types->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &item);
    }
    // The proposed path's folder when it has one, else the folder used last, else home.
    std::string start, name;
    if (!request_.proposed.empty()) {
        const std::string proposed = browser_.Resolve(request_.proposed);
        // A kind of 2 is a folder, which opens with no name filled in. Otherwise the parent folder
        // opens with the last element as the name, even if no such file exists yet. If neither is
        // a folder, start stays empty and the next choices are tried.
        if (OSIPathKind(proposed) == 2) {
            start = proposed;
        } else if (OSIPathKind(OSIFileBrowser::Parent(proposed)) == 2) {
            start = OSIFileBrowser::Parent(proposed);
            name = OSIFileBrowser::LastName(proposed);
        }
    }
    // Checked again, because the folder may have been moved or deleted since the last dialog.
    if (start.empty() && !lastFolder_->empty() && OSIPathKind(*lastFolder_) == 2)
        start = *lastFolder_;
    if (start.empty()) start = OSIHomeFolder();
    ShowFolder(start);
    SetName(name);
    OSICenterFileDialog(this);
    Show(true);
    Select();
    BeginDraw();
    FocusControl(GetControl(kName));
    EndDraw();
}

int32_t OSIFileDialogWindow::SelectedRow() const {
    int32_t row = -1;
    list_->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &row);
    return row;
}

void OSIFileDialogWindow::ShowFolder(const std::string& folder) {
    const bool read = browser_.Enter(folder);
    // The list is filled after a failed read too, and then shows no rows. The name field is left
    // alone, so a name typed for saving survives a move to another folder.
    Fill();
    SetStatus(read ? "" : "This folder cannot be read.");
}

void OSIFileDialogWindow::Fill() {
    OSIControl* label = GetControl(kFolder);
    if (label) {
        const OSIString text =
            OSIShortenToWidth(this, browser_.Folder(), label->Rect().right - label->Rect().left, 0);
        label->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
    }
    list_->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, nullptr);
    // Room for the rows' indent and the selection band's margins.
    const int width = list_->Rect().right - list_->Rect().left - 32;
    // Rows go in one for one and in order, so a row number of the list is also an index into
    // Rows(). The slash after a folder is only for show and is not part of the row's name.
    for (const OSIFileBrowser::Row& row : browser_.Rows()) {
        const OSIString text =
            OSIShortenToWidth(this, row.folder ? row.name + "/" : row.name, width, 2);
        list_->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
    }
    const int32_t none = -1;
    list_->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &none);
    // A press remembered from the old rows must not pair with one on the same row number of the
    // new rows, or a single press would confirm.
    lastRow_ = -1;
}

void OSIFileDialogWindow::SetStatus(const std::string& text) {
    status_ = text;
    if (OSIControl* c = GetControl(kStatus)) {
        const OSIString s = Counted(text);
        c->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &s);
    }
}

void OSIFileDialogWindow::SetName(const std::string& text) {
    const OSIString s = Counted(text);
    GetControl(kName)->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &s);
}

std::string OSIFileDialogWindow::Name() {
    OSIString s;
    GetControl(kName)->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &s);
    return s.Std();
}

void OSIFileDialogWindow::SelectRow(int32_t row) {
    const auto& rows = browser_.Rows();
    if (rows.empty()) return;
    // The keys may ask for a row past either end: with a page of 9, Page Up from row 2 asks for -7
    // and gets 0.
    row = std::clamp(row, 0, int32_t(rows.size()) - 1);
    list_->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &row);
    // Scrolled so that the row shows whole.
    int32_t offset = 0;
    // Tag 1 of the list is its scroll offset, counted in the same units as kRowHeight.
    list_->GetValue(1, OSIControl::kFormatInt, &offset);
    const int32_t top = row * OSIControlList::kRowHeight;
    const int32_t seen = list_->VisibleRows() * OSIControlList::kRowHeight;
    int32_t wanted = offset;
    // Scrolls no further than needed. If rows were 16 high with 10 of them visible, seen would be
    // 160; from offset 0, row 12 ends at 208, so wanted becomes 208 - 160 = 48.
    if (top < offset) wanted = top;
    if (top + OSIControlList::kRowHeight > offset + seen)
        wanted = top + OSIControlList::kRowHeight - seen;
    if (wanted != offset) list_->SetValue(1, OSIControl::kFormatInt, &wanted);
    InvalRect(&list_->Rect());
    SetName(rows[size_t(row)].name);
}

void OSIFileDialogWindow::Confirm() {
    const std::string typed = Name();
    if (typed.empty()) {
        SetStatus(request_.saving ? "Type a name for the file." : "Choose a file.");
        return;
    }
    const std::string path = browser_.Resolve(typed);
    // The limit applies to the resolved path, so a short name in a deep folder can exceed it too.
    if (path.size() > size_t(OSIString::kMax)) {
        SetStatus("The path is longer than 255 bytes.");
        return;
    }
    const int kind = OSIPathKind(path);
    // A folder is entered and not answered, when saving as well. The name is cleared because it
    // would now resolve inside the new folder: "sub" typed in "/a" would mean "/a/sub/sub" at the
    // next OK.
    if (kind == 2) {
        ShowFolder(path);
        SetName("");
        return;
    }
    if (!request_.saving && kind != 1) {
        SetStatus("There is no file of that name.");
        return;
    }
    // Resolve drops a trailing slash, so "new/" would pass as a file called "new"; the typed text
    // is tested for it instead. It is not empty here, which back() needs.
    if (request_.saving &&
        (typed.back() == '/' || OSIPathKind(OSIFileBrowser::Parent(path)) != 2)) {
        SetStatus("There is no folder of that name.");
        return;
    }
    // A save onto an existing file gets this far without a question; asking about it is left to
    // AskYesNo, a separate call.
    answer_->confirmed = true;
    answer_->path = path;
    answer_->filterIndex = browser_.GetType() + 1;
    *lastFolder_ = OSIFileBrowser::Parent(path);
    Close();
}

void OSIFileDialogWindow::Close() {
    // The close is posted, not carried out here, because methods of this window are still running.
    OSIPostCloseWindow(this);
}

void OSIFileDialogWindow::ControlPressed(OSIEvent& e) {
    if (e.message != kList) return;
    const int32_t row = list_->RowAt(e.where);
    // A press on no row leaves the name and the remembered press as they were.
    if (row < 0) return;
    SetName(browser_.Rows()[size_t(row)].name);
    const float now = OSIGetSeconds();
    // Both presses must be on the same row, less than half a second apart: 10.0 and 10.3 confirm,
    // while 10.0 and 10.5 do not, and the later press then starts a new pair.
    if (row == lastRow_ && now - lastPress_ < kDoubleClickSeconds) {
        // Taken up once the press has been tracked.
        (void)OSIPostNotification(this, kOK);
        // Set far enough back that a third quick press starts a new pair and does not confirm
        // again.
        lastPress_ = -10.0f;
        return;
    }
    lastPress_ = now;
    lastRow_ = row;
}

void OSIFileDialogWindow::Notify(OSIEvent& e) {
    // Takes up the notification that ControlPressed posts for a double click.
    if (e.message == kOK) Confirm();
}

void OSIFileDialogWindow::ControlChanged(OSIEvent& e) {
    switch (e.message) {
    case kParent:
        ShowFolder(OSIFileBrowser::Parent(browser_.Folder()));
        break;
    case kHome:
        ShowFolder(OSIHomeFolder());
        break;
    case kType: {
        int32_t choice = 0;
        GetControl(kType)->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &choice);
        browser_.SetType(choice);
        ShowFolder(browser_.Folder());
        break;
    }
    case kOK:
        Confirm();
        break;
    case kCancel:
        Close();
        break;
    default:
        break;
    }
}

bool OSIFileDialogWindow::DialogKey(int32_t key) {
    // One row less than the list shows, so a row of the old page stays in view; at least 1, so
    // that the keys still move in a very short list.
    const int32_t page = std::max(1, list_->VisibleRows() - 1);
    switch (key) {
    case kOSIKeyEscape:
        Close();
        return true;
    case kOSIKeyUp:
        SelectRow(SelectedRow() < 0 ? 0 : SelectedRow() - 1);
        return true;
    case kOSIKeyDown:
        // With nothing selected the value is -1, so Down picks row 0; on the last row the clamp in
        // SelectRow keeps it there.
        SelectRow(SelectedRow() + 1);
        return true;
    case kOSIKeyPageUp:
        SelectRow(SelectedRow() - page);
        return true;
    case kOSIKeyPageDown:
        SelectRow(SelectedRow() + page);
        return true;
    default:
        return false;
    }
}

bool OSIControlsFileDialog::Run(const Request& request, std::string* path, int32_t* filterIndex) {
    // The window writes to this local through a pointer, so it must be gone before Run returns.
    // The check after the modal loop deletes it only if it is still listed, as a second delete
    // would free it twice.
    OSIFileDialogWindow::Answer answer;
    OSIFileDialogWindow* w = OSICreate<OSIFileDialogWindow>(request, &lastFolder_, &answer);
    if (!w) return false;
    gOSIEvent.RunModal(w);
    // A loop that ended without the window's own close (no desk left) takes it down here.
    if (OSIWindow::IsInList(w)) delete w;
    // After Cancel or Escape the caller's path and filterIndex keep their old values.
    if (!answer.confirmed) return false;
    *path = answer.path;
    *filterIndex = answer.filterIndex;
    return true;
}

bool OSIControlsFileDialog::AskYesNo(const std::string& question, const std::string& title) {
    return OSIQuestionWindow::Ask(question, title);
}

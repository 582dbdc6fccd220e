// The file dialogs' filter, placement and answers: which records accept the opened file, the
// saved name with the chosen type's extension, and the replace question.
#include "platform/windows/OSIFileDialog.h"

#include <cstring>

#include "platform/host/kernel/HostFolders.h"
#include "platform/io/OSIFile.h"
#include "platform/windows/OSIScreen.h"
#include "platform/windows/OSIWindow.h"

namespace {
OSIFileDialogUI* gFileDialogs = nullptr;

// Appends a zero-terminated text when it fits, keeping room for the final zero.
bool AppendText(char* buffer, int32_t* at, std::string_view text) {
    if (*at + int32_t(text.size()) + 1 >= kOSIFileFilterSize) return false;
    std::memcpy(buffer + *at, text.data(), text.size());
    *at += int32_t(text.size());
    buffer[(*at)++] = 0;
    return true;
}

// One label and pattern pair; nothing of it stays when it does not fit.
bool AppendPair(char* buffer, int32_t* at, std::string_view label, const PlugInRecord* first,
                const PlugInRecord* onlyThis) {
    const int32_t start = *at;
    if (!AppendText(buffer, at, label)) return false;
    for (const PlugInRecord* r = first; r; r = r->queryNext) {
        if (onlyThis && r != onlyThis) continue;
        if (!r->AppendFilterPatterns(buffer, kOSIFileFilterSize - 2, at)) {
            *at = start;
            return false;
        }
    }
    if (*at + 2 > kOSIFileFilterSize) {
        *at = start;
        return false;
    }
    buffer[(*at)++] = 0;
    return true;
}
} // namespace

void OSISetFileDialogUI(OSIFileDialogUI* ui) {
    gFileDialogs = ui;
}

OSIFileDialogUI* OSIGetFileDialogUI() {
    return gFileDialogs;
}

int32_t OSIBuildFileFilter(const PlugInRecord* records, char* buffer, bool withAll) {
    int32_t at = 0;
    if (withAll) (void)AppendPair(buffer, &at, "All Types", records, nullptr);
    for (const PlugInRecord* r = records; r; r = r->queryNext)
        (void)AppendPair(buffer, &at, r->name.View(), r, r); // a pair that does not fit is left out
    buffer[at++] = 0;
    return at;
}

void OSICenterFileDialog(OSIWindow* dialog) {
    const OSIRect frame = dialog->GetFrameRect();
    const OSIPoint screen = OSIGetScreenSize();
    const OSIPoint content = dialog->GetContentOrigin();
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    // MoveTo places the content; the frame follows it.
    OSIPoint at;
    at.Set((screen.h - w) / 2 + (content.h - frame.left),
           (screen.v - h) / 3 + (content.v - frame.top));
    dialog->MoveTo(at);
}

bool OSIReplaceExtension(const std::string& chosen, const std::string& extension,
                         std::string* out) {
    const size_t slash = chosen.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (nameStart >= chosen.size()) return false; // no name, or a folder
    const size_t dot = chosen.rfind('.');
    std::string base =
        dot != std::string::npos && dot >= nameStart ? chosen.substr(0, dot) : chosen;
    if (base.size() == nameStart) return false; // nothing left of the name but its extension
    *out = base + extension;
    return out->size() <= 255;
}

OSIErr OSIFile::OpenDialog(PlugInRecord* records, PlugInRecord** accepted, const OSIString* title) {
    *accepted = nullptr;
    OSIFileDialogUI* ui = gFileDialogs;
    if (!ui) return kOSIErrOpen;
    char filter[kOSIFileFilterSize];
    (void)OSIBuildFileFilter(records, filter, true);
    OSIFileDialogUI::Request request;
    request.filter = filter;
    if (title) request.title = title->Std();
    std::string chosen;
    int32_t index = 0;
    if (!ui->Run(request, &chosen, &index)) return kOSIErrOpen;
    if (SetPath(chosen) != kOSINoErr) return kOSIErrOpen;
    // The query chain is reused: each accepting record goes to the head of the out chain.
    PlugInRecord* out = nullptr;
    for (PlugInRecord* r = records; r;) {
        PlugInRecord* next = r->queryNext;
        if (r->MatchesFileName(path_)) {
            r->queryNext = out;
            out = r;
        }
        r = next;
    }
    *accepted = out;
    return kOSINoErr;
}

OSIErr OSIFile::SaveDialog(PlugInRecord* records, PlugInRecord** chosenRecord) {
    OSIFileDialogUI* ui = gFileDialogs;
    if (!ui) return kOSIErrOpen;
    const OSIString remembered = path_;
    char filter[kOSIFileFilterSize];
    (void)OSIBuildFileFilter(records, filter, false);
    OSIFileDialogUI::Request request;
    request.filter = filter;
    request.saving = true;
    request.proposed = path_.Std();
    std::string chosen;
    int32_t index = 0;
    if (!ui->Run(request, &chosen, &index)) return kOSIErrOpen;
    if (HostPathKind(chosen) == 2) return kOSIErrOpen; // a folder is no file to save into
    PlugInRecord* record = records;
    for (int32_t i = 1; record && i < index; ++i)
        record = record->queryNext;
    if (index < 1 || !record) return kOSIErrOpen;
    OSIString extension;
    record->GetDefaultExtension(&extension);
    std::string named;
    if (!OSIReplaceExtension(chosen, extension.Std(), &named)) return kOSIErrOpen;
    if (HostPathKind(named) == 2) return kOSIErrOpen;
    if (SetPath(named) != kOSINoErr) return kOSIErrOpen;
    if (HostPathKind(named) == 1 &&
        !ui->AskYesNo(named + " already exists.\nDo you want to replace it?", "Save As")) {
        path_ = remembered;
        return kOSIErrOpen;
    }
    *chosenRecord = record;
    return kOSINoErr;
}

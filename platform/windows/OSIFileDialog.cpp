// The file dialogs' filter, placement and answers: which records accept the opened file, the
// saved name with the chosen type's extension, and the replace question.
#include "platform/windows/OSIFileDialog.h"

#include <string_view>

#include "platform/host/kernel/HostFolders.h"
#include "platform/io/OSIFile.h"
#include "platform/windows/OSIScreen.h"
#include "platform/windows/OSIWindow.h"

namespace {
// Turns a chain of file-type records into a filter text, runs the installed dialogs with it and
// turns the answer into a path and records. Opening matches the chosen file's name against the
// records; saving takes the chosen filter entry as a position in the chain, so pairs and records
// must keep the same order. Having no dialogs installed, a cancel and a failure all return
// kOSIErrOpen.
OSIFileDialogUI* gFileDialogs = nullptr;

// One label and pattern pair.
void AppendPair(std::string* out, std::string_view label, const PlugInRecord* first,
                const PlugInRecord* onlyThis) {
    out->append(label);
    out->push_back(0);
    // With onlyThis null, the patterns of the whole chain run together in one pair.
    for (const PlugInRecord* r = first; r; r = r->queryNext)
        if (!onlyThis || r == onlyThis) r->AppendFilterPatterns(out);
    out->push_back(0);
}
} // namespace

void OSISetFileDialogUI(OSIFileDialogUI* ui) {
    gFileDialogs = ui;
}

OSIFileDialogUI* OSIGetFileDialogUI() {
    return gFileDialogs;
}

std::string OSIBuildFileFilter(const PlugInRecord* records, bool withAll) {
    std::string filter;
    if (withAll) AppendPair(&filter, "All Types", records, nullptr);
    for (const PlugInRecord* r = records; r; r = r->queryNext)
        AppendPair(&filter, r->name.View(), r, r);
    filter.push_back(0);
    return filter;
}

void OSICenterFileDialog(OSIWindow* dialog) {
    const OSIRect frame = dialog->GetFrameRect();
    const OSIPoint screen = OSIGetScreenSize();
    const OSIPoint content = dialog->GetContentOrigin();
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    // MoveTo places the content; the frame follows it.
    OSIPoint at;
    // On a screen 1024 wide, a frame 400 wide belongs at 312; if its content starts 1 further
    // right, MoveTo gets 313.
    at.Set((screen.h - w) / 2 + (content.h - frame.left),
           (screen.v - h) / 3 + (content.v - frame.top));
    dialog->MoveTo(at);
}

bool OSIReplaceExtension(const std::string& chosen, const std::string& extension,
                         std::string* out) {
    const size_t slash = chosen.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (nameStart >= chosen.size()) return false; // no name, or a folder
    // A dot before the name belongs to a folder: in "/a.b/song" it is at 2 and the name starts at
    // 5, so nothing is cut off.
    const size_t dot = chosen.rfind('.');
    std::string base =
        dot != std::string::npos && dot >= nameStart ? chosen.substr(0, dot) : chosen;
    if (base.size() == nameStart) return false; // nothing left of the name but its extension
    *out = base + extension;
    // The limit counts the whole path, and out is already written when it fails.
    return out->size() <= 255;
}

OSIErr OSIFile::OpenDialog(PlugInRecord* records, PlugInRecord** accepted, const OSIString* title) {
    *accepted = nullptr;
    OSIFileDialogUI* ui = gFileDialogs;
    if (!ui) return kOSIErrOpen;
    const std::string filter = OSIBuildFileFilter(records, true);
    OSIFileDialogUI::Request request;
    // The request only points into filter, which must therefore live until Run returns.
    request.filter = filter.c_str();
    if (title) request.title = title->Std();
    std::string chosen;
    int32_t index = 0;
    if (!ui->Run(request, &chosen, &index)) return kOSIErrOpen;
    if (SetPath(chosen) != kOSINoErr) return kOSIErrOpen;
    // The query chain is reused: each accepting record goes to the head of the out chain.
    PlugInRecord* out = nullptr;
    for (PlugInRecord* r = records; r;) {
        // The link is read before it is overwritten. Matches come out reversed: if A and C of A,
        // B, C match, the result is C, then A. No match still returns kOSINoErr, with a null
        // chain.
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
    const std::string filter = OSIBuildFileFilter(records, false);
    OSIFileDialogUI::Request request;
    request.filter = filter.c_str();
    request.saving = true;
    request.proposed = path_.Std();
    std::string chosen;
    int32_t index = 0;
    if (!ui->Run(request, &chosen, &index)) return kOSIErrOpen;
    if (HostPathKind(chosen) == 2) return kOSIErrOpen; // a folder is no file to save into
    PlugInRecord* record = records;
    // Without an "All Types" pair, entry 1 is the first record and entry 3 is two links on; an
    // index past the chain ends at null.
    for (int32_t i = 1; record && i < index; ++i)
        record = record->queryNext;
    if (index < 1 || !record) return kOSIErrOpen;
    OSIString extension;
    record->GetDefaultExtension(&extension);
    std::string named;
    if (!OSIReplaceExtension(chosen, extension.Std(), &named)) return kOSIErrOpen;
    // The new extension may name something else on disk, so the kind is checked again and the
    // replace question uses this final name.
    if (HostPathKind(named) == 2) return kOSIErrOpen;
    if (SetPath(named) != kOSINoErr) return kOSIErrOpen;
    if (HostPathKind(named) == 1 &&
        !ui->AskYesNo(named + " already exists.\nDo you want to replace it?", "Save As")) {
        // SetPath has already changed the path, so a No puts the old one back.
        path_ = remembered;
        return kOSIErrOpen;
    }
    *chosenRecord = record;
    return kOSINoErr;
}

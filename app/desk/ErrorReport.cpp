#include "app/desk/ErrorReport.h"

#include <memory>
#include <string>

#include "app/desk/AppDeskWindow.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIThread.h"
#include "platform/io/OSIFile.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIFolders.h"
#include "plugins/sdk/PIProtocol.h"

namespace {
constexpr int16_t kErrorStrings = 1000;
constexpr int16_t kFileStrings = 1002;
constexpr int16_t kDamagedStrings = 1008;
std::unique_ptr<OSIStringList> gErrorStrings;
// The text of the last failure shown, so that a success clears that and nothing else. Under
// the global mutex: reports come from worker threads too.
OSIString gLastReport;
// Of the last failure naming a file: its sentence and the file, fitted to the line again when
// the bar beside the line changes.
OSIString gLastPattern;
std::string gLastFile;

// Why a file failed, by the entry of the file messages it takes for each action.
enum Reason : int32_t {
    kGeneral,
    kMemory,
    kIO,
    kMissing,
    kNotAFile,
    kContent,
    kTooLarge,
    kReasons
};
constexpr int8_t kEntries[4][kReasons] = {
    // general, memory, I/O, missing, not a regular file, content, too large
    {0, 1, 2, 3, 4, 0, 19},       // open
    {5, 6, 7, 8, 9, 10, 20},      // import
    {11, 12, 11, 11, 13, 18, 18}, // save
    {14, 15, 14, 14, 16, 17, 17}, // export
};

int16_t Low16(int32_t status) {
    return int16_t(uint16_t(uint32_t(status) & 0xFFFF));
}

Reason ReasonFor(FileAction action, int16_t status, const std::string& path) {
    if (status == kOSIErrNotAFile) return kNotAFile;
    const bool reading = action == FileAction::kOpen || action == FileAction::kImport;
    const int kind = OSIPathKind(path);
    if (reading && kind == 0) return kMissing;
    if (kind != 0 && !OSIIsRegularFile(path)) return kNotAFile;
    switch (status) {
    case kOSIErrMemory:
        return kMemory;
    case kOSIErrIO:
        return kIO;
    case kPIErrContentRefused:
        return kContent;
    case kPIErrTooLarge:
        return kTooLarge;
    default:
        return kGeneral;
    }
}

int EntryFor(int16_t status) {
    switch (status) {
    case 257:
        return 0;
    case 258: // a record too large, said as such (entry 1 stays the general failure)
        return 6;
    case 259:
        return 2;
    case 19248:
        return 3;
    case 513:
        return 4;
    default:
        return -1;
    }
}

// A failure's text on the line, remembered as the last one shown.
void Show(const OSIString& text) {
    if (!gAppDesk) return;
    {
        OSIGlobalLock lock;
        gLastReport = text;
        gLastFile.clear();
    }
    gAppDesk->SetMessage(text);
}

// The message with the file in place of ^0: whole when the sentence then shows whole and fits
// a counted string, else as much of its end as does, after an ellipsis.
OSIString WithFile(const OSIString& pattern, const std::string& file) {
    // The message keeping the last `keep` bytes of the file, and whether it fits.
    const auto make = [&](size_t keep) {
        const std::string shown =
            keep == file.size() ? file : "\x85" + file.substr(file.size() - keep);
        OSIString name, text = pattern;
        name.SetBytes(shown.data(), int(shown.size()));
        text.ReplaceParam(0, name);
        const bool counted = size_t(pattern.Length()) - 2 + shown.size() <= size_t(OSIString::kMax);
        return std::make_pair(text, counted && (!gAppDesk || gAppDesk->MessageFits(text)));
    };
    const auto whole = make(file.size());
    if (whole.second) return whole.first;
    // Kept ends of lo bytes fit (or lo is 0), of hi bytes do not.
    size_t lo = 0, hi = file.size();
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (make(mid).second)
            lo = mid;
        else
            hi = mid;
    }
    return make(lo).first;
}

void ShowWithFile(const OSIString& pattern, const std::string& file) {
    if (!gAppDesk) return;
    const OSIString text = WithFile(pattern, file);
    {
        OSIGlobalLock lock;
        gLastReport = text;
        gLastPattern = pattern;
        gLastFile = file;
    }
    gAppDesk->SetMessage(text);
}
} // namespace

[[nodiscard]] OSIErr LoadErrorStrings() {
    gErrorStrings.reset(OSIStringList::Create(kErrorStrings));
    return gErrorStrings ? kOSINoErr : kOSIErrMemory;
}

[[nodiscard]] OSIErr FreeErrorStrings() {
    gErrorStrings.reset();
    return kOSINoErr;
}

void ReportError(int32_t status) {
    const int16_t s = Low16(status);
    if (s != 0) OSIBeep();
    if (!gErrorStrings || s == 0) return;
    const int entry = EntryFor(s);
    Show(entry >= 0 ? gErrorStrings->GetItem(entry) : OSIString());
}

void ReportErrorEntry(int32_t entry) {
    OSIBeep();
    if (gErrorStrings) Show(gErrorStrings->GetItem(entry));
}

void ReportUndoError(int32_t status) {
    const int16_t s = Low16(status);
    if (s == 0) return;
    ReportErrorEntry(s == kOSIErrMemory ? 7 : s == 258 ? 8 : 9);
}

void ReportFileError(FileAction action, int32_t status, const OSIFileSpec& file, FileKind kind) {
    const int16_t s = Low16(status);
    if (s == 0) return;
    OSIBeep();
    if (!gAppDesk) return;
    std::unique_ptr<OSIStringList> lines(OSIStringList::Create(kFileStrings));
    if (!lines) return;
    const std::string path = file.PathStd();
    OSIString pattern = lines->GetItem(kEntries[int32_t(action)][ReasonFor(action, s, path)]);
    static const char* const kKinds[] = {"document", "picture", "movie", "material", "swatch",
                                            "task"};
    pattern.ReplaceParam(1, OSIString(kKinds[int32_t(kind)]));
    OSIString name;
    if (action == FileAction::kOpen || action == FileAction::kImport) file.GetName(&name);
    ShowWithFile(pattern, name.IsEmpty() ? path : name.Std());
}

void ReportOpenError(int32_t status, const OSIFileSpec& file, FileKind kind) {
    ReportFileError(FileAction::kOpen, status, file, kind);
}

void ReportSaveError(int32_t status, const OSIFileSpec& file) {
    ReportFileError(FileAction::kSave, status, file);
}

void ClearMessageLine() {
    if (!gAppDesk) return;
    bool failureShown;
    {
        OSIGlobalLock lock;
        failureShown = !gLastReport.IsEmpty() && gAppDesk->GetMessage() == gLastReport;
        if (failureShown) gLastFile.clear();
    }
    if (failureShown) gAppDesk->SetMessage(OSIString());
}

void RefitMessageLine() {
    if (!gAppDesk) return;
    OSIString text;
    {
        OSIGlobalLock lock;
        if (gLastFile.empty() || !(gAppDesk->GetMessage() == gLastReport)) return;
        text = WithFile(gLastPattern, gLastFile);
        if (text == gLastReport) return;
        gLastReport = text;
    }
    gAppDesk->SetMessage(text);
}

void ReportDamagedFile(const OSIFileSpec& file, DamagedFile what) {
    OSIBeep();
    if (!gAppDesk) return;
    std::unique_ptr<OSIStringList> lines(OSIStringList::Create(kDamagedStrings));
    if (!lines) return;
    ShowWithFile(lines->GetItem(int32_t(what)), file.PathStd());
}

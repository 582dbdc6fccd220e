#include "app/desk/ErrorReport.h"

#include <memory>

#include "app/desk/AppDeskWindow.h"
#include "platform/app/OSIMain.h"
#include "platform/io/OSIFile.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIFolders.h"

namespace {
constexpr int16_t kErrorStrings = 1000;
constexpr int16_t kFileStrings = 1002;
constexpr int16_t kDamagedStrings = 1008;
std::unique_ptr<OSIStringList> gErrorStrings;

// Entries of the file messages.
enum FileEntry : int32_t {
    kOpenDamaged = 0,
    kOpenTooLarge,
    kOpenUnreadable,
    kOpenMissing,
    kSaveNotAFile,
    kSaveMemory,
    kSaveFailed,
};

int16_t Low16(int32_t status) {
    return int16_t(uint16_t(uint32_t(status) & 0xFFFF));
}

// A path for the message line: a long one keeps its end, where the file's name is.
OSIString PathForLine(const std::string& path) {
    constexpr size_t kKeep = 120;
    const std::string shown =
        path.size() <= kKeep ? path : "\x85" + path.substr(path.size() - kKeep);
    OSIString s;
    s.SetBytes(shown.data(), int(shown.size()));
    return s;
}

// Beeps and shows entry `entry` of a list of file messages with its parameters.
void ShowFileMessage(int32_t entry, const OSIString& first, const OSIString& second,
                     int16_t list = kFileStrings) {
    OSIBeep();
    if (!gAppDesk) return;
    std::unique_ptr<OSIStringList> lines(OSIStringList::Create(list));
    if (!lines) return;
    OSIString text = lines->GetItem(entry);
    text.ReplaceParam(0, first);
    text.ReplaceParam(1, second);
    gAppDesk->SetMessage(text);
}

int EntryFor(int16_t status) {
    switch (status) {
    case 257:
        return 0;
    case 258:
        return 1;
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
    const OSIString text = entry >= 0 ? gErrorStrings->GetItem(entry) : OSIString();
    if (gAppDesk) gAppDesk->SetMessage(text);
}

void ReportErrorEntry(int32_t entry) {
    OSIBeep();
    if (gErrorStrings && gAppDesk) gAppDesk->SetMessage(gErrorStrings->GetItem(entry));
}

void ReportOpenError(int32_t status, const OSIFileSpec& file, FileKind kind) {
    const int16_t s = Low16(status);
    if (s == 0) return;
    static const char* const kKinds[] = {"document", "picture", "movie", "material"};
    int32_t entry = kOpenDamaged;
    if (OSIPathKind(file.PathStd()) == 0)
        entry = kOpenMissing;
    else if (s == kOSIErrMemory)
        entry = kOpenTooLarge;
    else if (s == kOSIErrIO)
        entry = kOpenUnreadable;
    OSIString name;
    file.GetName(&name);
    ShowFileMessage(entry, name, OSIString(kKinds[int32_t(kind)]));
}

void ReportSaveError(int32_t status, const OSIFileSpec& file) {
    const int16_t s = Low16(status);
    if (s == 0) return;
    const int32_t entry = s == kOSIErrNotAFile ? kSaveNotAFile
                          : s == kOSIErrMemory ? kSaveMemory
                                               : kSaveFailed;
    ShowFileMessage(entry, PathForLine(file.PathStd()), OSIString());
}

void ClearMessageLine() {
    if (gAppDesk) gAppDesk->SetMessage(OSIString());
}

void ReportDamagedFile(const OSIFileSpec& file, DamagedFile what) {
    ShowFileMessage(int32_t(what), PathForLine(file.PathStd()), OSIString(), kDamagedStrings);
}

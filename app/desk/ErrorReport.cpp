#include "app/desk/ErrorReport.h"

#include <memory>

#include "app/desk/AppDeskWindow.h"
#include "platform/app/OSIMain.h"
#include "platform/types/OSIStringList.h"

namespace {
constexpr int16_t kErrorStrings = 1000;
std::unique_ptr<OSIStringList> gErrorStrings;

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
    const auto s = int16_t(uint16_t(uint32_t(status) & 0xFFFF));
    if (s != 0) OSIBeep();
    if (!gErrorStrings || s == 0) return;
    const int entry = EntryFor(s);
    const OSIString text = entry >= 0 ? gErrorStrings->GetItem(entry) : OSIString();
    if (gAppDesk) gAppDesk->SetMessage(text);
}

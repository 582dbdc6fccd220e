// Texts read from STRN string-list resources: one indexed string. The value types themselves
// (platform/types) know nothing of files.
#include "platform/io/OSIFile.h"
#include "platform/types/OSIString.h"

void OSIString::GetIndString(int16_t resource, int16_t index) {
    Clear();
    OSIFile file;
    if (file.SetToResource("STRN"_4cc, resource) != kOSINoErr) return;
    if (file.Open(0) != kOSINoErr) return;
    uint8_t nameLen = 0;
    int32_t count = 0;
    if (file.ReadByte(&nameLen) || file.Seek(1, nameLen) || file.ReadLong(&count)) return;
    if (index < 0 || index >= count) return;
    // Each entry is read into a work copy so a failed read keeps the last complete entry.
    OSIString work = *this;
    for (int i = 0; i <= index; ++i) {
        if (file.ReadMultiLangString(&work) != kOSINoErr) return;
        *this = work;
    }
}

// Texts read from STRN string-list resources: a whole list and one indexed string. The value
// types themselves (platform/types) know nothing of files.
#include "platform/io/OSIFile.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSIStringList.h"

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

OSIErr OSIStringList::LoadFromResource(int16_t resource) {
    OSIFile file;
    if (file.SetToResource("STRN"_4cc, resource) != kOSINoErr || file.Open(0) != kOSINoErr)
        return kOSIErrOpen;
    uint8_t nameLen = 0;
    int32_t count = 0;
    if (OSIErr err = file.ReadByte(&nameLen)) return err;
    if (OSIErr err = file.Seek(1, nameLen)) return err;
    if (OSIErr err = file.ReadLong(&count)) return err;
    // Every entry takes at least its language-count byte.
    if (count < 0 || count > kOSIStringListMaxItems - count_ ||
        count > file.Length() - file.Position())
        return kOSIErrOpen;
    const int32_t countBefore = count_, usedBefore = used_;
    // The work string is kept between entries: an entry without the current language
    // repeats the previous entry's text.
    OSIString work;
    for (int32_t i = 0; i < count; ++i) {
        OSIString next = work;
        if (OSIErr err = file.ReadMultiLangString(&next)) return err;
        work = next;
        if (!Add(work)) {
            count_ = countBefore;
            used_ = usedBefore;
            cursorIndex_ = cursorOffset_ = 0;
            return kOSIErrOpen;
        }
    }
    return kOSINoErr;
}

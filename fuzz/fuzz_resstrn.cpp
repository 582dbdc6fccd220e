// The resource editor's reader of STRN string lists.
#include "fuzz/FuzzResEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzresedit::RoundTrip<OSIResSTRN>(data, size, [](OSIResSTRN& r) {
        r.AddString();
        r.RemoveString(0);
        r.SyncLanguages();
        // The count is the chain's length.
        FuzzTrap(r.GetString(r.count) != nullptr || (r.count > 0 && !r.GetString(r.count - 1)));
    });
    return 0;
}

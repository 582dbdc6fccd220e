// The resource editor's reader of WIND window templates.
#include "fuzz/FuzzResEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzresedit::RoundTrip<OSIResWIND>(data, size,
                                       [](OSIResWIND& r) { r.description->SortControls(); });
    return 0;
}

// The single-instance hand-over message a running instance receives from a second start.
#include "platform/host/HostInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HostInstanceMessage m;
    if (HostDecodeInstanceMessage(data, size, &m)) {
        if (m.path.size() > kHostInstanceMaxPath) __builtin_trap();
        // What decodes must encode back to the same bytes.
        const std::string again = HostEncodeInstanceMessage(m);
        if (again.size() != size || again.compare(0, size, reinterpret_cast<const char*>(data), size))
            __builtin_trap();
    }
    return 0;
}

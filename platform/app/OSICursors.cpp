// Cursors 100-107 made from their text shapes and switched through the host.
#include "platform/app/OSICursors.h"

#include "platform/app/OSICursorShapes.h"
#include "platform/host/Host.h"

namespace {
int16_t gCurrent = -1;
}

void OSICursorPixels(int16_t index, uint32_t argb[32 * 32]) {
    const OSICursorShape& shape = OSIGetCursorShape(index);
    for (int y = 0; y < 32; ++y) {
        const char* row = shape.rows[y];
        bool ended = false; // a short row is transparent from its end
        for (int x = 0; x < 32; ++x) {
            const char c = ended ? '.' : row[x];
            if (c == '\0') ended = true;
            argb[y * 32 + x] = c == '#' ? 0xFF000000u : c == 'o' ? 0xFFFFFFFFu : 0u;
        }
    }
}

[[nodiscard]] OSIErr OSILoadCursors() {
    for (int16_t i = 0; i < kOSICursorCount; ++i) {
        uint32_t argb[32 * 32];
        OSICursorPixels(i, argb);
        const OSICursorShape& shape = OSIGetCursorShape(i);
        if (!HostDefineCursor(i, argb, shape.hotX, shape.hotY)) return kOSIErrMemory;
    }
    return kOSINoErr;
}

void OSIFreeCursors() {}

void OSISetCursor(int16_t index) {
    if (index < 0 || index >= kOSICursorCount) return;
    // The host may have shown another cursor meanwhile; only then is the same one set again.
    if (index == gCurrent && HostCursorShape() == index) return;
    gCurrent = index;
    HostSetCursorShape(index);
}

int16_t OSICurrentCursor() {
    return gCurrent;
}

// Pen state carried by event records: pressure (negative for the eraser) and tilt, refreshed
// from the newest tablet packet. Without a tablet it reads as full pressure and no tilt.
#pragma once
#include <cstdint>

#include "platform/host/HostTablet.h"

struct OSITabletState {
    int32_t inProximity = 0;
    float pressure = 1.0f;
    float tiltX = 0.0f;
    float tiltY = 0.0f;
    float reserved = 0.0f;

    // Refreshes pressure and tilt from the newest queued packet.
    void ReadPacket();
};

// Opens the tablet on the desk window; a missing tablet leaves it closed. Always 0.
int16_t OSIOpenTablet();
void OSICloseTablet();
bool OSITabletIsOpen();
void OSISetTabletProximity(OSITabletState* state, uintptr_t wParam, intptr_t lParam);

// The packet-to-state rule: pressure and tilt of one packet for a device.
void OSITabletFromPacket(const HostTabletPacket& packet, const HostTabletInfo& device,
                         float* pressure, float* tiltX, float* tiltY);

// Pen tablet input from the X server (XInput2 valuators of a stylus or eraser device). The
// host turns the pen's raw values into packets of a fixed form: cursor index (1 pen tip,
// 2 eraser), pressure 0..pressure maximum, azimuth in tenths of a degree (range 3600) and
// altitude in tenths of a degree above the tablet (maximum 900 for a vertical pen).
#pragma once
#include <cstdint>

#include "platform/host/HostTypes.h"

struct HostTabletPacket {
    uint32_t cursor = 0;
    uint32_t pressure = 0;
    int32_t azimuth = 0;
    int32_t altitude = 0;
    int32_t twist = 0;
};

struct HostTabletInfo {
    int32_t pressureMax = 0;   // 0: no pressure data
    int32_t azimuthRange = 0;  // 0 with altitudeMax 0: no orientation data
    int32_t altitudeMax = 0;
};

// The host posts WT_PACKET to the desk when a packet is queued, and WT_PROXIMITY (low word of
// lParam 1 or 0) when the pen enters or leaves the tablet.

struct HostWindow;
// Opens the tablet for the desk window: false when there is no X display or no pen device.
bool HostTabletOpen(HostWindow* desk, HostTabletInfo* info);
void HostTabletClose();
bool HostTabletIsOpen();
// The open device's ranges.
HostTabletInfo HostTabletDevice();
// Takes up to max queued packets, oldest first; returns how many.
int HostTabletPackets(HostTabletPacket* out, int max);
// For tests and back ends without a device: queue a packet as if the pen had sent it.
void HostTabletInject(const HostTabletInfo& info, const HostTabletPacket& packet);

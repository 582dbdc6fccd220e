/*
 * Turns raw tablet packets into the pressure and tilt held in event records. ReadPacket fetches
 * what is queued and gives the newest packet to OSITabletFromPacket, which scales it by the
 * device's ranges. The desk window must exist before OSIOpenTablet can open anything, and
 * ReadPacket uses packets only while the proximity flag is set.
 */
#include "platform/events/OSITablet.h"

#include <algorithm>
#include <cmath>

#include "platform/windows/OSIWindow.h"

namespace {
constexpr int kPacketBuffer = 64;
}  // namespace

void OSITabletFromPacket(const HostTabletPacket& packet, const HostTabletInfo& device,
                         float* pressure, float* tiltX, float* tiltY) {
    float p = 1.0f;
    if (device.pressureMax != 0) {
        p = float(packet.pressure) / float(device.pressureMax);
        p = std::clamp(p, 0.0f, 1.0f);
    }
    float tx = 0.0f, ty = 0.0f;
    if (device.azimuthRange != 0 && device.altitudeMax != 0) {
        // Azimuth and altitude are unsigned on the wire: a negative altitude counts as huge.
        const float angle = float(uint32_t(packet.azimuth)) / float(device.azimuthRange) * 6.2831855f;
        const float t = float(uint32_t(packet.altitude)) / float(device.altitudeMax);
        // Full altitude gives no tilt. At half, t is 0.5, m is 0.75 and the tilt length about
        // 0.87.
        const float m = std::clamp(1.0f - t * t, 0.0f, 1.0f);
        const float s = std::sqrt(m);
        tx = s * std::sin(angle);
        ty = s * std::cos(angle);
    }
    switch (packet.cursor) {
    case 1:
    case 4: break;
    case 2:
    // The sign marks these cursors: half pressure becomes -0.5.
    case 5: p = -p; break;
    default: p = 1.0f; break;  // pucks
    }
    *pressure = p;
    *tiltX = tx;
    *tiltY = ty;
}

void OSITabletState::ReadPacket() {
    if (!OSITabletIsOpen() || !inProximity) {
        pressure = 1.0f;
        tiltX = tiltY = 0.0f;
        reserved = 0.0f;
        return;
    }
    HostTabletPacket packets[kPacketBuffer];
    const int n = HostTabletPackets(packets, kPacketBuffer);
    // With no new packet the previous values stand.
    if (n == 0) return;
    OSITabletFromPacket(packets[n - 1], HostTabletDevice(), &pressure, &tiltX, &tiltY);
}

int16_t OSIOpenTablet() {
    OSIWindow* desk = OSIWindow::FindByFlags(OSIWindow::kDesk);
    HostTabletInfo device;
    if (desk) HostTabletOpen(desk->GetHandle(), &device);
    return 0;
}

void OSICloseTablet() { HostTabletClose(); }

bool OSITabletIsOpen() { return HostTabletIsOpen(); }

void OSISetTabletProximity(OSITabletState* state, uintptr_t, intptr_t lParam) {
    // Only the low word counts, so 0x00010000 reads as out of proximity.
    state->inProximity = (uint32_t(lParam) & 0xFFFF) != 0 ? 1 : 0;
}

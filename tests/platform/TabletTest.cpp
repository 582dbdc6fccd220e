/*
 * Checks how raw tablet packets become pen pressure and tilt, first through the conversion
 * function alone and then through a state object fed from a queue of injected packets. The state
 * reads that queue only while the pen is in proximity and otherwise reports full pressure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/events/OSITablet.h"

namespace {
struct Packet {
    uint32_t cursor, pressure;
    int32_t azimuth, altitude;
};
}  // namespace

TEST(Tablet, PacketToPenStateTable) {
    // Maximum pressure, then the azimuth and altitude ranges in tenths of a degree. A zero means
    // the device lacks that measurement: pressure then reads 1 and tilt 0.
    const HostTabletInfo pen{1024, 3600, 900};
    const HostTabletInfo noTilt{1024, 0, 0};
    const HostTabletInfo noPressure{0, 3600, 900};
    struct Case {
        const char* what;
        HostTabletInfo device;
        Packet packet;
        // Cursors 2 and 5 are erasers and give negative pressure; 0 and 3 are pucks and give 1
        // whatever the packet says. At altitude 450 of 900 the tilt length is sqrt(1 - 0.5 * 0.5)
        // = 0.866, not the cosine of 45 degrees.
        float pressure, tiltX, tiltY;
    } cases[] = {
        {"tip at half pressure", pen, {1, 512, 0, 900}, 0.5f, 0, 0},
        {"eraser at half pressure", pen, {2, 512, 0, 900}, -0.5f, 0, 0},
        {"second eraser kind", pen, {5, 256, 0, 900}, -0.25f, 0, 0},
        {"over the maximum", pen, {1, 5000, 0, 900}, 1.0f, 0, 0},
        {"vertical pen", pen, {1, 1024, 1234, 900}, 1.0f, 0, 0},
        {"flat at azimuth 0", pen, {1, 1024, 0, 0}, 1.0f, 0, 1},
        {"flat at azimuth 90", pen, {4, 1024, 900, 0}, 1.0f, 1, 0},
        {"45 degrees at azimuth 180", pen, {1, 1024, 1800, 450}, 1.0f, 0, -0.8660254f},
        {"negative altitude: no tilt", pen, {1, 1024, 0, -5}, 1.0f, 0, 0},
        {"puck", pen, {0, 3, 0, 0}, 1.0f, 0, 1},
        {"other puck", pen, {3, 3, 0, 900}, 1.0f, 0, 0},
        {"device without orientation", noTilt, {1, 512, 0, 0}, 0.5f, 0, 0},
        {"device without pressure", noPressure, {1, 7, 0, 900}, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        const HostTabletPacket p{c.packet.cursor, c.packet.pressure, c.packet.azimuth,
                                 c.packet.altitude, 0};
        float pressure, tx, ty;
        OSITabletFromPacket(p, c.device, &pressure, &tx, &ty);
        EXPECT_NEAR(pressure, c.pressure, 1e-6) << c.what;
        EXPECT_NEAR(tx, c.tiltX, 1e-5) << c.what;
        EXPECT_NEAR(ty, c.tiltY, 1e-5) << c.what;
    }
}

TEST(Tablet, StateReadsNewestPacketOnlyInProximity) {
    OSITabletState state;
    EXPECT_EQ(state.pressure, 1.0f);
    EXPECT_EQ(state.inProximity, 0);
    const HostTabletInfo pen{1000, 3600, 900};
    // Both packets are queued before the pen is in proximity, so the later read must skip the
    // older 100 and return 700 / 1000.
    HostTabletInject(pen, {1, 100, 0, 900, 0});
    HostTabletInject(pen, {1, 700, 0, 900, 0});
    state.ReadPacket();  // out of proximity: the no-pen values, queue untouched
    EXPECT_EQ(state.pressure, 1.0f);

    OSISetTabletProximity(&state, 0, 0x00010000);  // high word only: still out
    EXPECT_EQ(state.inProximity, 0);
    OSISetTabletProximity(&state, 0, 1);
    EXPECT_EQ(state.inProximity, 1);
    // OSIOpenTablet without a desk leaves the tablet closed; the injected device stands in.
    state.ReadPacket();
    EXPECT_NEAR(state.pressure, 0.7f, 1e-6);  // the newest of the two
    state.ReadPacket();  // nothing new: unchanged
    EXPECT_NEAR(state.pressure, 0.7f, 1e-6);
    // Proximity is still set here, so it is the closing that brings back the no-pen pressure.
    OSICloseTablet();
    state.ReadPacket();
    EXPECT_EQ(state.pressure, 1.0f);
}

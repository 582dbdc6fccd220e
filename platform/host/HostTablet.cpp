/*
 * Reads pen devices through an X connection of its own and hands their pressure and tilt to the
 * desk as packets. HostTabletOpen finds the pens, selects their events and starts a reader thread,
 * which turns each event carrying pressure into a packet and queues it. The desk is told by
 * message and collects packets with HostTabletPackets. All of this shares one Tablet object, whose
 * mutex covers the queue and the device ranges. HostTabletClose joins the reader before releasing
 * what it uses.
 */
#include "platform/host/HostTablet.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/Host.h"

namespace {
constexpr size_t kQueueLimit = 64;
constexpr double kPi = 3.14159265358979;

struct PenDevice {
    int id = 0;
    uint32_t cursor = 1;  // 1 tip, 2 eraser
    // -1 means the device lacks that axis; ValuatorValue then reports it as not present.
    int pressure = -1, tiltX = -1, tiltY = -1;  // valuator numbers
    double pressureMin = 0, pressureMax = 0;
};

// The reader uses display and pens without the lock: they are filled before it starts and released
// only after it has been joined.
struct Tablet {
    std::mutex lock;
    std::deque<HostTabletPacket> queue;
    HostTabletInfo info;
    bool open = false;
    HostWindow* desk = nullptr;
    // X side
    Display* display = nullptr;
    int xiOpcode = 0;
    std::vector<PenDevice> pens;
    std::thread reader;
    std::atomic<bool> stop{false};
    bool inProximity = false;
};

Tablet& T() {
    static Tablet t;
    return t;
}

// WT_PACKET is posted only when the queue goes from empty to filled, so one message may stand for
// many packets. A receiver that leaves some behind gets no new message for them and should take
// packets until none are left.
void Queue(const HostTabletPacket& p) {
    Tablet& t = T();
    bool post = false;
    {
        std::lock_guard<std::mutex> g(t.lock);
        // At 64 waiting packets the oldest is dropped, so a slow receiver loses old positions of
        // the pen and not the newest.
        if (t.queue.size() >= kQueueLimit) t.queue.pop_front();
        post = t.queue.empty();
        t.queue.push_back(p);
    }
    // Posted after the lock is released, so a receiver that reacts at once does not have to wait
    // for it.
    if (t.desk && post) HostPostMessage(t.desk, WT_PACKET, 0, 0);
}

// Posts only on a change, so the reader can call it for every packet.
void SetProximity(bool in) {
    Tablet& t = T();
    if (t.inProximity == in) return;
    t.inProximity = in;
    if (t.desk) HostPostMessage(t.desk, WT_PROXIMITY, 0, in ? 1 : 0);
}

// Tilt of the pen from vertical, given as angles towards x and y, to azimuth and altitude.
void Orientation(double tiltXDeg, double tiltYDeg, int32_t* azimuth, int32_t* altitude) {
    // The tangents are how far the pen leans along x and y per unit of height; the length of that
    // vector is the tangent of the total lean. A tilt of 45 and 0 degrees gives a lean of 45
    // degrees, thus altitude 450 and azimuth 900.
    const double tx = std::tan(tiltXDeg * kPi / 180), ty = std::tan(tiltYDeg * kPi / 180);
    const double lean = std::atan(std::sqrt(tx * tx + ty * ty));
    double az = std::atan2(tx, -ty);
    // atan2 gives -pi to pi, and this moves it to 0 to 2 pi. An angle just under a full turn can
    // still round to 3600, which the remainder below turns into 0.
    if (az < 0) az += 2 * kPi;
    *azimuth = int32_t(std::lround(az * 1800 / kPi)) % 3600;
    *altitude = int32_t(std::lround((kPi / 2 - lean) * 1800 / kPi));
}

double ValuatorValue(const XIDeviceEvent* e, int number, bool* present) {
    *present = number >= 0 && number < e->valuators.mask_len * 8 &&
               XIMaskIsSet(e->valuators.mask, number);
    if (!*present) return 0;
    // The event stores values only for axes whose mask bit is set, packed together. With bits 0, 2
    // and 3 set, axis 3 is at index 2.
    int index = 0;
    for (int i = 0; i < number; ++i)
        if (XIMaskIsSet(e->valuators.mask, i)) ++index;
    return e->valuators.values[index];
}

void FindPens(Tablet& t) {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(t.display, XIAllDevices, &count);
    // True asks only for atoms that already exist; None then means no device can carry that label.
    const Atom pressureAtom = XInternAtom(t.display, "Abs Pressure", True);
    const Atom tiltXAtom = XInternAtom(t.display, "Abs Tilt X", True);
    const Atom tiltYAtom = XInternAtom(t.display, "Abs Tilt Y", True);
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& d = devices[i];
        // Slave pointers are the physical devices; master pointers only combine their events.
        if (d.use != XISlavePointer) continue;
        PenDevice pen;
        pen.id = d.deviceid;
        const std::string name = d.name ? d.name : "";
        // Leaving out the first letter matches both "Eraser" and "eraser".
        pen.cursor = name.find("raser") != std::string::npos ? 2 : 1;
        for (int c = 0; c < d.num_classes; ++c) {
            if (d.classes[c]->type != XIValuatorClass) continue;
            const auto* v = reinterpret_cast<const XIValuatorClassInfo*>(d.classes[c]);
            // An axis without a label also has None, so a missing atom must not be compared with
            // it.
            if (pressureAtom != None && v->label == pressureAtom) {
                pen.pressure = v->number;
                pen.pressureMin = v->min;
                pen.pressureMax = v->max;
            } else if (tiltXAtom != None && v->label == tiltXAtom) {
                pen.tiltX = v->number;
            } else if (tiltYAtom != None && v->label == tiltYAtom) {
                pen.tiltY = v->number;
            }
        }
        // A usable pressure range is what makes a device a pen here; tilt is optional.
        if (pen.pressure >= 0 && pen.pressureMax > pen.pressureMin) t.pens.push_back(pen);
    }
    if (devices) XIFreeDeviceInfo(devices);
}

void ReadLoop() {
    Tablet& t = T();
    const int fd = ConnectionNumber(t.display);
    while (!t.stop) {
        pollfd p{fd, POLLIN, 0};
        // The timeout of 200 ms bounds how long HostTabletClose waits for the thread, and also
        // serves as the sign that the pen has left.
        const int ready = ::poll(&p, 1, 200);
        if (ready == 0) {
            SetProximity(false);  // the pen has been silent: it left the tablet
            continue;
        }
        // Xlib may have read several events from the socket at once, and poll cannot see those, so
        // its queue is emptied before polling again.
        while (XPending(t.display)) {
            XEvent ev;
            XNextEvent(t.display, &ev);
            XGenericEventCookie* cookie = &ev.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != t.xiOpcode ||
                !XGetEventData(t.display, cookie))
                continue;
            const auto* e = static_cast<const XIDeviceEvent*>(cookie->data);
            for (const PenDevice& pen : t.pens) {
                if (pen.id != e->sourceid) continue;
                bool has = false;
                const double raw = ValuatorValue(e, pen.pressure, &has);
                // An event without a pressure value makes no packet.
                if (!has) break;
                HostTabletPacket packet;
                packet.cursor = pen.cursor;
                // Pressure is counted from the device's minimum: a raw 700 with a minimum of 100
                // gives 600. A missing tilt below counts as 0 degrees.
                packet.pressure = uint32_t(std::lround(std::max(0.0, raw - pen.pressureMin)));
                bool hx = false, hy = false;
                const double tx = ValuatorValue(e, pen.tiltX, &hx);
                const double ty = ValuatorValue(e, pen.tiltY, &hy);
                Orientation(hx ? tx : 0, hy ? ty : 0, &packet.azimuth, &packet.altitude);
                // Comes before the packet, so the desk hears of the pen's arrival first.
                SetProximity(true);
                Queue(packet);
                break;
            }
            XFreeEventData(t.display, cookie);
        }
    }
}
}  // namespace

bool HostTabletOpen(HostWindow* desk, HostTabletInfo* info) {
    Tablet& t = T();
    // Ends any earlier session first, as the reader must not run while its fields are replaced.
    HostTabletClose();
    // Kept even when opening fails, so packets from HostTabletInject still reach this desk.
    t.desk = desk;
    if (HostBackend() != HostBackendKind::kSdl) return false;
    t.display = XOpenDisplay(nullptr);
    if (!t.display) return false;
    int event = 0, error = 0, major = 2, minor = 0;
    if (!XQueryExtension(t.display, "XInputExtension", &t.xiOpcode, &event, &error) ||
        XIQueryVersion(t.display, &major, &minor) != Success) {
        HostTabletClose();
        return false;
    }
    FindPens(t);
    if (t.pens.empty()) {
        HostTabletClose();
        return false;
    }
    // Device events of the pens, wherever the pointer is: selected on the root window.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_Motion);
    XISetMask(bits, XI_ButtonPress);
    XISetMask(bits, XI_ButtonRelease);
    std::vector<XIEventMask> masks;
    // Each entry points to the same bits array, which must stay alive until XISelectEvents has
    // returned.
    for (const PenDevice& pen : t.pens) masks.push_back({pen.id, int(sizeof bits), bits});
    XISelectEvents(t.display, DefaultRootWindow(t.display), masks.data(), int(masks.size()));
    XFlush(t.display);
    // The ranges reported are those of the first pen found. Orientation is announced only if it
    // has both tilt axes; otherwise those ranges stay 0.
    const PenDevice& first = t.pens.front();
    t.info.pressureMax = int32_t(std::lround(first.pressureMax - first.pressureMin));
    if (first.tiltX >= 0 && first.tiltY >= 0) {
        t.info.azimuthRange = 3600;
        t.info.altitudeMax = 900;
    }
    *info = t.info;
    t.open = true;  // the reader thread starts after this, so no lock is needed yet
    // HostTabletClose left this true, and the reader would end at once if it were not reset before
    // the start.
    t.stop = false;
    t.reader = std::thread(ReadLoop);
    return true;
}

void HostTabletClose() {
    Tablet& t = T();
    // The order matters: the reader must be told to stop and be joined before its display is
    // closed and its pens cleared. Each step also works when nothing is open.
    t.stop = true;
    if (t.reader.joinable()) t.reader.join();
    if (t.display) XCloseDisplay(t.display);
    t.display = nullptr;
    t.pens.clear();
    t.open = false;
    t.inProximity = false;
    std::lock_guard<std::mutex> g(t.lock);
    t.queue.clear();
    t.info = {};
}

bool HostTabletIsOpen() { return T().open; }

HostTabletInfo HostTabletDevice() {
    std::lock_guard<std::mutex> g(T().lock);
    return T().info;
}

int HostTabletPackets(HostTabletPacket* out, int max) {
    Tablet& t = T();
    std::lock_guard<std::mutex> g(t.lock);
    int n = 0;
    while (n < max && !t.queue.empty()) {
        out[n++] = t.queue.front();
        t.queue.pop_front();
    }
    return n;
}

// Works without a reader or display and marks the tablet as open.
void HostTabletInject(const HostTabletInfo& info, const HostTabletPacket& packet) {
    Tablet& t = T();
    {
        // The scope ends before Queue is called, because Queue takes the same non-recursive mutex.
        std::lock_guard<std::mutex> g(t.lock);
        t.info = info;
    }
    t.open = true;
    Queue(packet);
}

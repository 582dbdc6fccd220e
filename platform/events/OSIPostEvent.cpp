// The post-event ring: 128 entries, a read and a write index under the global mutex, one
// host message to the desk per queued entry.
#include "platform/events/OSIPostEvent.h"

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIThread.h"
#include "platform/windows/OSIWindow.h"

namespace {

OSIPostEntry gRing[kOSIPostRingSize];
// Equal indexes mean an empty ring. OSIHandlePostEntry moves gRead and Post moves gWrite, both
// under the global mutex.
int gRead = 0;
int gWrite = 0;

int Next(int i) {
    return (i + 1) % kOSIPostRingSize;
}

// Holds the global mutex for a scope.
struct GlobalLock {
    // May nest, as when OSIPostNotification reaches Post, because the mutex is recursive for its
    // owner.
    GlobalLock() { OSILockGlobalMutex(); }
    ~GlobalLock() { OSIUnlockGlobalMutex(); }
    GlobalLock(const GlobalLock&) = delete;
    GlobalLock& operator=(const GlobalLock&) = delete;
};

// Fills the slot at the write index and posts its message. A message the desk's queue
// refuses leaves the slot exactly as it was, so nothing half-posted can be handled later.
OSIPostEntry* Post(int16_t code, OSIWindow* data, int32_t value, const OSIFileSpec* text) {
    GlobalLock lock;
    HostWindow* desk = OSIWindow::DeskHandleForPosting();
    if (!desk) return nullptr;
    const int next = Next(gWrite);
    // One slot stays free to tell full from empty. With gRead 0 and gWrite 127, next is 0 and the
    // post is refused, so at most 127 entries wait.
    if (next == gRead) return nullptr;
    OSIPostEntry& e = gRing[gWrite];
    const OSIPostEntry before = e;
    e.code = code;
    e.data = data;
    e.value = value;
    // Without a text the slot keeps its earlier path, which does no harm because only
    // open-document entries have theirs read.
    if (text) e.text = *text;
    if (!HostPostMessage(desk, WM_APP, 0, reinterpret_cast<intptr_t>(&e))) {
        e = before;
        return nullptr;
    }
    // Advanced only once the message is accepted. The handler may already be running on another
    // thread, but it needs this mutex to move gRead, so it cannot overtake gWrite.
    gWrite = next;
    return &e;
}

} // namespace

OSIPostEntry* OSIPostEvent(int16_t code, OSIWindow* data, int32_t value) {
    return Post(code, data, value, nullptr);
}

void OSIPostCloseWindow(OSIWindow* window) {
    if (window) OSIPostEvent(kOSIPostCloseWindow, window, 0);
}

OSIPostEntry* OSIPostQuit() {
    return OSIPostEvent(kOSIPostQuit, nullptr, 0);
}

OSIPostEntry* OSIPostMinimize() {
    return OSIPostEvent(kOSIPostMinimize, nullptr, 0);
}

OSIPostEntry* OSIPostOpenDocument(const OSIFileSpec& path) {
    // The path goes in before the message does, so the entry is complete whichever thread
    // posts it.
    return Post(kOSIPostOpenDocument, nullptr, 0, &path);
}

OSIPostEntry* OSIPostNotification(OSIWindow* window, int32_t key) {
    // Held across both search and post, so two threads cannot queue the same window and key at
    // once.
    GlobalLock lock;
    if (!window) return nullptr;
    // An entry being handled still counts as queued, since gRead moves on only after its handler
    // returns.
    for (int i = gRead; i != gWrite; i = Next(i)) {
        const OSIPostEntry& e = gRing[i];
        if (e.code == kOSIPostNotification && e.data == window && e.value == key) return nullptr;
    }
    return OSIPostEvent(kOSIPostNotification, window, key);
}

void OSIPurgeWindowEvents(OSIWindow* window) {
    GlobalLock lock;
    if (!window) return;
    // Entries are blanked, not removed, because each has a message on its way that will advance
    // gRead by one. The handler copes with null: delete ignores it and a notification is skipped.
    for (int i = gRead; i != gWrite; i = Next(i))
        if (gRing[i].data == window) gRing[i].data = nullptr;
}

int OSIPostQueuedCount() {
    GlobalLock lock;
    // Adding the size keeps a wrapped difference positive: gRead 120 and gWrite 5 give (5 - 120 +
    // 128) % 128 = 13.
    return (gWrite - gRead + kOSIPostRingSize) % kOSIPostRingSize;
}

void OSIClearPostRing() {
    GlobalLock lock;
    for (OSIPostEntry& e : gRing)
        e = OSIPostEntry();
    gRead = gWrite = 0;
}

// Quit, open-document and menu codes stay in gOSIEvent for GetNext to return; the other known
// codes are finished here and leave a null event.
intptr_t OSIHandlePostEntry(OSIPostEntry* entry) {
    if (!entry) return 0;
    OSIEvent& record = gOSIEvent;
    intptr_t result = 0;
    switch (entry->code) {
    case kOSIPostCloseWindow:
        record.window = entry->data;
        OSIToolTipResetHook();
        delete entry->data;
        record.what = kOSINullEvent;
        break;
    case kOSIPostCloseFront: {
        OSIToolTipResetHook();
        OSIWindow* front = OSIWindow::GetFront(true);
        record.window = front;
        if (front && (front->GetFlags() & OSIWindow::kCloseBox)) {
            front->BeginDraw();
            // Asks the window to close instead of deleting it, and only if it has a close box.
            front->CloseRequest(record);
            front->EndDraw();
        }
        record.what = kOSINullEvent;
        break;
    }
    case kOSIPostQuit:
        OSIToolTipResetHook();
        record.what = kOSIQuitEvent;
        break;
    case kOSIPostOpenDocument:
        OSIToolTipResetHook();
        record.what = kOSIOpenDocument;
        record.path = entry->text;
        result = 1;
        break;
    case kOSIPostMinimize:
        OSIToolTipResetHook();
        record.what = kOSINullEvent;
        if (OSIWindow* desk = OSIWindow::FindByFlags(OSIWindow::kDesk))
            HostShowWindow(desk->GetHandle(), SW_MINIMIZE);
        break;
    case kOSIPostMenuCommand:
        OSIToolTipResetHook();
        record.what = kOSIMenuCommand;
        record.message = entry->value;
        break;
    case kOSIPostNotification:
        record.window = entry->data;
        record.message = entry->value;
        if (OSIWindow* w = entry->data) {
            record.what = kOSINotifyEvent;
            const OSIPoint global = record.where;
            w->GlobalToLocal(record.where);
            w->BeginDraw();
            w->Notify(record);
            w->EndDraw();
            record.where = global;
        }
        record.what = kOSINullEvent;
        break;
    default:
        break;
    }
    // The mutex is taken only now, so handlers run without this function holding it. Moving gRead
    // by one relies on messages arriving in posting order.
    GlobalLock lock;
    gRead = Next(gRead);
    return result;
}

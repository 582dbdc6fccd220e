// The post-event ring: deferred requests (close a window, quit, open a document, menu
// commands, notifications from workers) handled later by the user-interface thread in the
// order they were posted. Any thread may post.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"

class OSIWindow;

enum : int16_t {
    kOSIPostCloseWindow = 11,
    kOSIPostCloseFront = 12,
    kOSIPostQuit = 13,
    kOSIPostOpenDocument = 14,
    kOSIPostMinimize = 15,
    kOSIPostMenuCommand = 16,
    kOSIPostNotification = 17,
};

struct OSIPostEntry {
    int16_t code = 0;
    int32_t value = 0;
    OSIWindow* data = nullptr;
    OSIFileSpec text;
};

constexpr int kOSIPostRingSize = 128;

// The entry queued, or null when there is no desk, the ring is full or the desk's queue
// refused the message; a refused post leaves its slot as it was.
OSIPostEntry* OSIPostEvent(int16_t code, OSIWindow* data, int32_t value);
void OSIPostCloseWindow(OSIWindow* window);
OSIPostEntry* OSIPostQuit();
OSIPostEntry* OSIPostMinimize();
OSIPostEntry* OSIPostOpenDocument(const OSIFileSpec& path);
// Nothing when the same window and key are still queued.
OSIPostEntry* OSIPostNotification(OSIWindow* window, int32_t key);
void OSIPurgeWindowEvents(OSIWindow* window);
// Number of entries queued and not yet handled.
int OSIPostQueuedCount();
// Drops every entry still queued: the shutdown chain's step once no desk is left to take them.
void OSIClearPostRing();

// The window procedure's handling of the message that carries an entry; the result is the
// message's result.
intptr_t OSIHandlePostEntry(OSIPostEntry* entry);

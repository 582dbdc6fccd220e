// Links of the two window lists, kept apart from the class's public interface.
#pragma once
#include "platform/host/Host.h"

class OSIWindow;

class OSIWindowLists {
public:
    // Puts the window at the head of the window list and of the all-windows list.
    static void Link(OSIWindow* window);
    // Takes the window out of both lists.
    static void UnlinkAll(OSIWindow* window);
    static OSIWindow* WindowListHead();
    static void SetDeskHandle(HostWindow* handle);
    static HostWindow* DeskHandle();
};

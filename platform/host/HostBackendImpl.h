// What a back end supplies to the host core: an OS window (or none), input, waiting and
// presentation. The core owns windows, queue and compositing; back ends only translate.
#pragma once
#include <memory>
#include <string>

#include "platform/host/HostTypes.h"

class HostBackendImpl {
public:
    virtual ~HostBackendImpl() = default;
    // Opens the screen; width and height 0 ask the back end for its own size.
    virtual bool Open(int* width, int* height) = 0;
    // Why Open failed; empty when it did not say.
    virtual std::string OpenFailure() const { return {}; }
    // Feeds pending OS input into the core (HostInput... calls); never blocks.
    virtual void Pump() = 0;
    // Blocks until OS input, Wake() or the time has passed; a negative time never passes.
    virtual void Wait(int milliseconds) = 0;
    // Any thread: ends a Wait in progress or the next one.
    virtual void Wake() = 0;
    virtual void Present(const HostPixels& screen) = 0;
    // The display's refresh in frames a second; 0 when it does not say.
    virtual int RefreshRate() { return 0; }
    // What the screen shows now, read back from where it was presented.
    virtual bool ReadBack(const HostPixels& presented, HostPixels* out) = 0;
    virtual void SetMinimized(bool minimized) = 0;
    virtual void Bell() = 0;
    // Brings the OS window to the front of the other programs' windows.
    virtual void Raise() = 0;
    // The cursor's image, or null for the system arrow.
    virtual void SetCursorImage(const uint32_t* argb32x32, int hotX, int hotY) = 0;
    virtual void SetIcon(const uint32_t* argb, int width, int height) = 0;
    // The clipboard's text, UTF-8.
    virtual void SetClipboard(const std::string& utf8) = 0;
    virtual std::string GetClipboard() = 0;
};

std::unique_ptr<HostBackendImpl> HostMakeHeadless();
std::unique_ptr<HostBackendImpl> HostMakeSdl(); // null when SDL support is not built

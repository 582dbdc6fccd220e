#include "platform/app/OSIMain.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/app/OSIAccelerators.h"
#include "platform/app/OSICursors.h"
#include "platform/draw/OSIContext.h"
#include "platform/draw/OSINoise.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIHandOver.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/events/OSIThread.h"
#include "platform/events/OSIToolTip.h"
#include "platform/host/HostInstance.h"
#include "platform/host/kernel/HostFileNames.h"
#include "platform/host/kernel/HostFolders.h"
#include "platform/host/kernel/HostProcess.h"
#include "platform/image/OSIImage.h"
#include "platform/io/OSIFile.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSISharedPictures.h"
#include "platform/windows/OSIUIFonts.h"
#include "platform/windows/OSIWindow.h"

bool gOSIQuit = false;

namespace {
std::string gCommandLine;
HostInstance gInstance;

std::string RunningProgramFolder() {
    const std::string p = HostRunningProgramPath();
    if (p.empty()) return ".";
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash ? slash : 1);
}
// Every resource path below the program folder must fit a counted string.
bool ResourcePathsFit() {
    OSIFileSpec probe;
    return probe.SetToResource("PICT"_4cc, 9999) == kOSINoErr;
}

void ReportStartFailure(const char* what, OSIErr err) {
    std::fprintf(stderr, "Quelvaris Pro could not start: %s (status %d).\nProgram folder: %s\n",
                 what, int(err), HostSystemName(OSIProgramFolder()).c_str());
}
} // namespace

std::string OSICommandLineFromArgument(const std::string& systemArgument) {
    const std::string argument = HostProgramName(systemArgument);
    if (argument.empty() || argument[0] == '/' || argument[0] == '"') return argument;
    const std::string folder = HostCurrentFolder();
    if (folder.empty()) return argument;
    const std::string whole = (folder == "/" ? "" : folder) + "/" + argument;
    return whole.size() <= 255 ? whole : argument;
}

const std::string& OSICommandLine() {
    return gCommandLine;
}
void OSIClearCommandLine() {
    gCommandLine.clear();
}

OSIStartResult OSIStartup(const std::string& commandLine, const OSIStartOptions& options) {
    gCommandLine = commandLine.substr(0, 255);
    // One instance per user: a running one is raised and handed the document.
    const HostInstanceMessage handOver{true, gCommandLine};
    if (HostInstance::Send(options.instanceName, handOver)) return OSIStartResult::kHandedOver;
    const HostInstanceRole role =
        gInstance.Claim(options.instanceName,
                        [](const HostInstanceMessage& m) { OSIQueueHandOver(m.raise, m.path); });
    // Another start claimed the name in between: it takes the hand-over instead.
    if (role == HostInstanceRole::kSecond && HostInstance::Send(options.instanceName, handOver))
        return OSIStartResult::kHandedOver;
    // An instance socket that cannot be made (no private runtime folder) only costs the
    // hand-over; the program still runs.
    OSISetProgramFolder(options.programFolder.empty() ? RunningProgramFolder()
                                                      : options.programFolder);
    if (!HostIsStarted() && !HostStartup(options.backend, options.width, options.height)) {
        gInstance.Release();
        return OSIStartResult::kNoScreen;
    }
    return OSIStartResult::kRun;
}

[[nodiscard]] OSIErr OSIInitHook() {
    return kOSINoErr;
}
void OSIExitHook() {}

[[nodiscard]] OSIErr OSIInitialize(OSIAppFrame& frame) {
    gOSILanguage = 0;
    OSIErr (*const platformSteps[])() = {
        OSIInitHook,
        [] { return OSIErr(OSIInitThreads()); },
    };
    for (auto step : platformSteps)
        if (OSIErr err = step()) return err;
    if (OSIErr err = frame.ClearPlugInRegistry()) return err;
    if (OSIErr err = OSIInitImages()) return err;
    if (OSIErr err = frame.CheckQuickTimeInstalled()) return err;
    OSIErr (*const steps[])() = {
        OSIInitContexts, // a missing OpenGL leaves the software rasteriser
        OSILoadControlImages,
        OSILoadUIFonts,
        OSILoadCursors,
        OSILoadSharedPictures,
        [] { return OSIErr(OSIRegisterWindowClass()); },
        OSIInitAccelerators,
        OSIInitNoise,
    };
    for (auto step : steps)
        if (OSIErr err = step()) return err;
    OSIToolTipReset();
    return kOSINoErr;
}

void OSIShutdown(OSIAppFrame& frame) {
    (void)OSIFreeNoise(); // freeing cannot fail
    OSIFreeAccelerators();
    OSIUnregisterWindowClass();
    OSIFreeSharedPictures();
    OSIFreeCursors();
    OSIFreeUIFonts();
    OSIFreeControlImages();
    OSIFreeContexts();
    OSIShutdownImages();
    frame.UnloadPlugIns();
    OSIKillAllThreads();
    OSIClearPostRing();
    OSIExitHook();
    gInstance.Release();
}

void OnQuitEvent(OSIAppFrame& frame) {
    gOSIQuit = frame.AskSaveChanges();
}

void OSIRunMainLoop(OSIAppFrame& frame) {
    gOSIQuit = false;
    // The loop waits for its next message however long that takes: input, posts and the
    // desk's heartbeat wake it; polling loops (tracking, pop-ups) keep their own short waits.
    HostSetIdleWake(0);
    while (!gOSIQuit) {
        OSIEvent& e = gOSIEvent;
        e.GetNext();
        switch (e.what) {
        case kOSIQuitEvent:
            // The session's end has reached the main loop: the questions of the quit itself
            // (unsaved documents) are asked as on any quit.
            (void)HostTakeSessionEnd();
            OnQuitEvent(frame);
            break;
        case kOSIOpenDocument:
            frame.OnOpenDocument(e);
            break;
        case kOSIMenuCommand:
            frame.DispatchMenuCommand(e, e.message);
            break;
        default:
            break;
        }
        if (frame.PendingCommand() >= 0) frame.DispatchPendingCommand(e);
    }
}

int OSIWinMain(OSIAppFrame& frame, const std::string& commandLine, const OSIStartOptions& options) {
    switch (OSIStartup(commandLine, options)) {
    case OSIStartResult::kHandedOver:
        return 0;
    case OSIStartResult::kNoScreen:
        std::fprintf(stderr, "Quelvaris Pro needs a display: set DISPLAY (X11) or WAYLAND_DISPLAY, "
                             "or run it under xvfb-run.\n");
        if (const std::string why = HostStartupFailure(); !why.empty())
            std::fprintf(stderr, "The display could not be opened: %s\n", why.c_str());
        return 1;
    case OSIStartResult::kRun:
        break;
    }
    // A failed start-up step ends the program as it stands; the host is closed so the
    // screen is given back. There is no window to say why in yet, so it is said on the
    // standard error, with the program folder the resources were looked for in.
    auto abandon = [](const char* what, OSIErr err) {
        ReportStartFailure(what, err);
        HostShutdown();
        gInstance.Release();
        return 0;
    };
    if (!ResourcePathsFit())
        return abandon("the program folder is too deep: its resource paths pass 255 bytes",
                       kOSIErrOpen);
    if (OSIErr err = OSIInitialize(frame))
        return abandon("the platform's resources could not be loaded", err);
    gOSILanguage = 0;
    RegisterCommandKeys();
    if (OSIErr err = frame.LoadErrorStrings())
        return abandon("the error strings could not be loaded", err);
    if (!frame.CreateDesk()) return abandon("the desk window could not be made", kOSIErrOpen);
    const OSIErr subsystems = frame.StartSubsystems();
    if (subsystems) ReportStartFailure("a subsystem could not start", subsystems);
    const bool started = subsystems == kOSINoErr;
    if (started) {
        frame.Begin();
        OSIRunMainLoop(frame);
    }
    frame.Shutdown(started);
    frame.FreeErrorStrings();
    OSIShutdown(frame);
    HostShutdown();
    return 0;
}

void OSIBeep() {
    HostBeep();
}

void OSIDelay(int32_t ticks) {
    if (ticks <= 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(int64_t(ticks) * 1000 / 60));
}

void OSIOnAppSuspend() {}
void OSIOnAppResume() {}

void OSIOpenURL(const OSIString& target) {
    HostOpenURL(target.Std());
}

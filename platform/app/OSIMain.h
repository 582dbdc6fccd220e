// The program's entry and outermost flow: one instance per user, the platform start-up chain,
// the application's start-ups, the main loop on the user-interface thread, and shutdown in
// the reverse order.
#pragma once
#include <cstdint>
#include <string>

#include "platform/host/Host.h"
#include "platform/types/OSITypes.h"

class OSIEvent;
class OSIWindow;

// What the platform's start-up and main loop ask of the application above it; the
// application registers one at start (the defaults do nothing and succeed).
class OSIAppFrame {
public:
    virtual ~OSIAppFrame() = default;
    // Platform chain steps that belong to the plug-in host.
    [[nodiscard]] virtual OSIErr ClearPlugInRegistry() { return kOSINoErr; }
    [[nodiscard]] virtual OSIErr CheckQuickTimeInstalled() { return kOSINoErr; }
    virtual void UnloadPlugIns() {}
    // After the platform chain.
    [[nodiscard]] virtual OSIErr LoadErrorStrings() { return kOSINoErr; }
    virtual void FreeErrorStrings() {}
    // The desk window; null ends the program.
    virtual OSIWindow* CreateDesk() = 0;
    // The subsystem start-ups in their order; the first non-zero status goes to shutdown.
    [[nodiscard]] virtual OSIErr StartSubsystems() { return kOSINoErr; }
    // The empty workspace made current, preferences loaded, the start-up document opened.
    virtual void Begin() {}
    // Main loop.
    virtual bool AskSaveChanges() { return true; }
    virtual void OnOpenDocument(OSIEvent&) {}
    virtual void DispatchMenuCommand(OSIEvent&, int32_t) {}
    virtual int32_t PendingCommand() { return -1; }
    virtual void DispatchPendingCommand(OSIEvent&) {}
    // The application's shutdown chain, before the platform's; the preferences are saved
    // only when they were loaded (Begin ran).
    virtual void Shutdown(bool savePreferences) { (void)savePreferences; }
};

struct OSIStartOptions {
    HostBackendKind backend = HostBackendKind::kSdl;
    int width = 0, height = 0;                 // screen size; 0 asks the back end
    std::string instanceName = "QuelvarisPro"; // the single-instance socket's name
    std::string programFolder;                 // empty: the folder of the running program
};

// The command line for a document argument: a relative path is made whole against the current
// folder (as long as it still fits the 255 bytes), since the document may be stored or handed to
// a running instance whose folder differs. Anything else (empty, whole, in quotes) as given.
// The argument is the system's bytes; the command line is program text.
std::string OSICommandLineFromArgument(const std::string& systemArgument);

// Runs the whole program; 0 normally and when another instance took the document, 1 when
// the screen cannot be opened.
int OSIWinMain(OSIAppFrame& frame, const std::string& commandLine, const OSIStartOptions& options);

// The steps of OSIWinMain, for tests.
enum class OSIStartResult { kRun, kHandedOver, kNoScreen };
OSIStartResult OSIStartup(const std::string& commandLine, const OSIStartOptions& options);
[[nodiscard]] OSIErr OSIInitialize(OSIAppFrame& frame);
void OSIShutdown(OSIAppFrame& frame);
void OSIRunMainLoop(OSIAppFrame& frame);

// The command line as given (at most 255 bytes); the desk posts it once and empties it.
const std::string& OSICommandLine();
void OSIClearCommandLine();

extern bool gOSIQuit;

void OnQuitEvent(OSIAppFrame& frame);
void OSIBeep();
// Blocks for ticks of 1/60 s.
void OSIDelay(int32_t ticks);
void OSIOnAppSuspend();
void OSIOnAppResume();
[[nodiscard]] OSIErr OSIInitHook();
void OSIExitHook();
void OSIOpenURL(const class OSIString& target);

// SDL2 back end: the desk is one borderless OS window showing the composited screen; OS
// input is translated into the core's input events.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/host/Host.h"
#include "platform/host/HostBackendImpl.h"

namespace {
// SDL opens the X extension libraries itself and closes them at shutdown; keeping them mapped
// lets whatever they still hold at exit be attributed (and not reported as a stray leak).
void KeepDisplayLibrariesLoaded() {
    static const char* const names[] = {
        "libX11.so.6",    "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXi.so.6",
        "libXrandr.so.2", "libXss.so.1",  "libXxf86vm.so.1", "libXfixes.so.3",   "libdbus-1.so.3",
    };
    // RTLD_NODELETE keeps a library mapped even after SDL closes its own handle, so the handles
    // returned here need not be stored. A library that is not installed gives null and is passed
    // over.
    for (const char* name : names)
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
}

// Gives the Windows virtual-key code for an SDL key, or 0 where there is none; Pump drops a key
// that maps to 0.
int MapKey(SDL_Keycode k) {
    // Letter keycodes in SDL are lower-case ASCII and virtual-key codes upper-case, so SDLK_c
    // becomes 'A' + 2 = 'C'. Both sides number letters, digits and F1 to F12 consecutively, so F5
    // becomes 0x70 + 4 = 0x74.
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + int(k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + int(k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70 + int(k - SDLK_F1);
    switch (k) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    default:
        return 0;
    }
}

// Open has to succeed before the window is used. After that Wait sleeps until something is queued,
// Pump hands the queued events to the core, and Present copies a finished screen into the window.
// Wake ends a Wait early by queuing an event of its own.
class Sdl final : public HostBackendImpl {
public:
    ~Sdl() override {
        // The cursor and window belong to SDL's video subsystem, so they go before it is shut
        // down. Each test lets an Open that stopped halfway be undone by the same code.
        if (cursor_) SDL_FreeCursor(cursor_);
        if (window_) SDL_DestroyWindow(window_);
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // A width or height of zero or less asks for the desktop's size, which is written back through
    // both pointers. On false the reason is in failure_, and whatever was already started is left
    // for the destructor.
    bool Open(int* width, int* height) override {
        KeepDisplayLibrariesLoaded();
        // The screen is composed here in memory: the window system's own shared-memory picture
        // takes it as it is, where SDL's default would draw it through an OpenGL texture every
        // frame (with software OpenGL, half a core for a movie playing at the refresh). The
        // environment may still ask for the texture.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        // SDL_QUIT then comes only from SIGINT and SIGTERM, which SDL catches; a close of the
        // window comes as its own event.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Failed();
        started_ = true;
        // Only a real screen will do; SDL's off-screen and dummy drivers show nothing.
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver ? driver : "";
        if (name != "x11" && name != "wayland" && name != "KMSDRM") {
            failure_ = "the video driver \"" + name + "\" shows nothing on a screen";
            return false;
        }
        wakeEvent_ = SDL_RegisterEvents(1);
        // One missing dimension replaces both: 800 by 0 on a 1920 by 1080 desktop opens at 1920 by
        // 1080.
        if (*width <= 0 || *height <= 0) {
            SDL_DisplayMode mode;
            if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return Failed();
            *width = mode.w;
            *height = mode.h;
        }
        window_ = SDL_CreateWindow("Quelvaris Pro", 0, 0, *width, *height,
                                   SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
        if (!window_) return Failed();
        // Typed characters arrive as SDL_TEXTINPUT only while text input is on; key events alone
        // carry no composed text.
        SDL_StartTextInput();
        return true;
    }

    // Empties the queue without blocking. Events that match no case, the one pushed by Wake among
    // them, are simply removed.
    void Pump() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_MOUSEMOTION:
                HostInputMouseMove(e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Only the left and right buttons have a code here; the others give 0 and are
                // ignored.
                const int vk = e.button.button == SDL_BUTTON_LEFT    ? VK_LBUTTON
                               : e.button.button == SDL_BUTTON_RIGHT ? VK_RBUTTON
                                                                     : 0;
                if (!vk) break;
                // The position goes in before the button, so that the press or release applies at
                // the point where it happened and not at the last reported motion.
                HostInputMouseMove(e.button.x, e.button.y);
                HostInputButton(vk, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Keys and text are reported separately: pressing A sends its key code here and
                // the character through SDL_TEXTINPUT. Auto-repeat is not filtered, so a held key
                // yields further key-downs.
                if (const int vk = MapKey(e.key.keysym.sym))
                    HostInputKey(vk, e.type == SDL_KEYDOWN);
                break;
            case SDL_TEXTINPUT:
                HostInputText(e.text.text);
                break;
            case SDL_WINDOWEVENT:
                // An uncovered window gets the surface last filled by Present again; nothing is
                // composited anew.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(window_);
                // A close request is only posted to the desk as WM_CLOSE; the SDL window itself
                // stays until the destructor runs.
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    if (HostWindow* desk = HostGetDesk()) HostPostMessage(desk, WM_CLOSE, 0, 0);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    const bool active = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                    // The high word of WM_ACTIVATE's wParam marks a minimised window and the low
                    // word its activation: gaining focus while iconic sends 0x10001, losing it
                    // 0x10000. WM_ACTIVATEAPP follows in either state.
                    if (HostWindow* desk = HostGetDesk()) {
                        // While minimised the desk also hears of its own activation.
                        if (HostIsIconic(desk))
                            HostPostMessage(desk, WM_ACTIVATE, (1u << 16) | (active ? 1 : 0), 0);
                        HostPostMessage(desk, WM_ACTIVATEAPP, active ? 1 : 0, 0);
                    }
                }
                break;
            case SDL_QUIT:
                HostRequestSessionEnd();
                break;
            default:
                break;
            }
        }
    }

    // With a null event pointer SDL leaves the event that ended the wait in the queue, so the next
    // Pump still sees it.
    void Wait(int milliseconds) override { SDL_WaitEventTimeout(nullptr, milliseconds); }

    // Queues an event that has no meaning beyond making SDL_WaitEventTimeout return. Its type
    // comes from SDL_RegisterEvents in Open, so it cannot be mistaken for one of SDL's own.
    void Wake() override {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = wakeEvent_;
        SDL_PushEvent(&e);
    }

    void Present(const HostPixels& screen) override {
        // The surface is fetched on each call because SDL replaces it when the window changes
        // size, which makes an older pointer invalid.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        // Copies only the area both have: an 800 by 600 screen in a 1024 by 768 surface fills the
        // top left 800 by 600 and leaves the rest as it was.
        const int w = std::min(surface->w, screen.width), h = std::min(surface->h, screen.height);
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        // The stride counts pixels and SDL wants bytes, hence the factor 4: a stride of 800 is a
        // pitch of 3200. The conversion also covers a window whose pixel format differs from the
        // screen's.
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, screen.pixels.data(), screen.stride * 4,
                          surface->format->format, surface->pixels, surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window_);
    }

    // Reads SDL's window surface, not the composited screen passed in, so the result has the
    // window's size and shows what Present left there after conversion. False means there was no
    // surface or the conversion failed.
    bool ReadBack(const HostPixels&, HostPixels* out) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return false;
        out->Resize(0, 0);
        out->Resize(surface->w, surface->h);
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        const int rc = SDL_ConvertPixels(surface->w, surface->h, surface->format->format,
                                         surface->pixels, surface->pitch, SDL_PIXELFORMAT_RGB888,
                                         out->pixels.data(), out->stride * 4);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return rc == 0;
    }

    void SetMinimized(bool minimized) override {
        if (minimized)
            SDL_MinimizeWindow(window_);
        else
            SDL_RestoreWindow(window_);
    }

    void Raise() override { SDL_RaiseWindow(window_); }

    int RefreshRate() override {
        SDL_DisplayMode mode;
        // Before the window exists, or when SDL cannot tell which display it is on, the first
        // display is asked. A result of 0 means the rate is unknown.
        const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
        return SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 ? mode.refresh_rate
                                                                                : 0;
    }

    void Bell() override {
        SDL_SysWMinfo info;
        // SDL compares this version to decide which layout of the structure to fill, so it must be
        // set before the call.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
            XBell(info.info.x11.display, 0);
            // Xlib buffers requests; without the flush the bell could wait until some later
            // request is sent. Other window systems get no sound from here.
            XFlush(info.info.x11.display);
        }
    }

    // Takes a 32 by 32 ARGB picture, rows of 128 bytes, and its hot spot. Null, or a picture SDL
    // cannot turn into a cursor, selects the system arrow.
    void SetCursorImage(const uint32_t* argb, int hotX, int hotY) override {
        SDL_Cursor* next = nullptr;
        if (argb) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<uint32_t*>(argb), 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_ARGB8888);
            if (s) {
                next = SDL_CreateColorCursor(s, hotX, hotY);
                // The surface only borrows the caller's pixels, and the colour cursor holds its
                // own copy, so the surface can go at once.
                SDL_FreeSurface(s);
            }
        }
        if (!next) next = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        if (!next) return;
        // The new cursor is made current before the old one is freed, since SDL falls back to its
        // default cursor when the current one is freed. If no cursor could be made, the old one
        // stays in use.
        SDL_SetCursor(next);
        if (cursor_) SDL_FreeCursor(cursor_);
        cursor_ = next;
    }

    void SetIcon(const uint32_t* argb, int width, int height) override {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(argb), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        SDL_SetWindowIcon(window_, s);
        // SDL keeps its own copy of the icon, so neither this surface nor the caller's pixels are
        // needed afterwards.
        SDL_FreeSurface(s);
    }

    void SetClipboard(const std::string& utf8) override { SDL_SetClipboardText(utf8.c_str()); }

    // An empty string stands both for a clipboard without text and for a failed read.
    std::string GetClipboard() override {
        if (!SDL_HasClipboardText()) return {};
        char* text = SDL_GetClipboardText();
        if (!text) return {};
        std::string out = text;
        // SDL allocated the text, so it must be released with SDL_free once copied.
        SDL_free(text);
        return out;
    }

    std::string OpenFailure() const override { return failure_; }

private:
    // Keeps SDL's own words for why the screen could not be opened.
    bool Failed() {
        // The error text lives in a buffer that later SDL calls may overwrite, so it is copied
        // straight away. Returning false lets Open end with a single statement.
        const char* why = SDL_GetError();
        failure_ = why && *why ? why : "the window system gave no reason";
        return false;
    }

    std::string failure_;
    // Set once the subsystems are up, so that the destructor quits them only if Open started them.
    bool started_ = false;
    uint32_t wakeEvent_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
};

} // namespace

// Only constructs the object; SDL is not touched until Open.
std::unique_ptr<HostBackendImpl> HostMakeSdl() {
    return std::make_unique<Sdl>();
}

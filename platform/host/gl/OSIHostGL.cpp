// EGL side of the off-screen OpenGL: libraries opened by name, a display on Mesa's surfaceless
// platform (works without any window system), one config per process, pbuffer surfaces.
#include "platform/host/gl/OSIHostGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <string_view>
#include <vector>

namespace {
// The driver modules EGL loads stay mapped after the display is terminated: Mesa's drivers do
// not survive being unloaded and loaded again, and what they keep until exit stays attributed.
void PinDriverModules() {
    // Each loaded object whose path contains "/dri/" is opened once more. RTLD_NOLOAD keeps that
    // call from mapping anything new, and RTLD_NODELETE then applies to the module already in
    // memory.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string_view::npos)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // A nonzero result would end the walk at this object and leave later modules unpinned.
            return 0;
        },
        nullptr);
}
// EGL calls used here, bound from libEGL by name.
struct EGLCalls {
    // Has to be bound before any OpenGL function, because BindGL looks names up through it.
    PFNEGLGETPROCADDRESSPROC GetProcAddress;
    PFNEGLGETDISPLAYPROC GetDisplay;
    PFNEGLINITIALIZEPROC Initialize;
    PFNEGLTERMINATEPROC Terminate;
    PFNEGLBINDAPIPROC BindAPI;
    PFNEGLCHOOSECONFIGPROC ChooseConfig;
    PFNEGLCREATECONTEXTPROC CreateContext;
    PFNEGLDESTROYCONTEXTPROC DestroyContext;
    PFNEGLCREATEPBUFFERSURFACEPROC CreatePbufferSurface;
    PFNEGLDESTROYSURFACEPROC DestroySurface;
    PFNEGLMAKECURRENTPROC MakeCurrent;
    PFNEGLRELEASETHREADPROC ReleaseThread;
    PFNEGLQUERYSTRINGPROC QueryString;
};

// The defaults describe the unloaded state: OSIHostGLUnload returns to it by assigning a fresh
// State.
struct State {
    void* egl = nullptr;  // library handles
    void* gl = nullptr;
    void* glu = nullptr;
    EGLCalls e{};
    EGLDisplay display = EGL_NO_DISPLAY;
    // Chosen once in OpenDisplay and used for both contexts and pbuffers, which keeps a context
    // compatible with each surface Resize makes for it.
    EGLConfig config = nullptr;
    OSIGLEntryPoints gl_{};
    // Set only after every step of OSIHostGLLoad has succeeded; the surface methods test it before
    // they call through the EGL pointers.
    bool loaded = false;
    // Goes back to false on an unload, and also on a failed load, since both replace the whole
    // State.
    bool failSurfaces = false;
};
State g;

// Libraries stay mapped once opened (RTLD_NODELETE): the GL driver does not survive being
// unmapped and mapped again within one process.
void* Open(const char* const* names) {
    // The list ends with a null pointer, and the first name that opens wins, so the preferred name
    // comes first.
    for (const char* const* n = names; *n; ++n)
        if (void* h = dlopen(*n, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) return h;
    return nullptr;
}

template <typename F>
bool Bind(F& f, void* lib, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// Asks EGL first and falls back to the symbol in the OpenGL library, if one was opened. Needs
// GetProcAddress in g.e to be bound already.
template <typename F>
bool BindGL(F& f, const char* name) {
    void* p = reinterpret_cast<void*>(g.e.GetProcAddress(name));
    if (!p && g.gl) p = dlsym(g.gl, name);
    f = reinterpret_cast<F>(p);
    return f != nullptr;
}

// The chain stops at the first missing name and leaves the table half filled; OSIHostGLLoad then
// clears it through OSIHostGLUnload.
bool BindEGL() {
    EGLCalls& e = g.e;
    return Bind(e.GetProcAddress, g.egl, "eglGetProcAddress") &&
           Bind(e.GetDisplay, g.egl, "eglGetDisplay") &&
           Bind(e.Initialize, g.egl, "eglInitialize") &&
           Bind(e.Terminate, g.egl, "eglTerminate") && Bind(e.BindAPI, g.egl, "eglBindAPI") &&
           Bind(e.ChooseConfig, g.egl, "eglChooseConfig") &&
           Bind(e.CreateContext, g.egl, "eglCreateContext") &&
           Bind(e.DestroyContext, g.egl, "eglDestroyContext") &&
           Bind(e.CreatePbufferSurface, g.egl, "eglCreatePbufferSurface") &&
           Bind(e.DestroySurface, g.egl, "eglDestroySurface") &&
           Bind(e.MakeCurrent, g.egl, "eglMakeCurrent") &&
           Bind(e.ReleaseThread, g.egl, "eglReleaseThread") &&
           Bind(e.QueryString, g.egl, "eglQueryString");
}

// LookAt belongs to the utility library, not to OpenGL itself, so it is taken from g.glu directly
// and not through EGL.
bool BindEntryPoints() {
    OSIGLEntryPoints& f = g.gl_;
    return BindGL(f.Enable, "glEnable") && BindGL(f.Disable, "glDisable") &&
           BindGL(f.MatrixMode, "glMatrixMode") && BindGL(f.ClearDepth, "glClearDepth") &&
           BindGL(f.ClearColor, "glClearColor") && BindGL(f.TexParameteri, "glTexParameteri") &&
           BindGL(f.ShadeModel, "glShadeModel") && BindGL(f.LoadIdentity, "glLoadIdentity") &&
           BindGL(f.LoadMatrixf, "glLoadMatrixf") && BindGL(f.MultMatrixf, "glMultMatrixf") &&
           BindGL(f.GetFloatv, "glGetFloatv") && BindGL(f.GetIntegerv, "glGetIntegerv") &&
           BindGL(f.Frustum, "glFrustum") && BindGL(f.Ortho, "glOrtho") &&
           BindGL(f.Translatef, "glTranslatef") && BindGL(f.Scalef, "glScalef") &&
           BindGL(f.Rotatef, "glRotatef") && BindGL(f.Viewport, "glViewport") &&
           BindGL(f.Finish, "glFinish") && BindGL(f.Begin, "glBegin") &&
           BindGL(f.End, "glEnd") && BindGL(f.Clear, "glClear") &&
           BindGL(f.TexImage2D, "glTexImage2D") && BindGL(f.Vertex3f, "glVertex3f") &&
           BindGL(f.Color4f, "glColor4f") && BindGL(f.TexCoord2f, "glTexCoord2f") &&
           BindGL(f.PolygonMode, "glPolygonMode") && BindGL(f.BlendFunc, "glBlendFunc") &&
           BindGL(f.ReadPixels, "glReadPixels") && Bind(f.LookAt, g.glu, "gluLookAt");
}

// On a failure after Initialize, g.display stays set on purpose: OSIHostGLUnload sees it and
// terminates the display.
bool OpenDisplay() {
    // Mesa's surfaceless platform needs no window system; the default display is the fallback.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        g.e.GetProcAddress("eglGetPlatformDisplayEXT"));
    // With EGL_NO_DISPLAY the query returns the extensions of EGL itself, which can be asked for
    // before a display exists. It gives null where EGL does not support that, and the default
    // display is used.
    const char* ext = g.e.QueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const bool surfaceless = ext && std::string_view(ext).find("EGL_MESA_platform_surfaceless") !=
                                        std::string_view::npos;
    // The extension string is checked as well because eglGetProcAddress may return a non-null
    // pointer for a function that is not supported.
    if (getPlatformDisplay && surfaceless)
        g.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (g.display == EGL_NO_DISPLAY) g.display = g.e.GetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (g.display == EGL_NO_DISPLAY || !g.e.Initialize(g.display, &major, &minor)) {
        // Forgetting the display keeps OSIHostGLUnload from terminating one that was never
        // initialised.
        g.display = EGL_NO_DISPLAY;
        return false;
    }
    // Has to follow Initialize, which brings the driver in; before it the modules would not be
    // among the loaded objects.
    PinDriverModules();
    // EGL starts each thread with OpenGL ES as the bound API, and CreateContext makes a context of
    // the bound one. The binding is per thread, so surfaces should be created on the thread that
    // loaded.
    if (!g.e.BindAPI(EGL_OPENGL_API)) return false;
    // 8-bit RGB with a depth buffer, for pbuffers and desktop OpenGL.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,   EGL_RED_SIZE,    8,
                                 EGL_GREEN_SIZE,   8,               EGL_BLUE_SIZE,
                                 8,                EGL_DEPTH_SIZE,  24,
                                 EGL_NONE};
    EGLint count = 0;
    // ChooseConfig also succeeds when nothing matches, with a count of 0, so the count is tested
    // too. The sizes asked for are minimums, and the first config in EGL's order is taken.
    return g.e.ChooseConfig(g.display, attributes, &g.config, 1, &count) && count == 1;
}
}  // namespace

// Loads are not counted: a second call returns at once, and a single OSIHostGLUnload undoes them
// all.
bool OSIHostGLLoad() {
    if (g.loaded) return true;
    static const char* const kEGL[] = {"libEGL.so.1", "libEGL.so", nullptr};
    static const char* const kGL[] = {"libOpenGL.so.0", "libGL.so.1", nullptr};
    static const char* const kGLU[] = {"libGLU.so.1", "libGLU.so", nullptr};
    g.egl = Open(kEGL);
    g.gl = Open(kGL);
    g.glu = Open(kGLU);
    // BindEGL comes first because the other two steps call through its pointers. A missing g.gl is
    // no failure here, as it only serves as the fallback in BindGL.
    if (g.egl && g.glu && BindEGL() && OpenDisplay() && BindEntryPoints()) {
        g.loaded = true;
        return true;
    }
    OSIHostGLUnload();
    return false;
}

void OSIHostGLUnload() {
    // A display is only set once BindEGL has succeeded, so the pointers used here are bound even
    // when a load failed halfway.
    if (g.display != EGL_NO_DISPLAY) {
        // A context that is still current would outlive Terminate, so the calling thread lets go
        // of it first.
        g.e.MakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        g.e.Terminate(g.display);
        g.e.ReleaseThread();
    }
    for (void* h : {g.egl, g.gl, g.glu})
        if (h) dlclose(h);
    // With loaded false again, surfaces that still exist turn their later calls into no-ops or
    // failures.
    g = State();
}

bool OSIHostGLIsLoaded() { return g.loaded; }

void OSIHostGLFailSurfaces(bool fail) { g.failSurfaces = fail; }

// The reference is to the global table itself, so after an unload it shows null pointers.
const OSIGLEntryPoints& OSIGL() { return g.gl_; }

// The caller owns the result and deletes it. Nothing is made current here; MakeCurrent has to come
// before any drawing.
OSIHostGLSurface* OSIHostGLSurface::Create(int32_t width, int32_t height) {
    if (!g.loaded) return nullptr;
    auto* s = new OSIHostGLSurface();
    s->context_ = g.e.CreateContext(g.display, g.config, EGL_NO_CONTEXT, nullptr);
    // Deleting a half-made object works because the destructor skips a null surface or context.
    if (s->context_ == EGL_NO_CONTEXT || !s->Resize(width, height)) {
        delete s;
        return nullptr;
    }
    return s;
}

OSIHostGLSurface::~OSIHostGLSurface() {
    if (!g.loaded) return;  // terminating the display released everything
    if (surface_) g.e.DestroySurface(g.display, surface_);
    if (context_) g.e.DestroyContext(g.display, context_);
}

// A size below 1 is refused with the old surface intact. Any later failure leaves no surface and a
// size of 0 by 0, and MakeCurrent fails until a Resize succeeds. After replacing a surface nothing
// is current, so the caller must call MakeCurrent again.
bool OSIHostGLSurface::Resize(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return false;
    if (surface_) {
        g.e.MakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        g.e.DestroySurface(g.display, surface_);
        surface_ = nullptr;
        width_ = height_ = 0;
    }
    // Tested after the old surface is gone, so the simulated failure leaves the same state as a
    // real one.
    if (g.failSurfaces) return false;
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = g.e.CreatePbufferSurface(g.display, g.config, attributes);
    if (surface_ == EGL_NO_SURFACE) {
        surface_ = nullptr;
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool OSIHostGLSurface::MakeCurrent() {
    return g.loaded && surface_ && g.e.MakeCurrent(g.display, surface_, surface_, context_);
}

void OSIHostGLSurface::ReleaseCurrent() {
    // This releases whatever context is current on the calling thread, even one of another
    // surface.
    if (g.loaded) g.e.MakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// The stride counts pixels, not bytes, and may exceed the width; the extra pixels of a row are
// left alone.
void OSIHostGLSurface::ReadPixels(uint32_t* pixels, int32_t stride) {
    std::vector<uint8_t> rgba(size_t(width_) * size_t(height_) * 4);
    g.gl_.ReadPixels(0, 0, width_, height_, kGLRGBA, kGLUnsignedByte, rgba.data());
    // OpenGL's first row is the bottom one.
    for (int32_t y = 0; y < height_; ++y) {
        // With a height of 3, y = 0 reads source row 2, y = 1 row 1 and y = 2 row 0.
        const uint8_t* s = &rgba[size_t(height_ - 1 - y) * width_ * 4];
        uint32_t* d = pixels + size_t(y) * stride;
        // The bytes 0x12, 0x34, 0x56 become 0x00123456; the fourth byte, alpha, is dropped.
        for (int32_t x = 0; x < width_; ++x, s += 4)
            d[x] = uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
    }
}

// Off-screen OpenGL 1.1 for the drawing contexts: the entry points bound by name at run time
// (through EGL, no link-time dependency) and a rendering surface whose pixels are read back.
// Nothing here exposes an EGL or GL header; enum values are OpenGL 1.1's numbers.
#pragma once
#include <cstdint>

// The OpenGL 1.1 values the contexts pass.
enum OSIGLEnum : uint32_t {
    kGLPoints = 0x0000,
    kGLDepthBufferBit = 0x0100,
    kGLSrcAlpha = 0x0302,
    kGLOneMinusSrcAlpha = 0x0303,
    kGLFrontAndBack = 0x0408,
    kGLCullFace = 0x0B44,
    kGLDepthTest = 0x0B71,
    kGLMatrixMode = 0x0BA0,
    kGLModelviewMatrix = 0x0BA6,
    kGLProjectionMatrix = 0x0BA7,
    kGLDither = 0x0BD0,
    kGLBlend = 0x0BE2,
    kGLTexture2D = 0x0DE1,
    kGLUnsignedByte = 0x1401,
    kGLModelview = 0x1700,
    kGLProjection = 0x1701,
    kGLRGBA = 0x1908,
    kGLFill = 0x1B02,
    kGLFlat = 0x1D00,
    kGLSmooth = 0x1D01,
    kGLNearest = 0x2600,
    kGLLinear = 0x2601,
    kGLTextureMagFilter = 0x2800,
    kGLTextureMinFilter = 0x2801,
    kGLColorBufferBit = 0x4000,
};

// The entry points, in the order they are bound.
struct OSIGLEntryPoints {
    void (*Enable)(uint32_t cap);
    void (*Disable)(uint32_t cap);
    void (*MatrixMode)(uint32_t mode);
    void (*ClearDepth)(double depth);
    void (*ClearColor)(float r, float g, float b, float a);
    void (*TexParameteri)(uint32_t target, uint32_t name, int32_t value);
    void (*ShadeModel)(uint32_t mode);
    void (*LoadIdentity)();
    void (*LoadMatrixf)(const float* m);
    void (*MultMatrixf)(const float* m);
    void (*GetFloatv)(uint32_t name, float* values);
    void (*GetIntegerv)(uint32_t name, int32_t* values);
    void (*Frustum)(double l, double r, double b, double t, double n, double f);
    void (*Ortho)(double l, double r, double b, double t, double n, double f);
    void (*Translatef)(float x, float y, float z);
    void (*Scalef)(float x, float y, float z);
    void (*Rotatef)(float angle, float x, float y, float z);
    void (*Viewport)(int32_t x, int32_t y, int32_t w, int32_t h);
    void (*Finish)();
    void (*Begin)(uint32_t mode);
    void (*End)();
    void (*Clear)(uint32_t mask);
    void (*TexImage2D)(uint32_t target, int32_t level, int32_t components, int32_t w, int32_t h,
                       int32_t border, uint32_t format, uint32_t type, const void* pixels);
    void (*Vertex3f)(float x, float y, float z);
    void (*Color4f)(float r, float g, float b, float a);
    void (*TexCoord2f)(float u, float v);
    void (*PolygonMode)(uint32_t face, uint32_t mode);
    void (*BlendFunc)(uint32_t source, uint32_t dest);
    // Reads the rendering back into the target image (our stand-in for presenting a frame).
    void (*ReadPixels)(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t format, uint32_t type,
                       void* pixels);
    // From the GL utility library.
    void (*LookAt)(double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
                   double targetZ, double upX, double upY, double upZ);
};

// Loads the libraries, opens the display, picks the surface format and binds every entry point;
// false (and everything unloaded) when any of it is missing.
bool OSIHostGLLoad();
void OSIHostGLUnload();
bool OSIHostGLIsLoaded();
// Test hook: while set, every off-screen surface fails to be made, as a driver out of
// pbuffers would.
void OSIHostGLFailSurfaces(bool fail);
// The bound entry points; only meaningful while loaded.
const OSIGLEntryPoints& OSIGL();

// One rendering context with an off-screen colour and depth surface of a given size.
class OSIHostGLSurface {
public:
    // Null when the context or the surface cannot be made.
    static OSIHostGLSurface* Create(int32_t width, int32_t height);
    ~OSIHostGLSurface();
    OSIHostGLSurface(const OSIHostGLSurface&) = delete;
    OSIHostGLSurface& operator=(const OSIHostGLSurface&) = delete;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // A new surface of another size for the same rendering context (its state is kept).
    bool Resize(int32_t width, int32_t height);
    bool MakeCurrent();
    void ReleaseCurrent();
    // Copies the surface into 32-bit pixels 0x00RRGGBB, top row first; must be current.
    void ReadPixels(uint32_t* pixels, int32_t stride);

private:
    OSIHostGLSurface() = default;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// OSIContextOpenGL: each operation mapped onto OpenGL 1.1; frames are rendered off-screen and
// copied into the target image at EndFrame.
#include "platform/draw/OSIContextOpenGL.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/host/gl/OSIHostGL.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIWindow.h"

// Forwards drawing calls to the loaded OpenGL entry points, so matrices, colour and switches live
// in OpenGL's own state rather than in the base class. Loading must succeed first, because the
// constructors throw without it. A frame runs from BeginFrame, which fits the surface to the
// drawing size and makes it current, through the matrix and vertex calls, to EndFrame, which reads
// the pixels back and releases the surface. The texture is kept as bytes in main memory and
// reaches OpenGL at the start of each frame.
[[nodiscard]] OSIErr OSILoadOpenGL() {
    return OSIHostGLLoad() ? kOSINoErr : 1;
}

void OSIUnloadOpenGL() { OSIHostGLUnload(); }

bool OSIContextOpenGL::IsAvailable() { return OSIHostGLIsLoaded(); }

OSIContextOpenGL* OSIContextOpenGL::CreateForImage(OSIImage* target) {
    return OSICreate<OSIContextOpenGL>(target);
}

OSIContextOpenGL::OSIContextOpenGL(OSIImage* target) : OSIContext(target) {
    if (!target || !IsAvailable()) throw 0;
    surface_.reset(OSIHostGLSurface::Create(target->Width(), target->Height()));
    if (!surface_) throw 0;
}

OSIContextOpenGL* OSIContextOpenGL::Create(OSIWindow* window) {
    return OSICreate<OSIContextOpenGL>(window);
}

OSIContextOpenGL::OSIContextOpenGL(OSIWindow* window) : OSIContext(window) {
    if (!window || !IsAvailable()) throw 0;
    const OSIPoint size = window->GetSize();
    // A window of no size still gets a 1 x 1 surface, so the context can exist; BeginFrame refuses
    // frames until there is something to draw into and then resizes.
    surface_.reset(OSIHostGLSurface::Create(std::max<int32_t>(size.h, 1), std::max<int32_t>(size.v, 1)));
    if (!surface_) throw 0;
}

OSIContextOpenGL::~OSIContextOpenGL() { FreeTexture(); }

OSIString OSIContextOpenGL::GetName() const { return "OpenGL"; }

namespace {
void Flag(uint32_t cap, bool on) { on ? OSIGL().Enable(cap) : OSIGL().Disable(cap); }
}  // namespace

void OSIContextOpenGL::SetCulling(bool on) { Flag(kGLCullFace, on); }
void OSIContextOpenGL::SetDepthTest(bool on) { Flag(kGLDepthTest, on); }
// Texturing stays off while no texture is held, so SetTexture has to succeed before this call.
void OSIContextOpenGL::SetTexturing(bool on) { Flag(kGLTexture2D, on && !texture_.empty()); }
void OSIContextOpenGL::SetSmoothShading(bool on) { OSIGL().ShadeModel(on ? kGLSmooth : kGLFlat); }
void OSIContextOpenGL::SetDither(bool on) { Flag(kGLDither, on); }

void OSIContextOpenGL::SetTextureFilter(int32_t filter) {
    if (filter < 0 || filter > 2) return;
    // Filters 1 and 2 both give linear. Neither choice uses mipmaps, which fits the single level 0
    // that BeginFrame uploads.
    const int32_t f = filter == 0 ? kGLNearest : kGLLinear;
    OSIGL().TexParameteri(kGLTexture2D, kGLTextureMinFilter, f);
    OSIGL().TexParameteri(kGLTexture2D, kGLTextureMagFilter, f);
}

void OSIContextOpenGL::SetMatrixMode(int32_t mode) {
    OSIGL().MatrixMode(mode == 0 ? kGLProjection : kGLModelview);
}

void OSIContextOpenGL::LoadIdentity() { OSIGL().LoadIdentity(); }

void OSIContextOpenGL::LoadMatrix(const OSIMatrix& m) {
    OSIMatrix t = m;
    // The x translation, for example, moves from element 3 to element 12. The copy is needed
    // because Transpose works in place and m is const.
    t.Transpose();  // row-major to OpenGL's column-major order
    OSIGL().LoadMatrixf(t.m);
}

void OSIContextOpenGL::MultMatrix(const OSIMatrix& m) {
    OSIMatrix t = m;
    t.Transpose();
    OSIGL().MultMatrixf(t.m);
}

void OSIContextOpenGL::GetMatrix(OSIMatrix* m) {
    int32_t mode = 0;
    // The mode is asked of OpenGL because SetMatrixMode here does not record it in matrixMode_.
    OSIGL().GetIntegerv(kGLMatrixMode, &mode);
    OSIGL().GetFloatv(uint32_t(mode) == kGLModelview ? kGLModelviewMatrix : kGLProjectionMatrix,
                      m->m);
    m->Transpose();
}

// Frustum and Ortho multiply the current matrix instead of replacing it, so the caller selects the
// projection and loads the identity first. With no drawing area the matrix is left alone, though
// far_ has already changed.
void OSIContextOpenGL::SetProjection(int32_t orthographic, float a, float depth) {
    far_ = -depth;
    const OSIPoint size = GetSize();
    const double w = size.h, h = size.v;
    if (w <= 0 || h <= 0) return;
    if (orthographic == 0) {
        double x, y;
        // The angle spans the smaller side and the other grows by the aspect ratio: at 200 x 100
        // and a = pi/2, y is 1 and x is 2. The near plane lies at distance 1, so these are also
        // the half extents there.
        if (w < h) {
            x = std::tan(a * 0.5);
            y = h * x / w;
        } else {
            y = std::tan(a * 0.5);
            x = w * y / h;
        }
        OSIGL().Frustum(-x, x, -y, y, 1.0, depth);
    } else {
        // At 200 x 100 with a = 0.5, m is 100, x is 4 and y is 2; a larger scale shows a smaller
        // region.
        const double m = std::min(w, h);
        const double x = w / (m * a), y = h / (m * a);
        OSIGL().Ortho(-x, x, -y, y, -depth, depth);
    }
}

void OSIContextOpenGL::LookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                              float targetZ, float upX, float upY, float upZ) {
    OSIGL().LookAt(eyeX, eyeY, eyeZ, targetX, targetY, targetZ, upX, upY, upZ);
}

void OSIContextOpenGL::Translate(float x, float y, float z) { OSIGL().Translatef(x, y, z); }
void OSIContextOpenGL::Scale(float x, float y, float z) { OSIGL().Scalef(x, y, z); }

void OSIContextOpenGL::Rotate(float angle, float x, float y, float z) {
    // Callers pass radians while Rotatef takes degrees: pi/2 becomes about 90.
    OSIGL().Rotatef(float(angle * 180 * 0.31831015504887655), x, y, z);
}

OSIErr OSIContextOpenGL::SetTexture(const OSIImage& image) {
    const int32_t w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0) return 1;
    // The old texture goes before the new one is allocated, so running out of memory leaves none,
    // while an image of no size, refused above, leaves the old one in place.
    FreeTexture();
    try {
        texture_.resize(size_t(w) * size_t(h) * 4);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    textureWidth_ = w;
    textureHeight_ = h;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* s = image.Row(y);
        // Rows are flipped because OpenGL's first texture row is the bottom one: with h = 4, image
        // row 0 lands in row 3.
        uint8_t* d = &texture_[size_t(h - 1 - y) * w * 4];
        for (int32_t x = 0; x < w; ++x, d += 4) {
            // Pixels are 0xAARRGGBB words and OpenGL gets bytes in R, G, B, A order: 0x80FF4020
            // becomes FF 40 20 80.
            d[0] = uint8_t(s[x] >> 16);
            d[1] = uint8_t(s[x] >> 8);
            d[2] = uint8_t(s[x]);
            d[3] = uint8_t(s[x] >> 24);
        }
    }
    return kOSINoErr;
}

void OSIContextOpenGL::FreeTexture() {
    texture_.clear();
    texture_.shrink_to_fit();
}

void OSIContextOpenGL::PrepareBuffers() {}

OSIErr OSIContextOpenGL::BeginFrame(float r, float g, float b) {
    // A window's picture follows the window's size.
    if (window_ && !FollowWindowSize()) return 1;
    const OSIPoint size = GetSize();
    if (!surface_ || size.h < 1 || size.v < 1) return 1;
    // The surface follows the target's size (a window's back buffer changes with the window).
    if ((surface_->Width() != size.h || surface_->Height() != size.v) &&
        !surface_->Resize(size.h, size.v))
        return 1;
    // Everything below acts on the current context, so this must come first.
    if (!surface_->MakeCurrent()) return 1;
    const OSIGLEntryPoints& gl = OSIGL();
    gl.PolygonMode(kGLFrontAndBack, kGLFill);
    gl.Enable(kGLBlend);
    gl.BlendFunc(kGLSrcAlpha, kGLOneMinusSrcAlpha);
    Flag(kGLDither, dither_);
    gl.ClearColor(r, g, b, 1.0f);
    gl.ClearDepth(1.0);
    gl.Viewport(0, 0, size.h, size.v);
    // Uploading here means a texture set in the middle of a frame first shows in the next one.
    if (!texture_.empty())
        gl.TexImage2D(kGLTexture2D, 0, 4, textureWidth_, textureHeight_, 0, kGLRGBA,
                      kGLUnsignedByte, texture_.data());
    gl.Clear(kGLColorBufferBit | kGLDepthBufferBit);
    return kOSINoErr;
}

void OSIContextOpenGL::EndFrame() {
    if (!surface_) return;
    OSIGL().Finish();
    // The read-back covers the surface, so a target whose size changed during the frame is not
    // written. It must happen before the surface is released.
    if (target_ && target_->Width() == surface_->Width() &&
        target_->Height() == surface_->Height())
        surface_->ReadPixels(target_->GetPixels(), target_->Stride());
    surface_->ReleaseCurrent();
    ShowInWindow();
}

void OSIContextOpenGL::Begin(int32_t mode) {
    // The values of Mode equal OpenGL's primitive constants, 0 for points to 6 for triangle fans,
    // so a valid mode passes through unchanged.
    if (mode >= kPoints && mode <= kTriangleFan) OSIGL().Begin(uint32_t(mode));
}

void OSIContextOpenGL::End() { OSIGL().End(); }
void OSIContextOpenGL::Vertex(float x, float y, float z) { OSIGL().Vertex3f(x, y, z); }
void OSIContextOpenGL::Vertex(const float* xyz) { OSIGL().Vertex3f(xyz[0], xyz[1], xyz[2]); }
void OSIContextOpenGL::Color(float r, float g, float b, float a) { OSIGL().Color4f(r, g, b, a); }

void OSIContextOpenGL::Color(uint32_t packed) {
    // Dividing by 256 keeps full channels just below 1: 0x00FF8000 gives red 0.996, green 0.5 and
    // blue 0.
    OSIGL().Color4f(float((packed >> 16) & 255) / 256.0f, float((packed >> 8) & 255) / 256.0f,
                    float(packed & 255) / 256.0f, 1.0f);
}

void OSIContextOpenGL::TexCoord(float u, float v) { OSIGL().TexCoord2f(u, v); }

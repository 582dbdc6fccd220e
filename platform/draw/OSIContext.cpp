// OSIContext base: state, matrix operations, projection set-up, renderer list, DrawCube.
#include "platform/draw/OSIContext.h"

#include "platform/windows/OSIWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/OSIContextOpenGL.h"
#include "platform/draw/OSIContextSoftDraw.h"
#include "platform/image/OSIImage.h"

// An OpenGL context that cannot be made (no surface from the driver) leaves the view with
// the software renderer rather than none.
OSIContext* OSIContext::CreateForImage(OSIImage* target, int32_t renderer) {
    if (renderer == 1 && OSIContextOpenGL::IsAvailable()) {
        if (OSIContext* gl = OSIContextOpenGL::CreateForImage(target)) return gl;
        // The request becomes the software renderer, so the next test creates that instead of
        // returning null.
        renderer = 0;
    }
    if (renderer == 0) return OSIContextSoftDraw::CreateForImage(target);
    return nullptr;
}

OSIContext* OSIContext::Create(OSIWindow* window, int32_t renderer) {
    if (renderer == 1 && OSIContextOpenGL::IsAvailable()) {
        if (OSIContext* gl = OSIContextOpenGL::Create(window)) return gl;
        renderer = 0;
    }
    if (renderer == 0) return OSIContextSoftDraw::Create(window);
    return nullptr;
}

// Renderer numbers run from 0 to this count less one: 0 is the software renderer and 1 is OpenGL,
// counted only when available.
int32_t OSIContext::CountRenderers() { return OSIContextOpenGL::IsAvailable() ? 2 : 1; }

OSIString OSIContext::GetRendererName(int32_t renderer) {
    if (renderer == 0) return "SoftDraw";
    if (renderer == 1 && OSIContextOpenGL::IsAvailable()) return "OpenGL";
    return OSIString();
}

OSIContext::OSIContext(OSIImage* target) : target_(target) {
    projection_.SetIdentity();
    modelview_.SetIdentity();
    combined_.SetIdentity();
    viewport_.Set(0, 0, 1, 1);
}

// Delegates with no image so the matrices and viewport get their starting values; target_ stays
// null until FollowWindowSize makes an image.
OSIContext::OSIContext(OSIWindow* window) : OSIContext(static_cast<OSIImage*>(nullptr)) {
    window_ = window;
}

OSIContext::~OSIContext() = default;

// Gives a window context an off-screen image of the window's size as its target, keeping the same
// image while the size is unchanged. Needs window_ to be set. False means there is no target: the
// window is empty or the image could not be made.
bool OSIContext::FollowWindowSize() {
    const OSIPoint size = window_->GetSize();
    if (windowImage_ && windowImage_->Width() == size.h && windowImage_->Height() == size.v)
        return true;
    windowImage_.reset();
    // target_ only borrows the image just freed, so it must be cleared before the early return
    // below; ShowInWindow then does nothing.
    target_ = nullptr;
    if (size.h < 1 || size.v < 1) return false;
    windowImage_.reset(OSIImage::Create(size.h, size.v));
    target_ = windowImage_.get();
    return target_ != nullptr;
}

void OSIContext::ShowInWindow() {
    if (!window_ || !target_) return;
    OSIRect r;
    r.Set(0, 0, target_->Width(), target_->Height());
    window_->DrawImage(target_, r, r);
}

OSIString OSIContext::GetName() const { return OSIString(); }

OSIPoint OSIContext::GetSize() const {
    if (window_) return window_->GetSize();
    OSIPoint p;
    if (target_) p = target_->GetSize();
    return p;
}

void OSIContext::SetCulling(bool on) { culling_ = on; }
void OSIContext::SetDepthTest(bool on) { depthTest_ = on; }
void OSIContext::SetTexturing(bool on) { texturing_ = on; }
void OSIContext::SetSmoothShading(bool on) { smoothShading_ = on; }
void OSIContext::SetDither(bool on) { dither_ = on; }
void OSIContext::SetTextureFilter(int32_t filter) { textureFilter_ = filter; }
void OSIContext::SetMatrixMode(int32_t mode) { matrixMode_ = mode; }

void OSIContext::LoadIdentity() {
    Current().SetIdentity();
    Combine();
}

void OSIContext::LoadMatrix(const OSIMatrix& m) {
    Current() = m;
    Combine();
}

void OSIContext::MultMatrix(const OSIMatrix& m) {
    OSIMatrix& c = Current();
    // c is both the result and the first operand, so Multiply has to allow its output to overlap
    // its input.
    c.Multiply(c, m);
    Combine();
}

void OSIContext::GetMatrix(OSIMatrix* m) { *m = Current(); }

// Stores the projection as a focal length in pixels and two z planes. In perspective, a is the
// full view angle in radians across the shorter side: a = pi/2 with a 640 x 400 target gives 0.5 /
// tan(pi/4) * 400 = 200. In orthographic mode a is a scale, and a = 1 gives 1 * 0.5 * 400 = 200 as
// well. The size is read at the call, so a resize needs another call to bring the focal length up
// to date.
void OSIContext::SetProjection(int32_t orthographic, float a, float depth) {
    const OSIPoint size = GetSize();
    const float m = float(std::min(size.h, size.v));
    far_ = -depth;
    if (orthographic == 0) {
        perspective_ = true;
        focalLength_ = 0.5f / std::tan(a * 0.5f) * m;
        near_ = -1.02f;
    } else {
        perspective_ = false;
        focalLength_ = a * 0.5f * m;
        // The orthographic range lies on both sides of zero: depth 10 gives near 10 and far -10.
        near_ = depth;
    }
}

void OSIContext::LookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ) {
    Current().LookAt(eyeX, eyeY, eyeZ, targetX, targetY, targetZ, upX, upY, upZ);
    Combine();
}

void OSIContext::Translate(float x, float y, float z) {
    Current().Translate(x, y, z);
    Combine();
}

void OSIContext::Scale(float x, float y, float z) {
    Current().Scale(x, y, z);
    Combine();
}

void OSIContext::Rotate(float angle, float x, float y, float z) {
    Current().Rotate(angle, x, y, z);
    Combine();
}

OSIErr OSIContext::SetTexture(const OSIImage&) { return 1; }
void OSIContext::FreeTexture() {}
void OSIContext::PrepareBuffers() {}
OSIErr OSIContext::BeginFrame(float, float, float) { return 1; }
void OSIContext::EndFrame() {}
void OSIContext::Begin(int32_t) {}
void OSIContext::End() {}
void OSIContext::Vertex(float, float, float) {}
void OSIContext::Vertex(const float*) {}

void OSIContext::Color(float r, float g, float b, float a) {
    color_[0] = r;
    color_[1] = g;
    color_[2] = b;
    color_[3] = a;
}

// Reads 0xRRGGBB and ignores the top byte, so alpha is always 1: 0xFF8000 gives 1, about 0.502 and
// 0.
void OSIContext::Color(uint32_t packed) {
    constexpr double k = 1.0 / 255.0;
    color_[0] = float(((packed >> 16) & 255) * k);
    color_[1] = float(((packed >> 8) & 255) * k);
    color_[2] = float((packed & 255) * k);
    color_[3] = 1.0f;
}

void OSIContext::TexCoord(float u, float v) {
    texU_ = u;
    texV_ = v;
}

// s is half the edge: with c at the origin and s = 0.5, the corner coordinates are -0.5 and 0.5.
void OSIContext::DrawCube(const float* c, float s) {
    // Corner signs per face, each face counter-clockwise seen from outside.
    static const int8_t kFaces[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},          // front +z
        {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},      // back -z
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},          // right +x
        {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},      // left -x
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},          // top +y
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},      // bottom -y
    };
    for (const auto& face : kFaces) {
        // Each face needs its own fan, since a fan joins all its vertices to the first; four
        // corners make two triangles.
        Begin(kTriangleFan);
        for (const auto& k : face) Vertex(c[0] + k[0] * s, c[1] + k[1] * s, c[2] + k[2] * s);
        End();
    }
}

[[nodiscard]] OSIErr OSIInitContexts() {
    (void)OSILoadOpenGL(); // without OpenGL the software renderer is the only one
    return kOSINoErr;
}

void OSIFreeContexts() { OSIUnloadOpenGL(); }

// OSIContextSoftDraw: buffers, frame start, texture copy and the vertex front end that turns
// vertices into points, lines and triangles for the rasteriser.
#include "platform/draw/OSIContextSoftDraw.h"

#include "platform/windows/OSIWindow.h"

#include <algorithm>
#include <new>

#include "platform/image/OSIImage.h"
#include "platform/types/OSICreate.h"

OSIContextSoftDraw* OSIContextSoftDraw::CreateForImage(OSIImage* image) {
    return OSICreate<OSIContextSoftDraw>(image);
}

OSIContextSoftDraw* OSIContextSoftDraw::Create(OSIWindow* window) {
    return OSICreate<OSIContextSoftDraw>(window);
}

OSIContextSoftDraw::OSIContextSoftDraw(OSIImage* image) : OSIContext(image) {
    if (!image || !TakeBuffers()) throw 0;
}

OSIContextSoftDraw::OSIContextSoftDraw(OSIWindow* window) : OSIContext(window) {
    if (!window) throw 0;
    const OSIPoint size = window->GetSize();
    // A window of no size gives empty buffers (frames are refused until it has one).
    if (size.h < 1 || size.v < 1) return;
    if (!FollowWindowSize() || !TakeBuffers()) throw 0;
}

bool OSIContextSoftDraw::TakeBuffers() {
    const OSIPoint size = target_->GetSize();
    depth_.reset(new (std::nothrow) float[size_t(size.h) * size_t(size.v)]);
    if (!depth_) return false;
    pixels_ = target_->GetPixels();
    stride_ = target_->Stride();
    width_ = size.h;
    height_ = size.v;
    return true;
}

void OSIContextSoftDraw::PrepareBuffers() {
    if (!window_) return;
    const OSIPoint size = window_->GetSize();
    if (size.h == width_ && size.v == height_ && pixels_ && depth_) return;
    if (!FollowWindowSize() || !TakeBuffers()) {
        depth_.reset();
        pixels_ = nullptr;
        stride_ = width_ = height_ = 0;
    }
}

OSIContextSoftDraw::~OSIContextSoftDraw() { FreeTexture(); }

OSIString OSIContextSoftDraw::GetName() const { return "SoftDraw"; }

OSIPoint OSIContextSoftDraw::GetSize() const {
    if (window_) return OSIContext::GetSize();
    OSIPoint p;
    p.Set(width_, height_);
    return p;
}

OSIErr OSIContextSoftDraw::SetTexture(const OSIImage& image) {
    const OSIPoint size = image.GetSize();
    if (size.h <= 0 || size.v <= 0) return 1;
    FreeTexture();
    try {
        texture_.resize(size_t(size.h) * size_t(size.v));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    textureWidth_ = size.h;
    textureHeight_ = size.v;
    // Texture row 0 is the image's bottom row, as in OpenGL.
    for (int32_t y = 0; y < size.v; ++y)
        std::copy_n(image.Row(y), size.h, &texture_[size_t(size.v - 1 - y) * size.h]);
    return kOSINoErr;
}

void OSIContextSoftDraw::FreeTexture() {
    texture_.clear();
    texture_.shrink_to_fit();
}

OSIErr OSIContextSoftDraw::BeginFrame(float r, float g, float b) {
    if (window_) window_->ClipRect(nullptr);
    if (width_ == 0 || height_ == 0 || !pixels_ || !depth_) return 1;
    OSIColor c;
    c.Set(uint8_t(OSISoftChannel(r)), uint8_t(OSISoftChannel(g)), uint8_t(OSISoftChannel(b)));
    target_->SetColor(c);
    target_->Fill();
    std::fill_n(depth_.get(), size_t(width_) * size_t(height_), 1.0f);
    viewport_.Set(0, 0, float(width_), float(height_));
    centreX_ = float(width_) * 0.5f;
    centreY_ = float(height_) * 0.5f;
    return kOSINoErr;
}

// Off-screen, the target image holds the frame; a window gets it copied into its content.
void OSIContextSoftDraw::EndFrame() { ShowInWindow(); }

void OSIContextSoftDraw::Begin(int32_t mode) {
    count_ = 0;
    mode_ = mode;
    loopOpen_ = false;
}

void OSIContextSoftDraw::End() {
    // Closes a line loop from its last vertex back to the first; a loop without vertices has
    // nothing to close.
    if (mode_ == kLineLoop && loopOpen_) {
        pool_[1] = pool_[5];
        OSISoftDrawLine(*this);
    }
    loopOpen_ = false;
}

void OSIContextSoftDraw::Vertex(const float* xyz) { Vertex(xyz[0], xyz[1], xyz[2]); }

void OSIContextSoftDraw::Vertex(float x, float y, float z) {
    // Vertices of an unknown mode are dropped: they would otherwise fill the pool unchecked.
    if (mode_ < kPoints || mode_ > kTriangleFan) return;
    const OSIMatrix& m = combined_;
    OSISoftVertex& v = pool_[count_];
    v.x = m[0] * x + m[1] * y + m[2] * z + m[3];
    v.y = m[4] * x + m[5] * y + m[6] * z + m[7];
    v.z = m[8] * x + m[9] * y + m[10] * z + m[11];
    v.w = 1.0f;
    v.r = color_[0];
    v.g = color_[1];
    v.b = color_[2];
    v.a = color_[3];
    v.u = texU_;
    v.v = texV_;
    ++count_;
    switch (mode_) {
    case kPoints:
        OSISoftDrawPoint(*this);
        count_ = 0;
        break;
    case kLines:
        if (count_ == 2) {
            OSISoftDrawLine(*this);
            count_ = 0;
        }
        break;
    case kLineStrip:
    case kLineLoop:
        if (count_ == 1 && mode_ == kLineLoop && !loopOpen_) {
            pool_[5] = pool_[0];  // kept for End
            loopOpen_ = true;
        }
        if (count_ == 2) {
            OSISoftDrawLine(*this);
            pool_[0] = pool_[1];
            count_ = 1;
        }
        break;
    case kTriangles:
        if (count_ == 3) {
            OSISoftDrawTriangle(*this);
            count_ = 0;
        }
        break;
    case kTriangleStrip:
        if (count_ == 3) {
            OSISoftDrawTriangle(*this);
            pool_[0] = pool_[1];
            pool_[1] = pool_[2];
            count_ = 2;
        }
        break;
    case kTriangleFan:
        if (count_ == 3) {
            OSISoftDrawTriangle(*this);
            pool_[1] = pool_[2];
            count_ = 2;
        }
        break;
    }
}

// OSIContextSoftDraw: the software renderer. Draws into a 32-bit OSIImage with a float depth
// buffer through the rasteriser of OSISoftRaster; always available, renderer index 0.
#pragma once
#include <memory>
#include <vector>

#include "platform/draw/OSIContext.h"
#include "platform/draw/OSISoftRaster.h"

class OSIContextSoftDraw : public OSIContext {
public:
    // A context drawing straight into the caller's image, which it does not own; null when the
    // depth buffer or the object cannot be had.
    static OSIContextSoftDraw* CreateForImage(OSIImage* image);
    // A context for a view window, with buffers of the window's content size; null when they
    // or the object cannot be had.
    static OSIContextSoftDraw* Create(OSIWindow* window);
    static bool IsAvailable() { return true; }

    explicit OSIContextSoftDraw(OSIImage* image);
    explicit OSIContextSoftDraw(OSIWindow* window);
    ~OSIContextSoftDraw() override;

    OSIString GetName() const override;
    OSIPoint GetSize() const override;
    [[nodiscard]] OSIErr SetTexture(const OSIImage& image) override;
    void FreeTexture() override;
    void PrepareBuffers() override;
    [[nodiscard]] OSIErr BeginFrame(float r, float g, float b) override;
    void EndFrame() override;
    void Begin(int32_t mode) override;
    void End() override;
    void Vertex(float x, float y, float z) override;
    void Vertex(const float* xyz) override;
    // The depth buffer, width x height floats row by row (1.0 where nothing was drawn).
    const float* DepthBuffer() const { return depth_.get(); }

private:
    OSI_SOFT_RASTER_OPERATIONS(friend)
    // Takes the pixels and size of the target and a depth buffer of that size.
    bool TakeBuffers();

    friend struct OSISoftPass;  // the rasteriser's clipping and projection helper

    uint32_t* pixels_ = nullptr;
    std::unique_ptr<float[]> depth_;
    int32_t stride_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> texture_;  // rows bottom-up; empty when there is none
    int32_t textureWidth_ = 0;
    int32_t textureHeight_ = 0;
    int32_t mode_ = -1;
    // The vertex pool and the clipper's index lists. Each context has its own, so contexts on
    // different threads cannot disturb each other's primitives.
    OSISoftVertex pool_[kOSISoftPoolSize];
    int32_t count_ = 0;
    int32_t poolUsed_ = 0;
    bool loopOpen_ = false;
    int32_t listA_[kOSISoftPoolSize];
    int32_t listB_[kOSISoftPoolSize];
};

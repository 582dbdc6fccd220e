// OSIContext: the immediate-mode drawing interface every 3D view, preview and thumbnail draws
// through (two matrices, seven primitive modes, colour, texture coordinates, depth test, culling).
// Renderer 0 is the software rasteriser (always there), renderer 1 OpenGL when it could be loaded.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class OSIImage;
class OSIWindow;

class OSIContext {
public:
    // Primitive modes of Begin.
    enum Mode : int32_t {
        kPoints = 0,
        kLines = 1,
        kLineStrip = 2,
        kLineLoop = 3,
        kTriangles = 4,
        kTriangleStrip = 5,
        kTriangleFan = 6,
    };

    // A context drawing into the target image with the renderer of that index; null for an
    // index that names no available renderer or when no context can be made. When OpenGL is
    // loaded but cannot make a context, the software renderer stands in. Views hand their
    // window's back buffer as the target.
    static OSIContext* CreateForImage(OSIImage* target, int32_t renderer);
    // A context for a view window: renderer 0 the software rasteriser, 1 OpenGL while it is
    // loaded (the software rasteriser when it cannot make a context), null otherwise. Each frame ends by copying the picture into the window's content
    // (call EndFrame inside the window's drawing bracket).
    static OSIContext* Create(OSIWindow* window, int32_t renderer);
    static int32_t CountRenderers();
    static OSIString GetRendererName(int32_t renderer);

    explicit OSIContext(OSIImage* target);
    explicit OSIContext(OSIWindow* window);
    virtual ~OSIContext();
    OSIContext(const OSIContext&) = delete;
    OSIContext& operator=(const OSIContext&) = delete;

    virtual OSIString GetName() const;
    // {v = height, h = width} of the drawing: a window's content size, or the target image's.
    virtual OSIPoint GetSize() const;
    virtual void SetCulling(bool on);
    virtual void SetDepthTest(bool on);
    virtual void SetTexturing(bool on);
    virtual void SetSmoothShading(bool on);
    virtual void SetDither(bool on);
    virtual void SetTextureFilter(int32_t filter);
    // 0: the matrix operations act on the projection, any other value on the modelview.
    virtual void SetMatrixMode(int32_t mode);
    virtual void LoadIdentity();
    virtual void LoadMatrix(const OSIMatrix& m);
    virtual void MultMatrix(const OSIMatrix& m);
    virtual void GetMatrix(OSIMatrix* m);
    // orthographic 0: perspective with field of view a (radians) across the smaller side;
    // otherwise orthographic at scale a. Depth is the distance to the far plane.
    virtual void SetProjection(int32_t orthographic, float a, float depth);
    virtual void LookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ);
    virtual void Translate(float x, float y, float z);
    virtual void Scale(float x, float y, float z);
    virtual void Rotate(float angle, float x, float y, float z);
    // Takes a copy of the image as the texture: 0 success, non-zero failure.
    [[nodiscard]] virtual OSIErr SetTexture(const OSIImage& image);
    virtual void FreeTexture();
    virtual void PrepareBuffers();
    // Clears colour and depth and sets the viewport; non-zero: nothing may be drawn.
    [[nodiscard]] virtual OSIErr BeginFrame(float r, float g, float b);
    virtual void EndFrame();
    virtual void Begin(int32_t mode);
    virtual void End();
    virtual void Vertex(float x, float y, float z);
    virtual void Vertex(const float* xyz);
    virtual void Color(float r, float g, float b, float a);
    // Packed 0x00RRGGBB, alpha 1.
    virtual void Color(uint32_t packed);
    virtual void TexCoord(float u, float v);

    // The cube's six faces as counter-clockwise triangle fans, in the current colour.
    void DrawCube(const float* centre, float halfSize);

    // Read-only views of the base state (the software renderer works from these).
    bool IsPerspective() const { return perspective_; }
    float GetFocalLength() const { return focalLength_; }
    float GetNear() const { return near_; }
    float GetFar() const { return far_; }
    const OSIMatrix& GetProjectionMatrix() const { return projection_; }
    const OSIMatrix& GetModelviewMatrix() const { return modelview_; }
    const OSIMatrix& GetCombinedMatrix() const { return combined_; }
    const float* GetCurrentColor() const { return color_; }
    OSIImage* GetTarget() const { return target_; }
    OSIWindow* GetWindow() const { return window_; }

protected:
    // Window contexts draw into an image of their own that follows the window's content size;
    // false when there is no image (a window of no size, or no memory).
    bool FollowWindowSize();
    // Copies the frame into the window's content.
    void ShowInWindow();

    OSIMatrix& Current() { return matrixMode_ == 0 ? projection_ : modelview_; }
    void Combine() { projection_.Multiply(combined_, modelview_); }

    OSIImage* target_;  // the image drawn into (the window's own image, or a preview image)
    OSIWindow* window_ = nullptr;
    std::unique_ptr<OSIImage> windowImage_;
    bool perspective_ = false;
    float focalLength_ = 1.0f;
    float centreX_ = 0.0f;
    float centreY_ = 0.0f;
    int32_t matrixMode_ = 1;
    OSIMatrix projection_;
    OSIMatrix modelview_;
    OSIMatrix combined_;
    bool culling_ = false;
    bool depthTest_ = true;
    bool texturing_ = false;
    bool smoothShading_ = true;
    bool dither_ = false;
    int32_t textureFilter_ = 0;
    float near_ = 1000.0f;
    float far_ = -1000.0f;
    OSIRectF viewport_;
    float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float texU_ = 0.0f;
    float texV_ = 0.0f;
};

// Start-up step: loads OpenGL when the machine has it; always 0. Shutdown step: unloads it.
[[nodiscard]] OSIErr OSIInitContexts();
void OSIFreeContexts();

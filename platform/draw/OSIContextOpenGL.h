// OSIContextOpenGL: the OSIContext interface on OpenGL 1.1, whose entry points are bound by name
// when the program starts. Each context renders off-screen and hands every finished frame to
// its target image; renderer index 1 while OpenGL is loaded.
#pragma once
#include <memory>
#include <vector>

#include "platform/draw/OSIContext.h"

class OSIHostGLSurface;

// Start-up: binds OpenGL; 0 on success, 1 (nothing loaded) otherwise. Shutdown: unloads it.
[[nodiscard]] OSIErr OSILoadOpenGL();
void OSIUnloadOpenGL();

class OSIContextOpenGL : public OSIContext {
public:
    static bool IsAvailable();
    // Null when no rendering context can be made for the target (the constructor's throw) or
    // without memory for the object.
    static OSIContextOpenGL* CreateForImage(OSIImage* target);
    // A context for a view window; its frames are copied into the window's content.
    static OSIContextOpenGL* Create(OSIWindow* window);

    explicit OSIContextOpenGL(OSIImage* target);
    explicit OSIContextOpenGL(OSIWindow* window);
    ~OSIContextOpenGL() override;

    OSIString GetName() const override;
    void SetCulling(bool on) override;
    void SetDepthTest(bool on) override;
    void SetTexturing(bool on) override;
    void SetSmoothShading(bool on) override;
    void SetDither(bool on) override;
    void SetTextureFilter(int32_t filter) override;
    void SetMatrixMode(int32_t mode) override;
    void LoadIdentity() override;
    void LoadMatrix(const OSIMatrix& m) override;
    void MultMatrix(const OSIMatrix& m) override;
    void GetMatrix(OSIMatrix* m) override;
    void SetProjection(int32_t orthographic, float a, float depth) override;
    void LookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                float upX, float upY, float upZ) override;
    void Translate(float x, float y, float z) override;
    void Scale(float x, float y, float z) override;
    void Rotate(float angle, float x, float y, float z) override;
    [[nodiscard]] OSIErr SetTexture(const OSIImage& image) override;
    void FreeTexture() override;
    void PrepareBuffers() override;
    [[nodiscard]] OSIErr BeginFrame(float r, float g, float b) override;
    void EndFrame() override;
    void Begin(int32_t mode) override;
    void End() override;
    void Vertex(float x, float y, float z) override;
    void Vertex(const float* xyz) override;
    void Color(float r, float g, float b, float a) override;
    void Color(uint32_t packed) override;
    void TexCoord(float u, float v) override;

private:
    std::unique_ptr<OSIHostGLSurface> surface_;
    std::vector<uint8_t> texture_;  // RGBA, rows bottom-up; empty when there is none
    int32_t textureWidth_ = 0;
    int32_t textureHeight_ = 0;
};

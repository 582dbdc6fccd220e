// The three kinds of light: parallel and spot lights are placed by their position and target,
// each a handle; a radial light by its position alone. They differ in their type code, the
// values their preparation derives, and the operations below.
#pragma once
#include "scene/light/Light.h"

class LightParallel : public Light {
public:
    // A new light at the end of the root list and the head of the light list, without keys;
    // null when it cannot be made.
    static LightParallel* Create();
    LightParallel();

    void Transform(const OSIMatrix& m, int32_t mode) override;
    OSIMatrix GetLocalMatrix() override;
    // Aim line, body facing the target and target marker; a selected handle's pieces are red,
    // the others yellow.
    void DrawInView(OSIContext* context, uint32_t drawFlags) override;
    int32_t PickDistance(const OSIRay& ray, float* distance) override;
    bool PicksByFaces() const override { return false; }
    bool Select(const OSIRay* pick) override;
    bool Deselect(const OSIRay* pick) override;
    MeshVertex* TransformToView(const OSIMatrix& matrix) override;
    [[nodiscard]] OSIErr PrepareRender(float t, const OSIMatrix& view, Camera* camera) override;
    void EndRender(float t) override;
    void Place(const OSIMatrix& toSpace, LightPlacement* into) override;
    void AddVertexDiffuse(const MeshVertex& vertex, OSIFloatColor* accumulator) override;
    void ShadeSurface(const OSIVector3& point, const OSIVector3& normal,
                      const OSIVector3* reflection, float highlightSize, OSIFloatColor* diffuse,
                      OSIFloatColor* highlight, int32_t shadowSwitch) override;
    int32_t SurfaceIntensities(const OSIVector3& point, const OSIVector3& normal,
                               const OSIVector3& reflection, float highlightSize,
                               int32_t shadowSwitch, float* diffuseOut,
                               float* highlightOut) override;
    void AddLightAtPoint(const OSIVector3& point, OSIFloatColor* accumulator,
                         int32_t shadowSwitch) override;
};

class LightSpot : public Light {
public:
    static LightSpot* Create();
    LightSpot();

    void Transform(const OSIMatrix& m, int32_t mode) override;
    OSIMatrix GetLocalMatrix() override;
    // Aim line, body facing the target and target marker; a selected handle's pieces are red,
    // the others yellow.
    void DrawInView(OSIContext* context, uint32_t drawFlags) override;
    int32_t PickDistance(const OSIRay& ray, float* distance) override;
    bool PicksByFaces() const override { return false; }
    bool Select(const OSIRay* pick) override;
    bool Deselect(const OSIRay* pick) override;
    MeshVertex* TransformToView(const OSIMatrix& matrix) override;
    [[nodiscard]] OSIErr PrepareRender(float t, const OSIMatrix& view, Camera* camera) override;
    void EndRender(float t) override;
    void Place(const OSIMatrix& toSpace, LightPlacement* into) override;
    void AddVertexDiffuse(const MeshVertex& vertex, OSIFloatColor* accumulator) override;
    void ShadeSurface(const OSIVector3& point, const OSIVector3& normal,
                      const OSIVector3* reflection, float highlightSize, OSIFloatColor* diffuse,
                      OSIFloatColor* highlight, int32_t shadowSwitch) override;
    int32_t SurfaceIntensities(const OSIVector3& point, const OSIVector3& normal,
                               const OSIVector3& reflection, float highlightSize,
                               int32_t shadowSwitch, float* diffuseOut,
                               float* highlightOut) override;
    void AddLightAtPoint(const OSIVector3& point, OSIFloatColor* accumulator,
                         int32_t shadowSwitch) override;
};

class LightRadial : public Light {
public:
    static LightRadial* Create();
    LightRadial();

    // Moves the position whether or not the light is selected; the target is never read.
    void Transform(const OSIMatrix& m, int32_t mode) override;
    OSIMatrix GetLocalMatrix() override;
    // The body alone, upright in world axes at the light.
    void DrawInView(OSIContext* context, uint32_t drawFlags) override;
    int32_t PickDistance(const OSIRay& ray, float* distance) override;
    bool PicksByFaces() const override { return false; }
    MeshVertex* TransformToView(const OSIMatrix& matrix) override;
    [[nodiscard]] OSIErr PrepareRender(float t, const OSIMatrix& view, Camera* camera) override;
    void EndRender(float t) override;
    void Place(const OSIMatrix& toSpace, LightPlacement* into) override;
    void AddVertexDiffuse(const MeshVertex& vertex, OSIFloatColor* accumulator) override;
    void ShadeSurface(const OSIVector3& point, const OSIVector3& normal,
                      const OSIVector3* reflection, float highlightSize, OSIFloatColor* diffuse,
                      OSIFloatColor* highlight, int32_t shadowSwitch) override;
    int32_t SurfaceIntensities(const OSIVector3& point, const OSIVector3& normal,
                               const OSIVector3& reflection, float highlightSize,
                               int32_t shadowSwitch, float* diffuseOut,
                               float* highlightOut) override;
    void AddLightAtPoint(const OSIVector3& point, OSIFloatColor* accumulator,
                         int32_t shadowSwitch) override;
};

// Camera: the scene object through which views and renderers look (eye, target, bank,
// projection and work plane), its view matrix, its keys and records, and its handles and icon
// in the views. The four fixed view cameras are in CameraFixed.h.
#pragma once
#include <cstdint>

#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIRay.h"
#include "platform/types/OSIVector.h"
#include "scene/camera/CameraKF.h"
#include "scene/object/Object.h"

// Chunk tags of the camera record and of its camera chunk.
constexpr uint32_t kChunkCamera = 0x4;
constexpr uint32_t kCameraChunkPerspective = 0x2;
constexpr uint32_t kCameraChunkWorkPlane = 0x3;

// Flag words of new cameras: a free camera is shown in the views with display mode 3; the fixed
// cameras are hidden and never drawn or picked.
constexpr uint32_t kCameraFlags = 0x30810;
constexpr uint32_t kFixedCameraFlags = 0x200C0;
constexpr uint32_t kIsoCameraFlags = 0x300C0;

// String list of the default names of cameras and lights.
constexpr int16_t kSceneNamesList = 103;

class Camera : public Object {
public:
    // A new free camera at the end of the root list, without keys; null when it cannot be made.
    static Camera* Create();
    // Registers the makers of the five camera codes with the object factory.
    static void RegisterTypes();

    Camera();
    ~Camera() override = default;

    // Placement and handles.
    void Transform(const OSIMatrix& m, int32_t mode) override;
    OSIMatrix GetLocalMatrix() override;
    // The icon in the camera's frame: body at the eye, aim line, target marker; a selected
    // handle's pieces are red. Leaves the camera's world frame in the modelview.
    void DrawInView(OSIContext* context, uint32_t drawFlags) override;
    int32_t PickDistance(const OSIRay& ray, float* distance) override;
    bool PicksByFaces() const override { return false; }
    bool Select(const OSIRay* pick) override;
    bool Deselect(const OSIRay* pick) override;
    MeshVertex* TransformToView(const OSIMatrix& matrix) override;
    [[nodiscard]] OSIErr PrepareRender(float t, const OSIMatrix& view, Camera* camera) override;
    void EndRender(float t) override;

    // Records and keys.
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t bodySize) override;
    [[nodiscard]] OSIErr NewKeyFrame(ObjectKF** out) override;
    [[nodiscard]] OSIErr StoreInKeyFrame(ObjectKF* key, uint32_t mask) override;
    [[nodiscard]] OSIErr SetTime(float t, uint32_t mask) override;
    ObjectKF* FindKeyFrameAt(float t) override;

    [[nodiscard]] OSIErr WriteCameraChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr ReadCameraChunk(OSIFile* f, int32_t size);

    // The world-to-eye matrix: eye at the origin looking down -z with up along +y. Updates `up`.
    OSIMatrix& ComputeViewMatrix(OSIMatrix& result);
    // `eye` and `target` through the parent world matrix (not the camera's own frame).
    OSIVector3& GetWorldEye(OSIVector3& result);
    OSIVector3& GetWorldTarget(OSIVector3& result);
    // Derives `up` from the viewing direction and the bank.
    void UpdateUpVector();

    int32_t orientationLocked = 0; // the turning camera tools leave the camera alone
    int32_t perspective = 1;       // 0: orthographic with orthoScale
    OSIVector3 workPlanePoint{0.0f, 0.0f, 0.0f};
    OSIVector3 workPlaneNormal{0.0f, 1.0f, 0.0f};
    float orthoScale = kCameraDefaultOrthoScale;
    float fieldOfView = kCameraDefaultFieldOfView; // degrees, across the smaller side
    OSIVector3 eye = kCameraDefaultEye;            // parent space
    OSIVector3 target{0.0f, 0.0f, 0.0f};
    float bank = 0.0f; // degrees
    OSIVector3 up{0.0f, 1.0f, 0.0f};
    // The frame size in samples of the render under way; set by the renderer.
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;

protected:
    // Fills a new key with the camera's current values, so parts a record lacks stay defined.
    CameraKF* MakeKey();
};

// The camera of a view index: 1 front, 2 top, 3 right, 4 isometric, 5 the first free camera of
// the flat list; null for any other index and for a fixed camera not made yet.
Camera* GetViewCamera(int32_t index);

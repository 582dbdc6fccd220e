// The four fixed view cameras (front, right, top, isometric): orthographic, hidden from the
// views' object drawing, one instance each, made on first use, with one key for every time.
#pragma once
#include "scene/camera/Camera.h"

// A camera that keeps exactly one key: asking for a new key hands back the existing one, and
// the key found at any time is that key.
class CameraOneKF : public Camera {
public:
    [[nodiscard]] OSIErr NewKeyFrame(ObjectKF** out) override;
    ObjectKF* FindKeyFrameAt(float t) override;

protected:
    // Applies the fixed-camera placement after the Camera construction.
    void SetFixedView(OSIType type, uint32_t flagWord, int16_t nameIndex, int32_t locked,
                      const OSIVector3& eyePoint, const OSIVector3& planeNormal);
};

class CameraFront : public CameraOneKF {
public:
    CameraFront();
    ~CameraFront() override;
    // The instance, made on first use; null when it cannot be made (the next call tries again).
    static CameraFront* Get();
    // The instance when it exists; never makes one.
    static CameraFront* Instance() { return sInstance; }

private:
    static inline CameraFront* sInstance = nullptr;
};

class CameraRight : public CameraOneKF {
public:
    CameraRight();
    ~CameraRight() override;
    static CameraRight* Get();
    static CameraRight* Instance() { return sInstance; }

private:
    static inline CameraRight* sInstance = nullptr;
};

class CameraTop : public CameraOneKF {
public:
    CameraTop();
    ~CameraTop() override;
    static CameraTop* Get();
    static CameraTop* Instance() { return sInstance; }

private:
    static inline CameraTop* sInstance = nullptr;
};

class CameraIso : public CameraOneKF {
public:
    CameraIso();
    ~CameraIso() override;
    static CameraIso* Get();
    static CameraIso* Instance() { return sInstance; }

private:
    static inline CameraIso* sInstance = nullptr;
};

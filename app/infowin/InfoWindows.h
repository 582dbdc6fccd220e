// The properties windows of meshes, cameras, lights and smoke volumes, and their opener, which
// start-up registers with the scene (Object::OpenInfoWindow).
#pragma once
#include "app/infowin/ObjectInfo.h"

class Camera;
class Light;
class Mesh;
class VolSmoke;

class MeshInfo : public ObjectInfo {
public:
    static constexpr uint16_t kTemplate = 4000;
    explicit MeshInfo(Object* mesh) : MeshInfo(mesh, kTemplate) {}
    void ControlChanged(OSIEvent& event) override;

protected:
    // The mesh's pages on the window of the template.
    MeshInfo(Object* object, uint16_t windowId);
    void StorePages() override;
    std::span<const UndoSpec> UndoRecords() const override;
};

// A Wax object's window: the mesh's pages and the grid's resolution (items 800-802), which OK
// changes by resampling the grid and every keyframe's values.
class WaxInfo : public MeshInfo {
public:
    static constexpr uint16_t kTemplate = 4001;
    static constexpr int32_t kResolutionItem = 800;
    explicit WaxInfo(Object* wax);
    void ControlChanged(OSIEvent& event) override;
    // The grid and every key to the requested resolution, one undo record set each way; 0, or
    // 257 when memory runs out (nothing changed) or the journal's status.
    [[nodiscard]] OSIErr ResampleGrid();

protected:
    void StorePages() override;

private:
    int32_t opening_[3] = {0, 0, 0};
    int32_t requested_[3] = {0, 0, 0};
};

class CameraInfo : public ObjectInfo {
public:
    static constexpr uint16_t kTemplate = 4004;
    explicit CameraInfo(Object* camera);
    void ControlChanged(OSIEvent& event) override;

protected:
    void StorePages() override;
    std::span<const UndoSpec> UndoRecords() const override;
};

// The three light windows differ in their template and in the spot page.
class LightInfo : public ObjectInfo {
public:
    LightInfo(Object* light, uint16_t windowId);
    void ControlChanged(OSIEvent& event) override;

protected:
    void StorePages() override;
    std::span<const UndoSpec> UndoRecords() const override;
};

class LightParallelInfo : public LightInfo {
public:
    static constexpr uint16_t kTemplate = 4002;
    explicit LightParallelInfo(Object* light) : LightInfo(light, kTemplate) { Show(true); }
};

class LightRadialInfo : public LightInfo {
public:
    static constexpr uint16_t kTemplate = 4005;
    explicit LightRadialInfo(Object* light) : LightInfo(light, kTemplate) { Show(true); }
};

class LightSpotInfo : public LightInfo {
public:
    static constexpr uint16_t kTemplate = 4007;
    explicit LightSpotInfo(Object* light);
};

class VolSmokeInfo : public ObjectInfo {
public:
    static constexpr uint16_t kTemplate = 4008;
    explicit VolSmokeInfo(Object* smoke);
    void ControlChanged(OSIEvent& event) override;
    void LoadSmokeControls();
    void StoreSmokeControls();

protected:
    void StorePages() override;
    std::span<const UndoSpec> UndoRecords() const override;
};

// Registers the opener of every properties window built so far with the scene.
void RegisterInfoWindows();

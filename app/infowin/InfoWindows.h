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

// A Wax object's window shows the mesh's pages; the change of its grid's resolution is not
// offered yet.
class WaxInfo : public MeshInfo {
public:
    static constexpr uint16_t kTemplate = 4001;
    explicit WaxInfo(Object* wax) : MeshInfo(wax, kTemplate) {}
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

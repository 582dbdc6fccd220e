// The mesh (and Wax) and camera properties windows.
#include "app/infowin/InfoWindows.h"
#include "platform/events/OSIEvent.h"
#include "scene/document/Undo.h"

namespace {
// Builds the mesh and camera windows from the shared pages: construction loads the controls, a
// change to a previewed item schedules the live update, and StorePages writes the same groups back
// in the order they were loaded. InRange counts both ends, so 100 to 102 covers three items, the
// x, y and z of one vector.
bool InRange(int32_t id, int32_t first, int32_t last) {
    return id >= first && id <= last;
}

constexpr ObjectInfo::UndoSpec kMeshRecords[] = {
    {kUndoChange, 0x2000}, {kUndoChange, 0x8000}, {kUndoChangeKey, 0x60008}};
constexpr ObjectInfo::UndoSpec kCameraRecords[] = {{kUndoChange, 0xA004}, {kUndoChangeKey, 0xC}};
} // namespace

MeshInfo::MeshInfo(Object* object, uint16_t windowId) : ObjectInfo(object, windowId) {
    LoadName();
    LoadTransform();
    LoadStatistics();
    LoadObjectFlagControls();
    LoadDisplayColor();
    Show(true);
}

void MeshInfo::ControlChanged(OSIEvent& event) {
    const int32_t id = event.message;
    // Flags and smoothing (301 to 305) and glow (400, 401) do not schedule a preview, because for
    // a mesh it writes only the matrix; they wait for OK.
    HandleControl(event, InRange(id, 100, 102) || InRange(id, 110, 112) || InRange(id, 120, 122));
}

void MeshInfo::StorePages() {
    StoreName();
    StoreTransform();
    StoreStatistics();
    StoreObjectFlagControls();
    StoreDisplayColor();
}

std::span<const ObjectInfo::UndoSpec> MeshInfo::UndoRecords() const {
    return kMeshRecords;
}

CameraInfo::CameraInfo(Object* camera) : ObjectInfo(camera, kTemplate) {
    LoadName();
    LoadCameraView();
    LoadCameraLens();
    Show(true);
}

void CameraInfo::ControlChanged(OSIEvent& event) {
    const int32_t id = event.message;
    HandleControl(event, InRange(id, 100, 102) || InRange(id, 110, 112) || id == 120 ||
                             InRange(id, 200, 202));
}

void CameraInfo::StorePages() {
    StoreName();
    StoreCameraView();
    StoreCameraLens();
}

std::span<const ObjectInfo::UndoSpec> CameraInfo::UndoRecords() const {
    return kCameraRecords;
}

// The BioSphere's properties window: the mesh pages plus the lattice size, one undo step on OK.
#include "app/infowin/BioSphereInfo.h"

#include <algorithm>

#include "app/desk/ErrorReport.h"
#include "geometry/blob/BioSphere.h"
#include "platform/events/OSIEvent.h"
#include "platform/app/OSIMain.h"
#include "scene/document/Undo.h"

namespace {
constexpr int32_t kGridItem = 800;

constexpr ObjectInfo::UndoSpec kRecords[] = {
    {kUndoChange, 0x2000}, {kUndoChange, 0x8000}, {kUndoChangeKey, 0x60008}};
constexpr ObjectInfo::UndoSpec kGridRecords[] = {{kUndoChange, 0x2000},
                                                 {kUndoChange, 0x8000},
                                                 {kUndoChangeKey, 0x60008},
                                                 {kUndoChange, kBioSphereChunkGridSize}};

bool InRange(int32_t id, int32_t first, int32_t last) {
    return id >= first && id <= last;
}
} // namespace

BioSphereInfo::BioSphereInfo(Object* sphere) : ObjectInfo(sphere, kTemplate) {
    LoadName();
    LoadTransform();
    LoadObjectFlagControls();
    LoadDisplayColor();
    LoadStatistics();
    const auto* b = static_cast<const BioSphere*>(sphere);
    BeginDraw();
    for (int a = 0; a < 3; ++a) {
        oldGridSize_[size_t(a)] = b->gridSize[a];
        SetInt(kGridItem + a, b->gridSize[a]);
    }
    EndDraw();
    newGridSize_ = oldGridSize_;
    Show(true);
}

void BioSphereInfo::ReadGridSize() {
    std::array<int32_t, 3> n{};
    for (int a = 0; a < 3; ++a)
        n[size_t(a)] =
            std::clamp(IntValue(kGridItem + a), kBioSphereMinGridSize, kBioSphereMaxGridSize);
    // A lattice the document could not be read back with stays as it was.
    if (!BioSphere::GridSizeUsable(n.data())) {
        OSIBeep();
        n = oldGridSize_;
    }
    newGridSize_ = n;
}

void BioSphereInfo::ControlChanged(OSIEvent& event) {
    const int32_t id = event.message;
    if (id == kInfoOK) ReadGridSize();
    HandleControl(event, InRange(id, 100, 102) || InRange(id, 110, 112) || InRange(id, 120, 122));
}

void BioSphereInfo::StorePages() {
    StoreName();
    StoreTransform();
    StoreObjectFlagControls();
    StoreDisplayColor();
    if (GridChanged()) ReportError(StoreGridSize());
}

OSIErr BioSphereInfo::StoreGridSize() {
    auto* b = static_cast<BioSphere*>(EditedObject());
    // The workspace is told of the new lattice both ways. A failed record fails the step (the
    // journal says why), which then takes the whole edit back: the lattice is left as it is.
    if (UndoRecord(kUndoDirection, nullptr, kUndoWorkspaceNote, nullptr, 0)) return kOSINoErr;
    for (int a = 0; a < 3; ++a)
        b->gridSize[a] = newGridSize_[size_t(a)];
    (void)UndoRecord(kRedoDirection, nullptr, kUndoWorkspaceNote, nullptr, 0); // as above
    return kOSINoErr;
}

std::span<const ObjectInfo::UndoSpec> BioSphereInfo::UndoRecords() const {
    if (GridChanged()) return kGridRecords;
    return kRecords;
}

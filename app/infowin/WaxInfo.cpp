// The Wax properties window: the mesh's pages and the change of the grid's resolution.
#include <new>
#include <vector>

#include "app/desk/ErrorReport.h"
#include "app/infowin/InfoWindows.h"
#include "geometry/volume/Wax.h"
#include "geometry/volume/WaxKF.h"
#include "geometry/volume/WaxResample.h"
#include "platform/app/OSIMain.h"
#include "platform/events/OSIEvent.h"
#include "scene/document/Undo.h"

namespace {
Wax* EditedWax(const ObjectInfo* w) {
    return static_cast<Wax*>(w->EditedObject());
}

// Per key its grid values, then the object's class data (with the grid), then a note.
[[nodiscard]] OSIErr WriteResampleRecords(OSIType direction, Wax* wax) {
    for (ObjectKF* k = wax->KeyFrames(); k; k = k->next) {
        if (OSIErr err = UndoRecord(direction, wax, kUndoChangeKey, k, kWaxKFChunkValues))
            return err;
    }
    if (OSIErr err = UndoRecord(direction, wax, kUndoChange, nullptr, kWaxChunkGrid)) return err;
    return UndoRecord(direction, nullptr, kUndoWorkspaceNote, nullptr, 0);
}
} // namespace

WaxInfo::WaxInfo(Object* wax) : MeshInfo(wax, kTemplate) {
    const FieldGrid* grid = EditedWax(this)->grid;
    if (grid) {
        opening_[0] = grid->nx;
        opening_[1] = grid->ny;
        opening_[2] = grid->nz;
    }
    BeginDraw();
    for (int axis = 0; axis < 3; ++axis)
        SetInt(kResolutionItem + axis, opening_[axis]);
    EndDraw();
}

void WaxInfo::ControlChanged(OSIEvent& event) {
    if (event.message == kInfoOK) {
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis) {
            requested_[axis] = IntValue(kResolutionItem + axis);
            changed = changed || requested_[axis] != opening_[axis];
        }
        // A size the resample cannot make, or a grid being sculpted (its polygoniser is cut
        // to the old counts), is refused: the window stays with the opening resolution.
        if (changed && (!WaxResolutionAllowed(requested_) || EditedWax(this)->IsEditing() ||
                        !EditedWax(this)->grid)) {
            OSIBeep();
            for (int axis = 0; axis < 3; ++axis)
                SetInt(kResolutionItem + axis, opening_[axis]);
            return;
        }
    }
    MeshInfo::ControlChanged(event);
}

void WaxInfo::StorePages() {
    MeshInfo::StorePages();
    if (requested_[0] == opening_[0] && requested_[1] == opening_[1] &&
        requested_[2] == opening_[2])
        return;
    ReportError(ResampleGrid());
}

OSIErr WaxInfo::ResampleGrid() {
    Wax* wax = EditedWax(this);
    if (!wax->grid || !WaxResolutionAllowed(requested_)) return kOSIErrOpen;
    const int32_t* m = requested_;
    FieldGrid* grid = FieldGrid::Create(m[0], m[1], m[2]);
    if (!grid) return kOSIErrMemory;
    const int64_t count = grid->ValueCount();
    std::vector<std::vector<float>> arrays;
    try {
        for (ObjectKF* k = wax->KeyFrames(); k; k = k->next)
            arrays.emplace_back(size_t(count));
    } catch (const std::bad_alloc&) {
        delete grid;
        return kOSIErrMemory;
    }
    // A failed record fails the step, which says why and takes the whole edit back.
    if (WriteResampleRecords(kUndoDirection, wax)) {
        delete grid;
        return kOSINoErr;
    }
    const int32_t n[3] = {wax->grid->nx, wax->grid->ny, wax->grid->nz};
    // The grid itself is carried over too: OK keys the object from it at the current time.
    WaxResampleValues(wax->grid->Values(), n, grid->Values(), m);
    delete wax->grid;
    wax->grid = grid;
    size_t i = 0;
    for (ObjectKF* k = wax->KeyFrames(); k; k = k->next, ++i) {
        WaxKF* key = static_cast<WaxKF*>(k);
        // A key of another size (a damaged record) keeps nothing of it.
        if (int64_t(key->values.size()) == int64_t(n[0]) * n[1] * n[2])
            WaxResampleValues(key->values.data(), n, arrays[i].data(), m);
        else
            std::fill(arrays[i].begin(), arrays[i].end(), -1.0f);
        key->values.swap(arrays[i]);
    }
    (void)WriteResampleRecords(kRedoDirection, wax); // as above
    return kOSINoErr;
}

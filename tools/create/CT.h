// CT: the base of the tools that work on the scene in the camera views. It finds the object
// under the pointer, selects and deselects it, selects an object for one press only, checks the
// selection's key frames, finds the selection's centre and redraws the current workspace.
#pragma once
#include <cstdint>

#include "app/tools/Tool.h"
#include "platform/types/OSIRay.h"
#include "platform/types/OSIVector.h"

class Object;

// Result words of the CT tools: a full redraw of the view and of every other window, a quick
// one of the view and the other windows, and a quick one of the others only in camera views
// unless only the current window is redrawn.
constexpr int32_t kCTRedrawAll = kToolRedrawOthers | kToolRedrawFull;
constexpr int32_t kCTRedrawQuickAll = kToolRedrawOthers | kToolRedrawQuick;
constexpr int32_t kCTRedrawQuickViews = kToolRedrawOthersInCameraViews | kToolRedrawQuick;

class CT : public Tool {
public:
    CT() = default;
    ~CT() override = default;

    // The nearest shown object (flag 0x800) hit by the ray at a distance in (0, 10000000),
    // skipping `excluded`; ties keep the one earlier in the flat list. Null with hit bits 0
    // when none.
    static Object* FindObjectAt(const Object* excluded, const OSIRay& ray, int32_t* hitBits);
    // Selects the object under the ray, or deselects the hit part when it is already selected;
    // on empty space clears the selection. Answers the newly selected object, else null.
    static Object* ToggleSelectAt(const Object* excluded, const OSIRay& ray);
    // Deselects every selected object; redraws the current workspace when there was one.
    static void DeselectAll();
    // The same without the redraw; true when there was a selected object.
    static bool ClearSelection();
    // With an empty selection, the object under the ray becomes the selection for this press.
    bool PickOnPress(const Object* excluded, const OSIRay& ray);
    // Deselects the object picked on the press (when it is still in the scene) and forgets it.
    bool ReleasePick();
    // True when every selected object has a key frame at exactly the time.
    static bool AllSelectedKeyed(float time);
    // The centre of the world box of the selected objects' points; the origin without points.
    static OSIVector3 GetSelectionBounds();
    // A full redraw of every window of the current workspace, now.
    static void InvalidateViews();
    // Offers the key frame an edit needs at the current time: for the object, or for every
    // selected object lacking one when null (the dialog the model view's services open).
    static void OfferKeyFrame(Object* object);
    // The document's current time (0 without a document).
    static float CurrentTime();

    Object* pickedObject = nullptr; // not owned
};

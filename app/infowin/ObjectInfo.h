// ObjectInfo: the base of every object properties window. It refuses an object without a
// keyframe at the current time, loads and stores the shared pages of controls, previews the
// edits one second after the last change, and on OK makes the edit one undo step and a
// keyframe; Cancel, or closing the window any other way, puts back what the preview changed.
//
// The preview's thread only waits and posts: the user-interface thread applies the controls
// to the object under the global mutex when the notification arrives.
#pragma once
#include <atomic>
#include <cstdint>
#include <span>
#include <memory>

#include "app/infowin/InfoWindowList.h"
#include "app/infowin/LiveState.h"
#include "platform/events/OSIThread.h"
#include "platform/windows/OSIWindow.h"
#include "platform/types/OSITypes.h"

class Object;
class ObjectKF;
class OSIControl;
class OSIEvent;

// Item ids every info window shares.
constexpr int32_t kInfoOK = 0;
constexpr int32_t kInfoCancel = 1;
constexpr int32_t kInfoName = 10;
// Status reported when the object has no keyframe at the current time.
constexpr int32_t kInfoNoKeyFrame = 19248;

class ObjectInfo : public OSIWindow, public InfoWindowList {
public:
    static constexpr float kLiveUpdateDelay = 1.0f;

    // One undo record of the window's step: the event (CHG or CHGK, the latter for the key
    // at the current time) and its chunk mask.
    struct UndoSpec {
        OSIType event;
        uint32_t mask;
    };

    // Builds the window (not shown). Reports 19248 and throws it (as an OSIErr) when the object
    // has no keyframe at the current time; throws when the template or the thread cannot be had.
    ObjectInfo(Object* object, uint16_t windowId);
    ~ObjectInfo() override;

    // The preview runs kLiveUpdateDelay after the event's time; a later change moves it.
    void ScheduleLiveUpdate(const OSIEvent& event);
    // The live-update thread's notification: the controls go into the object.
    void Notify(OSIEvent& event) override;

    Object* EditedObject() const { return object_; }
    bool UpdatePending() const { return pending_.load() != 0; }

    // ---- Pages: load (object to controls, inside one drawing bracket) and store ----
    void LoadName();
    void StoreName();
    void LoadTransform();
    void StoreTransform();
    void LoadLightParameters();
    void StoreLightParameters();
    void LoadLightColor();
    void StoreLightColor();
    void LoadLightFlagControls();
    void StoreLightFlagControls();
    void LoadSpotControls();
    void StoreSpotControls();
    void LoadSmokeParameters();
    void StoreSmokeParameters();
    void LoadCameraView();
    void StoreCameraView();
    void LoadCameraLens();
    void StoreCameraLens();
    void LoadObjectFlagControls();
    void StoreObjectFlagControls();
    void LoadDisplayColor();
    void StoreDisplayColor();
    void LoadStatistics();
    void StoreStatistics() {}

    // Control values by id; a control the template lacks reads as 0 and is not written.
    float FloatValue(int32_t id) const;
    int32_t IntValue(int32_t id) const;
    void SetFloat(int32_t id, float value);
    void SetInt(int32_t id, int32_t value);
    void GetColour(int32_t id, float rgb[3]) const;
    void SetColour(int32_t id, const float rgb[3]);
    void SetText(int32_t id, const OSIString& text);
    bool Has(int32_t id) const { return GetControl(id) != nullptr; }

protected:
    // The shared protocol: OK, Cancel, previewed items schedule the preview, others wait.
    void HandleControl(OSIEvent& event, bool previewed);
    // Stores every page the window shows, in its order.
    virtual void StorePages() = 0;
    // The window's undo records, written UNDO before the store and REDO after it.
    virtual std::span<const UndoSpec> UndoRecords() const = 0;
    void LetGo() override;

private:
    void Accept();
    void Cancel();
    // The window's deletion posted and the views invalidated; the object is settled.
    void Close();
    // The preview put back: the object as it was when the window opened (what the preview
    // writes only).
    void RestorePreview();
    static uint32_t LiveUpdateThread(void* self);

    Object* object_;
    std::atomic<int32_t> pending_{0};
    std::atomic<float> deadline_{0.0f};
    std::unique_ptr<OSIThread> thread_;
    LiveState opening_;
    bool previewed_ = false; // the preview has written the object
    bool closing_ = false;   // OK or Cancel has run: the object is settled
};

// WorldInfo: the World's properties window. Its controls go into the World as they change (on
// the user-interface thread, under the global mutex), and a preview thread refines a 128 x 96
// picture of the background in three passes, posting a repaint after each batch. OK makes the
// edit one undo step and a keyframe; closing the window without OK puts the World back.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/events/OSIThread.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIString.h"
#include "platform/windows/OSIWindow.h"
#include "app/infowin/InfoWindowList.h"
#include "app/infowin/ObjectInfo.h"
#include "scene/world/WorldKF.h"

class Object;
class World;

class WorldInfo : public OSIWindow, public InfoWindowList {
public:
    static constexpr uint16_t kTemplate = 4006;
    static constexpr int32_t kPreviewWidth = 128;
    static constexpr int32_t kPreviewHeight = 96;
    static constexpr int32_t kPreviewSamples = kPreviewWidth * kPreviewHeight;
    static constexpr int32_t kBatch = 256;

    // Reports 19248 and throws it (as an OSIErr) when the World has no keyframe at the current
    // time; throws when the template, the preview or the thread cannot be had.
    explicit WorldInfo(Object* world);
    ~WorldInfo() override;

    void ControlChanged(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    // The preview thread's notification: the preview area repainted.
    void Notify(OSIEvent& event) override;

    // World to controls (one drawing bracket, the title set to the World's name) and back.
    void LoadControls();
    void StoreControls();
    // The preview colour of pixel (x, y), 0x00RRGGBB.
    uint32_t PreviewColourAt(int32_t x, int32_t y) const;

    // Samples computed so far (0..12288); the preview is exact at 12288.
    int32_t Progress() const { return progress_.load(); }
    // A change the preview has not started over for yet.
    bool PreviewDirty() const { return dirty_.load() != 0; }
    // A copy of the preview picture's pixel, taken under the global mutex.
    uint32_t PreviewPixel(int32_t x, int32_t y) const;

protected:
    void LetGo() override;

private:
    // What the window changes in the World, as it was when the window opened.
    struct Kept {
        OSIString name;
        int32_t mode = 0;
        float backdropDepth = 0.0f;
        WorldSettings settings;
        OSIString picturePath;
    };
    void Keep(Kept* into) const;
    void PutBack(const Kept& kept);
    void Changed();
    void Accept();
    // Computes samples [first, first + kBatch) into the picture.
    void ComputeBatch(int32_t first);
    static uint32_t PreviewThread(void* self);

    World* world_;
    Kept opening_;
    std::unique_ptr<OSIImage> preview_;
    std::atomic<int32_t> dirty_{1};
    std::atomic<int32_t> progress_{0};
    std::unique_ptr<OSIThread> thread_;
    bool edited_ = false;  // the World holds values of the controls
    bool settled_ = false; // OK has run
};

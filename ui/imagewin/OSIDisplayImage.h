// OSIDisplayImage: a window showing one image at nine zoom steps, centred in the image area
// below a strip with the zoom menu and the save button, dragged with the mouse when it does
// not fit. An unsaved image asks before its window closes (OSIDisplayImageLoss). Subclasses
// save the image.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/windows/OSIWindow.h"

class OSIDisplayImageLoss;

class OSIDisplayImage : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 8002;
    static constexpr uint32_t kFlags = 0x1408;
    enum : int32_t { kImageArea = 0, kZoomMenu = 1, kSaveButton = 2 };
    static constexpr int32_t kZoomSteps[9] = {5, 10, 25, 50, 100, 200, 300, 400, 500};
    static constexpr int32_t kStripHeight = 22;

    // Takes over the image (a null one throws, as does a window that cannot be built), sizes
    // and centres the window on the desk at the largest step up to 100% at which the image
    // fits, and shows it.
    OSIDisplayImage(std::unique_ptr<OSIImage> image, bool unsaved);
    ~OSIDisplayImage() override;

    void MouseEvent(OSIEvent& event) override;
    void ControlChanged(OSIEvent& event) override;
    void CloseRequest(OSIEvent& event) override;
    void Resized(OSIEvent* event) override;
    void Draw(OSIEvent& event) override;
    int16_t GetCursor(OSIEvent& event) override;

    // Saves the shown image: 0 when it was saved, anything else when not.
    [[nodiscard]] virtual OSIErr SaveImage() = 0;

    // The content rectangle for an image of that size: at least 200 on each side, at most the
    // desk less 64, centred on the desk.
    static void InitialSize(OSIRect* rect, OSIPoint imageSize);
    // Chooses the zoom for the content rectangle and writes its index into the zoom menu.
    void FitZoom(const OSIRect& rect, OSIPoint imageSize);
    void ComputeScrollLimits();
    void ClampScroll();

    // Offsets and limits in content pixels; 32-bit, since a large image at 500% moves further
    // than a 16-bit point reaches.
    struct Offset {
        int32_t h = 0, v = 0;
        bool operator==(const Offset&) const = default;
    };
    struct Limits {
        int32_t top = 0, left = 0, bottom = 0, right = 0;
    };

    bool IsUnsaved() const { return unsaved_; }
    void SetUnsaved(bool unsaved) { unsaved_ = unsaved; }
    int32_t GetZoom() const { return zoom_; }
    Offset GetScroll() const { return scroll_; }
    const Limits& GetScrollLimits() const { return limits_; }
    OSIDisplayImageLoss* GetCloseDialog() const { return closeDialog_; }
    const OSIImage* GetImage() const { return image_.get(); }

private:
    friend class OSIDisplayImageLoss;
    struct Box {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    OSIRect ImageArea() const;
    // The image rectangle centred in the area, and moved by the scroll offset.
    Box Centred() const;
    Box Drawn() const;
    void DrawScaledImage(const Box& drawn, const OSIRect& area);
    // Posts this window's delayed deletion once.
    void PostClose();

    bool unsaved_ = false;
    int32_t zoom_ = 100;
    Offset scroll_;
    Limits limits_;
    OSIDisplayImageLoss* closeDialog_ = nullptr;
    std::unique_ptr<OSIImage> image_;
    bool closePosted_ = false;
};

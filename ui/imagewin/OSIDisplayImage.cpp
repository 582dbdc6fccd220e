// The image display window: its construction and size on the desk, the zoom and the scroll
// limits, dragging, the zoom menu and save button, resizing and closing.
#include "ui/imagewin/OSIDisplayImage.h"

#include <algorithm>

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/windows/OSIScreen.h"
#include "ui/controls/OSIControl.h"
#include "ui/imagewin/OSIDisplayImageLoss.h"

namespace {
// Where the pointer took hold of the image; one serves every image window, since only one
// drag runs at a time.
OSIDisplayImage::Offset gGrab;

// Multiplies before dividing, so small sizes keep their precision; the result is cut, not rounded:
// 333 at 25% gives 83.
int32_t Scaled(int32_t size, int32_t zoom) {
    return size * zoom / 100;
}
} // namespace

OSIDisplayImage::OSIDisplayImage(std::unique_ptr<OSIImage> image, bool unsaved)
    : OSIWindow(kTemplate, kFlags), unsaved_(unsaved), image_(std::move(image)) {
    // Tests the member, since the parameter has already been moved from. The image area is needed
    // by all the geometry that follows.
    if (!image_ || !GetControl(kImageArea)) throw 0;
    const OSIPoint size = image_->GetSize();
    OSIRect rect;
    InitialSize(&rect, size);
    // Works from the planned rectangle, because the window does not have that size yet. The scroll
    // limits, by contrast, read the real image area and so must wait until SetSize is done.
    FitZoom(rect, size);
    OSIPoint content;
    content.Set(rect.right - rect.left, rect.bottom - rect.top);
    SetSize(content);
    OSIPoint at;
    at.Set(rect.left, rect.top);
    MoveTo(at);
    ComputeScrollLimits();
    ClampScroll();
    Show(true);
}

OSIDisplayImage::~OSIDisplayImage() {
    // Both pointers are cleared before the delete, so that the dialog's destructor does not reach
    // back into this window while it is going.
    if (OSIDisplayImageLoss* dialog = closeDialog_) {
        closeDialog_ = nullptr;
        dialog->owner_ = nullptr;
        // A dialog whose own deletion is already posted goes with that post.
        if (!dialog->closePosted_) delete dialog;
    }
}

void OSIDisplayImage::InitialSize(OSIRect* rect, OSIPoint imageSize) {
    // In 32 bits: a picture's height plus the strip may pass a 16-bit rectangle.
    int32_t right = imageSize.h, bottom = int32_t(imageSize.v) + kStripHeight;
    const OSIPoint desk = OSIGetScreenSize();
    // On a desk of 1024 by 768 the limits are 960 and 704. An image of 1600 by 100 then gets 960
    // by 200: the width is cut, and the height of 122 with the strip is raised.
    const int32_t widest = desk.h - 64, tallest = desk.v - 64;
    if (right > widest)
        right = widest;
    else if (right < 200)
        right = 200;
    if (bottom > tallest)
        bottom = tallest;
    else if (bottom < 200)
        bottom = 200;
    rect->Set(0, 0, int16_t(right), int16_t(bottom));
    OSICenterRectOnScreen(*rect);
}

void OSIDisplayImage::FitZoom(const OSIRect& rect, OSIPoint imageSize) {
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top - kStripHeight;
    int32_t index = 4;
    // Walks down from index 4, which is 100%, so a small image is never enlarged. For 1600 by 1200
    // in a rectangle of 960 by 704, 682 rows remain below the strip: 100% fails, and 50% fits with
    // 800 by 600.
    for (; index >= 0; --index) {
        zoom_ = kZoomSteps[index];
        if (Scaled(imageSize.h, zoom_) <= width && Scaled(imageSize.v, zoom_) <= height) break;
    }
    if (index < 0) index = 0; // the zoom stays at 5%
    BeginDraw();
    if (OSIControl* menu = GetControl(kZoomMenu)) menu->SetValue(OSIControl::kTagValue, 1, &index);
    EndDraw();
}

OSIRect OSIDisplayImage::ImageArea() const {
    OSIRect r;
    if (OSIControl* area = GetControl(kImageArea)) area->GetRect(&r);
    return r;
}

OSIDisplayImage::Box OSIDisplayImage::Centred() const {
    const OSIRect a = ImageArea();
    const int32_t sw = Scaled(image_->Width(), zoom_), sh = Scaled(image_->Height(), zoom_);
    Box c;
    // An image larger than the area sticks out on both sides. In an area from 0 to 200 an image
    // 500 wide runs from -150 to 350.
    c.left = (int32_t(a.left) + a.right - sw) / 2;
    c.top = (int32_t(a.top) + a.bottom - sh) / 2;
    c.right = c.left + sw;
    c.bottom = c.top + sh;
    return c;
}

OSIDisplayImage::Box OSIDisplayImage::Drawn() const {
    Box d = Centred();
    d.left += scroll_.h;
    d.right += scroll_.h;
    d.top += scroll_.v;
    d.bottom += scroll_.v;
    return d;
}

// The limits say how far the centred image may move before its edge would come inside the area.
// For an image from -150 to 350 in an area from 0 to 200 they are -150 and 150. A direction in
// which the image fits gets 0 and 0 and stays centred.
void OSIDisplayImage::ComputeScrollLimits() {
    const OSIRect a = ImageArea();
    const Box c = Centred();
    limits_.right = std::max(0, a.left - c.left);
    limits_.left = std::min(0, a.right - c.right);
    limits_.bottom = std::max(0, a.top - c.top);
    limits_.top = std::min(0, a.bottom - c.bottom);
}

// Needs limits that match the present zoom and area, so ComputeScrollLimits goes first after
// either changes.
void OSIDisplayImage::ClampScroll() {
    if (scroll_.h > limits_.right)
        scroll_.h = limits_.right;
    else if (scroll_.h < limits_.left)
        scroll_.h = limits_.left;
    if (scroll_.v > limits_.bottom)
        scroll_.v = limits_.bottom;
    else if (scroll_.v < limits_.top)
        scroll_.v = limits_.top;
}

void OSIDisplayImage::MouseEvent(OSIEvent& event) {
    if (event.what == kOSIMouseDown) {
        // Keeps scroll minus pointer, so that each drag position gives the scroll directly and no
        // error builds up. With scroll 10 and a press at 100 it holds -90; dragging to 130 gives
        // 40.
        gGrab = {scroll_.h - event.where.h, scroll_.v - event.where.v};
        return;
    }
    if (event.what != kOSIMouseDragged) return;
    const Offset old = scroll_;
    scroll_ = {event.where.h + gGrab.h, event.where.v + gGrab.v};
    ClampScroll();
    // At a limit the clamped scroll stays the same, and nothing needs moving or redrawing.
    if (scroll_ == old) return;
    // Moves by the difference after clamping, not by the pointer's own travel, so the pixels
    // shifted agree with scroll_.
    ScrollRect(ImageArea(), scroll_.h - old.h, scroll_.v - old.v);
    OSIUpdateWindow(this);
}

int16_t OSIDisplayImage::GetCursor(OSIEvent& event) {
    // All four limits are zero when the image fits, and the cursor then stays 0, as there is
    // nothing to drag.
    const bool movable = limits_.top || limits_.left || limits_.bottom || limits_.right;
    return movable && event.where.InRect(ImageArea()) ? 5 : 0;
}

void OSIDisplayImage::ControlChanged(OSIEvent& event) {
    if (event.message == kZoomMenu) {
        int32_t index = 0;
        if (OSIControl* menu = GetControl(kZoomMenu))
            menu->GetValue(OSIControl::kTagValue, 1, &index);
        // The clamp keeps the index within the nine steps, whatever value the menu holds.
        zoom_ = kZoomSteps[std::clamp(index, 0, 8)];
        ComputeScrollLimits();
        // scroll_ is in pixels and is not rescaled with the zoom, so after zooming out it may lie
        // beyond the new limits.
        ClampScroll();
        InvalRect(nullptr);
    } else if (event.message == kSaveButton) {
        // A failed save leaves unsaved_ set, so closing still asks.
        if (SaveImage() == kOSINoErr) unsaved_ = false;
    }
}

void OSIDisplayImage::Resized(OSIEvent*) {
    // Resizing keeps the zoom and only refits the scroll to the new area.
    ComputeScrollLimits();
    ClampScroll();
    InvalRect(nullptr);
}

void OSIDisplayImage::CloseRequest(OSIEvent&) {
    // A second request while the dialog is open brings it to the front instead of a second one.
    if (closeDialog_) {
        closeDialog_->Select();
        return;
    }
    if (unsaved_) {
        closeDialog_ = OSIDisplayImageLoss::Create(this);
        // The window stays open for now; the dialog's save and discard answers call PostClose
        // later.
        if (closeDialog_) return;
    }
    PostClose();
}

void OSIDisplayImage::PostClose() {
    // The close button and the dialog can both lead here, and the flag lets only one deletion be
    // posted. The dialog also reads it to ignore clicks that come after.
    if (closePosted_) return;
    closePosted_ = true;
    OSIPostCloseWindow(this);
}

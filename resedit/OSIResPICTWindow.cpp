/*
 * Shows one picture resource in a window whose size is fixed in the constructor from the image and
 * the minimum side. PictureRect and Draw measure the image again through ImageSize when called.
 * Once Forget has cleared the resource, Draw does nothing.
 */
#include "resedit/OSIResPICTWindow.h"

#include <algorithm>

#include "platform/types/OSICreate.h"
#include "resedit/OSIResource.h"

namespace {
OSIPoint ImageSize(const OSIResPICT* r) {
    OSIPoint size;
    if (r && r->image) size = r->image->GetSize();
    return size;
}

// Start of a side within the content: 0, or centred in the minimum side.
int32_t Start(int32_t side) {
    // A side of 20 starts at 32 - 10 = 22 and ends at 42, leaving 22 on both sides. A side of 64
    // or more starts at 0.
    return side < OSIResPICTWindow::kMinSide ? OSIResPICTWindow::kMinSide / 2 - side / 2 : 0;
}
} // namespace

OSIResPICTWindow* OSIResPICTWindow::Create(OSIResPICT* resource) {
    return resource ? OSICreate<OSIResPICTWindow>(resource) : nullptr;
}

OSIResPICTWindow::OSIResPICTWindow(OSIResPICT* resource)
    : OSIResDependentWindow(0, kFlags, {resource}), resource_(resource) {
    const OSIPoint image = ImageSize(resource_);
    OSIPoint size;
    size.Set(std::max<int>(image.h, kMinSide), std::max<int>(image.v, kMinSide));
    SetSize(size);
    OSIPoint at;
    at.Set(270, 80);
    MoveTo(at);
    Show(true);
}

void OSIResPICTWindow::Forget() {
    resource_ = nullptr;
}

OSIRect OSIResPICTWindow::PictureRect() const {
    const OSIPoint size = ImageSize(resource_);
    OSIRect r;
    r.Set(Start(size.h), Start(size.v), Start(size.h) + size.h, Start(size.v) + size.v);
    return r;
}

void OSIResPICTWindow::Draw(OSIEvent&) {
    if (!resource_ || !resource_->image) return;
    const OSIPoint size = ImageSize(resource_);
    OSIRect source;
    source.Set(0, 0, size.h, size.v);
    // Source and destination have the same width and height, so the picture is not scaled.
    DrawImage(resource_->image.get(), source, PictureRect());
}

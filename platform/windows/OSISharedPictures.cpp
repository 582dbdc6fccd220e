// The shared pictures, loaded in the start-up chain and freed in the shutdown chain.
#include "platform/windows/OSISharedPictures.h"

#include "platform/image/OSIImage.h"

namespace {
// Keeps the shared pictures in file-wide pointers: the title strips and the control image are
// owned here, while the control bitmap is a borrowed pointer that loading aims at the control
// image. Loading again first deletes the earlier picture.
OSIImage* gStrips[2] = {nullptr, nullptr};
const OSIImage* gControlBitmap = nullptr;
} // namespace

[[nodiscard]] OSIErr OSILoadSharedPictures() {
    const int16_t numbers[2] = {kOSITitleStripPict, kOSISmallTitleStripPict};
    for (int i = 0; i < 2; ++i) {
        delete gStrips[i];
        gStrips[i] = OSILoadPicture(numbers[i]);
        // A strip loaded before the failing one stays until it is freed or loaded again.
        if (!gStrips[i]) return kOSIErrOpen;
    }
    return kOSINoErr;
}

void OSIFreeSharedPictures() {
    for (OSIImage*& p : gStrips) {
        delete p;
        p = nullptr;
    }
}

const OSIImage* OSIGetTitleStrip(int kind) {
    return kind == 0 || kind == 1 ? gStrips[kind] : nullptr;
}

void OSISetControlBitmap(const OSIImage* bitmap) {
    gControlBitmap = bitmap;
}

const OSIImage* OSIGetControlBitmap() {
    return gControlBitmap;
}

namespace {
OSIImage* gControlImages = nullptr;
}

[[nodiscard]] OSIErr OSILoadControlImages() {
    OSIFreeControlImages();
    gControlImages = OSILoadPicture(kOSIControlBitmapPict);
    if (!gControlImages) return 1;
    OSISetControlBitmap(gControlImages);
    return kOSINoErr;
}

void OSIFreeControlImages() {
    // The borrowed pointer is cleared before the delete so that it never refers to a freed
    // picture; a bitmap set from elsewhere stays.
    if (OSIGetControlBitmap() == gControlImages) OSISetControlBitmap(nullptr);
    delete gControlImages;
    gControlImages = nullptr;
}

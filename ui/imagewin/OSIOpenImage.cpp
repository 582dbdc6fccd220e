// A picture file read and handed to a new image display window.
#include "ui/imagewin/OSIOpenImage.h"

#include "platform/image/OSIPictureReader.h"

OSIDisplayImage* OSIOpenImageWindow(const OSIString& path, const OSIDisplayImageMaker& make,
                                    OSIErr* status) {
    std::unique_ptr<OSIImage> image;
    *status = OSIReadPictureFile(path, &image);
    if (*status) return nullptr;
    OSIDisplayImage* window = make(std::move(image));
    if (!window) *status = kOSIErrOpen;
    return window;
}

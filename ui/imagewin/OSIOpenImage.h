// Opening a picture file in an image display window: the picture reader reads the file first,
// so that a file that gives no picture opens no window.
#pragma once
#include <functional>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/types/OSIString.h"
#include "ui/imagewin/OSIDisplayImage.h"

// Builds the window (a subclass of OSIDisplayImage) on the picture; null when it cannot.
using OSIDisplayImageMaker = std::function<OSIDisplayImage*(std::unique_ptr<OSIImage>)>;

// The window made on the picture of the file, or null with *status the reader's status (1 not
// a picture or damaged, 257 too large, ...) or 1 when no window could be made.
OSIDisplayImage* OSIOpenImageWindow(const OSIString& path, const OSIDisplayImageMaker& make,
                                    OSIErr* status);

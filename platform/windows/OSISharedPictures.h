// Pictures shared by every window: the title-bar strips of the two titled frame kinds, and
// the control bitmap, which the controls layer loads and hands over for panel backgrounds.
#pragma once
#include "platform/types/OSITypes.h"

class OSIImage;

constexpr int16_t kOSITitleStripPict = 8200;      // frame kind 0
constexpr int16_t kOSISmallTitleStripPict = 8201; // frame kind 1
constexpr int16_t kOSIControlBitmapPict = 8001;

// Loads 8200, then 8201: 0, or 1 as soon as one cannot be loaded.
[[nodiscard]] OSIErr OSILoadSharedPictures();
void OSIFreeSharedPictures();
// Title strip of frame kind 0 or 1; null otherwise or before loading.
const OSIImage* OSIGetTitleStrip(int kind);

// The control bitmap, owned by whoever sets it (null: none yet).
void OSISetControlBitmap(const OSIImage* bitmap);
const OSIImage* OSIGetControlBitmap();

// Start-up step: loads picture 8001 into the control bitmap that controls and panels copy
// their tiles from; 1 when it is missing or unreadable.
[[nodiscard]] OSIErr OSILoadControlImages();
void OSIFreeControlImages();

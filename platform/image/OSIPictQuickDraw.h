// QuickDraw pictures (version 2), the ".PIC"/".PCT" files other programs and our picture
// exporter write: the recorder of one image as a DirectBitsRect, and the reader of the bitmap
// opcodes (DirectBitsRect/Rgn of 16 and 32-bit pixels, PackBitsRect/Rgn and BitsRect/Rgn of
// 1 to 8-bit indexes). Other drawing opcodes are stepped over.
#pragma once
#include <memory>

#include "platform/image/OSIPictureDecoders.h"

class OSIFile;

// Writes the picture of the pixel map (its bounds, its cmpCount of 3 or 4 components) at the
// stream's position: size word, frame, version 2 header, clip, one DirectBitsRect with rows
// packed per component, end. 0 or the failed write's status.
[[nodiscard]] OSIErr OSIRecordPicture(OSIFile& out, const OSIPixMap& map);

// True when the bytes hold a version 2 picture at byte 512 (after the file header) or at 0.
bool OSILooksLikeQuickDrawPict(const OSIPictureBytes& in);
// The picture drawn into a new image of its frame's size (pixels no bitmap covers stay 0).
// 1 damaged, truncated or without a bitmap this reader knows; 257 too large. The whole
// picture is checked before the image is allocated.
[[nodiscard]] OSIErr OSIDecodeQuickDrawPict(const OSIPictureBytes& in, int64_t maxPixels,
                                            std::unique_ptr<OSIImage>* image);

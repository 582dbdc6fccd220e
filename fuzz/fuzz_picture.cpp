// The picture reader over every format it takes, and every frame of a GIF through the host
// layer's decoder. A cap of 2^20 pixels keeps each run small.
#include <memory>

#include "platform/host/HostGif.h"
#include "platform/image/OSIPictureReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int64_t kCap = int64_t(1) << 20;
    std::unique_ptr<OSIImage> image;
    const OSIErr err = OSIReadPicture(data, size, &image, kCap);
    if ((err == kOSINoErr) != bool(image)) __builtin_trap();
    if (image && int64_t(image->Width()) * image->Height() > kCap) __builtin_trap();
    if (OSIPictureFormatOf(data, size) != OSIPictureFormat::kGif) return 0;
    std::unique_ptr<HostGif> gif;
    if (HostGif::Open(data, size, kCap, &gif) != HostDecodeStatus::kOk) return 0;
    for (int k = 0; k < gif->FrameCount(); ++k)
        if (gif->NextFrame() != HostDecodeStatus::kOk) break;
    return 0;
}

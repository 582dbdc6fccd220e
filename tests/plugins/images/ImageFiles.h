// Shared by the image plug-in tests: host images of test pixels handed to an exporter library
// of the program folder, the IMG importer called on a file, and the bytes of what they wrote.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"

namespace imagetest {

// Pixels 0xAARRGGBB of a host image: width x height, rows stride pixels apart.
struct HostImage {
    int32_t width = 0, height = 0, stride = 0;
    std::vector<uint32_t> pixels;
    // The image's own pixels, rows packed.
    std::vector<uint32_t> Packed() const {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < height; ++y)
            out.insert(out.end(), pixels.begin() + y * stride, pixels.begin() + y * stride + width);
        return out;
    }
};

// An image of the given pixels (rows packed); stride > width fills the extra pixels with a
// colour that must never reach a file.
inline HostImage Image(int32_t width, int32_t height, const std::vector<uint32_t>& packed,
                       int32_t stride = 0) {
    HostImage image{width, height, stride ? stride : width, {}};
    image.pixels.assign(size_t(image.stride) * size_t(height), 0x5AE1F00Du);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.pixels[size_t(y) * image.stride + x] = packed[size_t(y) * width + x];
    return image;
}

// Random pixels with every alpha; runs of equal pixels when runny.
inline std::vector<uint32_t> RandomPixels(size_t count, uint32_t seed, bool runny = false) {
    std::mt19937 random(seed);
    std::vector<uint32_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = runny && i > 0 && random() % 3 ? out[i - 1] : uint32_t(random());
    return out;
}

// The exporter library's EX2D on the image; its result.
inline int32_t Export(const std::string& plugIn, const std::string& path, const HostImage& image,
                      PlugInTestHost* host = nullptr) {
    PlugInTestHost own;
    (host ? host : &own)->MakeCurrent();
    const PIFile file = PlugInFile(path);
    PIExport2DParams block{PlugInTestHost::Callback,
                           const_cast<PIFile*>(&file),
                           nullptr,
                           const_cast<uint32_t*>(image.pixels.data()),
                           image.stride,
                           image.width,
                           image.height};
    const int32_t result =
        ProgramPlugIn(plugIn)(kPISelectorExport2D, int32_t(sizeof block), &block);
    if (host) host->MakeCurrent();
    return result;
}

// zendry's IM2D on the file; the image it made (or null) to *image.
inline int32_t Import(PlugInTestHost* host, const std::string& path, const TestImage** image) {
    host->MakeCurrent();
    const PIFile file = PlugInFile(path);
    PIImport2DParams block{PlugInTestHost::Callback, const_cast<PIFile*>(&file), nullptr};
    const int32_t result =
        ProgramPlugIn("zendry")(kPISelectorImport2D, int32_t(sizeof block), &block);
    *image = host->ImageOf(block.image);
    return result;
}

// The pixels of an image the importer made, rows packed.
inline std::vector<uint32_t> Packed(const TestImage& image) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            out.push_back(image.At(x, y));
    return out;
}

inline uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& b, size_t at, size_t n) {
    return std::vector<uint8_t>(b.begin() + long(at), b.begin() + long(at + n));
}

} // namespace imagetest

// Plug-in libraries for the tests, one source built several times: TEST_PLUGIN picks what the
// library is. They use only the SDK header, as real plug-ins do.
//   1 "Test Image Exporter" (kind 4, ".TXI"): writes "TXI", width, height, then the pixels.
//   2 "Test Image Importer" (kind 8, "QVTX .QVT"): reads "QVT" w h (one byte each) and w x h
//     pixels of 4 bytes 0xAARRGGBB little-endian, making the image through NIMG.
//   3 answers nothing: returns 0 from every selector without writing.
//   4 "Failing PNG" (kind 8, ".PNG"): makes an image through NIMG, then fails.
//   5 "Solid PNG" (kind 8, ".PNG"): answers a 3 x 2 image of 0xFF112233 for any file.
//   6 no PlugInEntry at all (its function has another name).
#include <cstdio>
#include <cstring>

#include "plugins/sdk/PIProtocol.h"

namespace {
[[maybe_unused]] void SetText(void* block, const char* text) {
    PIString& s = static_cast<PINameParams*>(block)->text;
    s.length = uint8_t(std::strlen(text));
    std::memcpy(s.text, text, s.length);
}

[[maybe_unused]] FILE* OpenPath(const PIFile* file, const char* mode) {
    char path[256];
    std::memcpy(path, file->path.text, file->path.length);
    path[file->path.length] = 0;
    return std::fopen(path, mode);
}

[[maybe_unused]] int32_t Answer(int32_t selector, void* block, int32_t kind, const char* name, const char* types) {
    if (selector == kPISelectorType) static_cast<PITypeParams*>(block)->kind = kind;
    if (selector == kPISelectorName) SetText(block, name);
    if (selector == kPISelectorFileTypes) SetText(block, types);
    return 0;
}

// A new host image through the callback; null when the host has none.
[[maybe_unused]] PINewImageParams NewImage(PIHostCallback host, int32_t w, int32_t h) {
    PINewImageParams p{};
    p.width = w;
    p.height = h;
    if (host(kPIHostNewImage, int32_t(sizeof p), &p) != 0) p.image = nullptr;
    return p;
}
} // namespace

#if TEST_PLUGIN == 6
PI_EXPORT int32_t NotTheEntry(int32_t, int32_t, void*) {
    return 0;
}
#else
PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t, void* block) {
#if TEST_PLUGIN == 1
    if (selector != kPISelectorExport2D)
        return Answer(selector, block, kPIKindImageExport, "Test Image Exporter", ".TXI");
    auto* p = static_cast<PIExport2DParams*>(block);
    FILE* f = OpenPath(p->file, "wb");
    if (!f) return 1;
    std::fprintf(f, "TXI %d %d\n", p->width, p->height);
    for (int32_t y = 0; y < p->height; ++y)
        std::fwrite(p->pixels + y * p->stride, 4, size_t(p->width), f);
    return std::fclose(f) == 0 ? 0 : 1;
#elif TEST_PLUGIN == 2
    if (selector != kPISelectorImport2D)
        return Answer(selector, block, kPIKindImageImport, "Test Image Importer", "QVTX .QVT");
    auto* p = static_cast<PIImport2DParams*>(block);
    FILE* f = OpenPath(p->file, "rb");
    if (!f) return 1;
    unsigned char head[5];
    int32_t result = 1;
    if (std::fread(head, 1, 5, f) == 5 && std::memcmp(head, "QVT", 3) == 0 && head[3] && head[4]) {
        PINewImageParams image = NewImage(p->callback, head[3], head[4]);
        if (image.image) {
            p->image = image.image;
            result = 0;
            for (int32_t y = 0; y < image.height && result == 0; ++y)
                if (std::fread(image.pixels + y * image.stride, 4, size_t(image.width), f) !=
                    size_t(image.width))
                    result = 1;
        }
    }
    std::fclose(f);
    return result;
#elif TEST_PLUGIN == 3
    (void)selector;
    (void)block;
    return 0;
#elif TEST_PLUGIN == 4
    if (selector != kPISelectorImport2D)
        return Answer(selector, block, kPIKindImageImport, "Failing PNG", ".PNG");
    auto* p = static_cast<PIImport2DParams*>(block);
    p->image = NewImage(p->callback, 64, 64).image;
    return 0x10001; // only the low 16 bits count
#elif TEST_PLUGIN == 5
    if (selector != kPISelectorImport2D)
        return Answer(selector, block, kPIKindImageImport, "Solid PNG", ".PNG");
    auto* p = static_cast<PIImport2DParams*>(block);
    PINewImageParams image = NewImage(p->callback, 3, 2);
    if (!image.image) return 1;
    for (int32_t i = 0; i < 6; ++i)
        image.pixels[i] = 0xFF112233u;
    p->image = image.image;
    return 0x10000; // success: the high bits do not count
#endif
}
#endif

// TIFF pictures from memory through libtiff: the first image of the file, the common layouts
// read as stored, the rest through libtiff's RGBA conversion.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/host/HostImageDecode.h"

namespace {

struct MemoryFile {
    const uint8_t* data;
    toff_t size;
    toff_t at = 0;
};

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    if (n < 0) return -1;
    const toff_t left = f->at < f->size ? f->size - f->at : 0;
    const toff_t take = std::min<toff_t>(toff_t(n), left);
    std::memcpy(buffer, f->data + f->at, size_t(take));
    f->at += take;
    return tmsize_t(take);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = f->at;
    if (whence == SEEK_END) base = f->size;
    // Offsets arrive unsigned; a negative one wraps, and so does the sum: refuse both.
    if (offset > ~toff_t(0) - base) return toff_t(-1);
    f->at = base + offset;
    return f->at;
}
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t h) {
    return static_cast<MemoryFile*>(h)->size;
}
// The bytes are in memory already: "mapping" them lets libtiff read them in place, on the
// same tolerant path as a mapped file (a tile or strip stored longer than it decodes, say).
int MapProc(thandle_t h, void** base, toff_t* size) {
    auto* f = static_cast<MemoryFile*>(h);
    *base = const_cast<uint8_t*>(f->data); // read-only: the file is opened for reading
    *size = f->size;
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages would go to stderr; the status tells the caller instead.
void Quiet(const char*, const char*, va_list) {}

struct Closer {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// The largest block libtiff may take at once for strips, tiles and tables.
constexpr tmsize_t kMaxLibraryBlock = tmsize_t(256) << 20;

// An image stored as the program wants it read: 8-bit grey, grey and alpha, RGB or RGBA, or
// colour indexes of 1, 2, 4 or 8 bits, contiguous in strips. Read row by row as stored, so
// unassociated alpha keeps its colours and 16-bit colour-map entries become v / 257 (as
// ImageMagick reads them; libtiff's conversion would shift them right by 8).
struct Plain {
    uint16_t samples = 1, bits = 8;
    bool minIsWhite = false;
    uint16_t* map[3] = {nullptr, nullptr, nullptr};
    bool wideMap = false; // map entries of 16 bits (old writers stored 8-bit values)

    uint8_t MapValue(int channel, int index) const {
        const uint32_t v = map[channel][index];
        return uint8_t(wideMap ? v / 257 : v);
    }
    uint32_t Pixel(const uint8_t* line, int x) const {
        if (map[0]) {
            const int perByte = 8 / bits;
            const int index =
                (line[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1 << bits) - 1);
            return 0xFF000000u | uint32_t(MapValue(0, index)) << 16 |
                   uint32_t(MapValue(1, index)) << 8 | MapValue(2, index);
        }
        const uint8_t* p = line + size_t(x) * samples;
        uint8_t r, g, b, a = 255;
        if (samples <= 2) {
            r = g = b = minIsWhite ? uint8_t(255 - p[0]) : p[0];
            if (samples == 2) a = p[1];
        } else {
            r = p[0], g = p[1], b = p[2];
            if (samples == 4) a = p[3];
        }
        return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
};

// False when the image has another layout.
bool IsPlain(TIFF* tif, Plain* plain) {
    uint16_t planar = PLANARCONFIG_CONTIG, photometric = 0, extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &plain->bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &plain->samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    if (planar != PLANARCONFIG_CONTIG || TIFFIsTiled(tif)) return false;
    if (photometric == PHOTOMETRIC_PALETTE) {
        const uint16_t b = plain->bits;
        if (plain->samples != 1 || !(b == 1 || b == 2 || b == 4 || b == 8)) return false;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &plain->map[0], &plain->map[1], &plain->map[2]))
            return false;
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < (1 << b); ++i)
                plain->wideMap = plain->wideMap || plain->map[c][i] >= 256;
        return true;
    }
    if (plain->bits != 8) return false;
    plain->minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || plain->minIsWhite;
    const uint16_t n = plain->samples;
    if (grey && n == 1) return true;
    if (photometric == PHOTOMETRIC_RGB && n == 3) return true;
    // A second or fourth sample only when it is unassociated alpha.
    const bool alpha = extraCount == 1 && extra && extra[0] == EXTRASAMPLE_UNASSALPHA;
    return alpha && ((grey && n == 2) || (photometric == PHOTOMETRIC_RGB && n == 4));
}

HostDecodeStatus ReadPlain(TIFF* tif, int width, int height, const Plain& plain,
                           const HostImageTarget& target) {
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize < (tmsize_t(width) * plain.samples * plain.bits + 7) / 8)
        return HostDecodeStatus::kDamaged;
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    for (int y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, line.data(), uint32_t(y), 0) < 0)
            return HostDecodeStatus::kDamaged;
        uint32_t* row = target.Row(y);
        for (int x = 0; x < width; ++x)
            row[x] = plain.Pixel(line.data(), x);
    }
    return HostDecodeStatus::kOk;
}

// Everything else through libtiff's conversion, which premultiplies alpha: divided out again.
HostDecodeStatus ReadConverted(TIFF* tif, int width, int height, const HostImageTarget& target) {
    std::vector<uint32_t> raster;
    try {
        raster.resize(size_t(width) * size_t(height));
    } catch (const std::bad_alloc&) {
        return HostDecodeStatus::kRefused;
    }
    if (!TIFFReadRGBAImageOriented(tif, uint32_t(width), uint32_t(height), raster.data(),
                                   ORIENTATION_TOPLEFT, 0))
        return HostDecodeStatus::kDamaged;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = target.Row(y);
        const uint32_t* src = &raster[size_t(y) * size_t(width)];
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
            const uint32_t a = TIFFGetA(p);
            if (a != 0 && a != 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return HostDecodeStatus::kOk;
}

} // namespace

HostDecodeStatus HostDecodeTiff(const uint8_t* data, size_t size, const HostImageAllocator& alloc) {
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        TIFFSetErrorHandler(Quiet);
        TIFFSetWarningHandler(Quiet);
    });
    MemoryFile file{data, toff_t(size)};
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    if (!options) return HostDecodeStatus::kRefused;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibraryBlock);
    std::unique_ptr<TIFF, Closer> tif(TIFFClientOpenExt("memory", "r", &file, ReadProc, WriteProc,
                                                        SeekProc, CloseProc, SizeProc, MapProc,
                                                        UnmapProc, options.get()));
    if (!tif) return HostDecodeStatus::kDamaged;
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
        return HostDecodeStatus::kDamaged;
    if (width < 1 || height < 1 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return HostDecodeStatus::kDamaged;
    HostImageTarget target;
    if (!alloc(int(width), int(height), &target)) return HostDecodeStatus::kRefused;
    Plain plain;
    if (IsPlain(tif.get(), &plain))
        return ReadPlain(tif.get(), int(width), int(height), plain, target);
    return ReadConverted(tif.get(), int(width), int(height), target);
}

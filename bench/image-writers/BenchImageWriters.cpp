// The image plug-ins' writers next to the libraries a program would otherwise call, on a
// 4096 x 4096 and a 640 x 480 photograph-like image written to /dev/shm: brantel next to
// libpng at compression level 0 (stored, no filter) and at its default level; the JPEG
// plug-ins next to libjpeg-turbo alone at the same quality and sampling (the plug-in's extra
// time is its offscreen copy); nivrel next to libtiff writing the same uncompressed strip.
// MB of pixels (4 bytes each) per second and the file size; medians of three runs; ratios last.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "bench/BenchSupport.h"
#include "plugins/png/PngExport.h"
#include "plugins/sdk/PIQuickTime.h"
#include "plugins/tiff/TiffExport.h"

namespace {

// On Linux /dev/shm is backed by memory, which keeps disk speed out of the timings; without it the
// files go to /tmp, whose speed may then count.
const std::string kFolder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";

// Rows are packed without padding, so pixel (x, y) is at y * width + x. The writers below rely on
// this: they step from row to row by width and pass it as the stride too.
struct Picture {
    int width, height;
    std::vector<uint32_t> pixels; // 0xAARRGGBB
};

// Smooth waves and gradients with a little noise on top, so that compressors find neither flat
// areas nor pure randomness. The fixed seed gives the same picture on each run of the program,
// which keeps file sizes comparable.
Picture PhotoLike(int w, int h) {
    Picture p{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
    std::mt19937 random(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Adds a whole number from -3 to 3 to the channel value. With the formulas below the
            // sums stay between 25 and 231, so the clamp matters only if their constants are
            // changed; it keeps a channel from spilling into its neighbour's bits.
            auto c = [&](double v) {
                return uint32_t(std::clamp(v + double(random() % 7) - 3.0, 0.0, 255.0));
            };
            // At (0, 0) the formulas give red 128, green 40 and blue 220; with zero noise the word
            // is 0xFF8028DC. Alpha is 255 everywhere.
            p.pixels[size_t(y) * w + x] =
                0xFF000000u | c(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013)) << 16 |
                c(40 + 180.0 * y / h) << 8 | c(220 - 160.0 * x / w);
        }
    return p;
}

// Stands in for the host program when an exporter calls back. It serves memory requests only, with
// 0 for success and 1 for a failed allocation; any other selector is refused with 1.
int32_t Host(int32_t selector, int32_t, void* block) {
    if (selector == kPIHostAlloc) {
        auto* p = static_cast<PIAllocParams*>(block);
        p->pointer = std::malloc(size_t(p->size));
        return p->pointer ? 0 : 1;
    }
    if (selector == kPIHostFree) {
        std::free(static_cast<PIFreeParams*>(block)->pointer);
        return 0;
    }
    return 1;
}

// One of our exporters' frames on the picture; the seconds it took.
template <class Exporter>
double Ours(Exporter exporter, const Picture& p, const std::string& path) {
    PIFile file{};
    // The length is held in one byte, so a path must stay under 256 characters; the longest built
    // in main has 39. The text is copied without a terminator.
    file.path.length = uint8_t(path.size());
    std::memcpy(file.path.text, path.data(), path.size());
    PIExport2DParams block{Host,    &file,   nullptr, const_cast<uint32_t*>(p.pixels.data()),
                           p.width, p.width, p.height};
    // The clock starts once the block is filled, so only the exporter's own work is timed.
    const auto start = bench::Clock::now();
    if (exporter(&block) != 0) std::printf("export to %s failed\n", path.c_str());
    return bench::Seconds(start);
}

// Level 0 selects stored data; any other value leaves libpng's own settings alone and is not
// passed on, so the -1 given by main simply means the default.
double Libpng(const Picture& p, const std::string& path, int level) {
    const auto start = bench::Clock::now();
    FILE* out = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, uint32_t(p.width), uint32_t(p.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (level == 0) {
        png_set_compression_level(png, 0);
        // Left to itself libpng would spend time choosing row filters, which gain nothing when the
        // data is stored.
        png_set_filter(png, 0, PNG_FILTER_NONE);
    }
    png_write_info(png, info);
    // Host words lie in memory as blue, green, red, alpha.
    png_set_bgr(png);
    for (int y = 0; y < p.height; ++y)
        png_write_row(png,
                      reinterpret_cast<png_const_bytep>(p.pixels.data() + size_t(y) * p.width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing comes before the clock is read, so flushing the buffered bytes is part of the time.
    std::fclose(out);
    return bench::Seconds(start);
}

double Libjpeg(const Picture& p, const std::string& path, int quality, bool fullChroma) {
    const auto start = bench::Clock::now();
    FILE* out = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // The standard handler prints a message and exits the program on a fatal error, so no return
    // codes are checked below.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(p.width);
    cinfo.image_height = JDIMENSION(p.height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRA; // the host's words, straight
    // The defaults depend on the input colour space and must follow it; they also reset quality
    // and sampling, so both of those are set afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // The defaults halve the chroma in both directions (4:2:0). Factors of 1 for each component
    // keep it at full size (4:4:4).
    if (fullChroma)
        for (int i = 0; i < cinfo.num_components; ++i)
            cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto* row = reinterpret_cast<JSAMPLE*>(
            const_cast<uint32_t*>(p.pixels.data() + size_t(cinfo.next_scanline) * p.width));
        // The library advances next_scanline itself, which is what ends the loop.
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out the last coded data through the stdio destination, so the file must still be open
    // here.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
    return bench::Seconds(start);
}

double Libtiff(const Picture& p, const std::string& path) {
    const auto start = bench::Clock::now();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    // RGB accounts for three of the four samples; this declares the fourth as alpha not multiplied
    // into the colours.
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // A strip as tall as the picture puts all the rows into a single strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(p.height));
    std::vector<uint8_t> row(size_t(p.width) * 4);
    for (int y = 0; y < p.height; ++y) {
        const uint32_t* from = p.pixels.data() + size_t(y) * p.width;
        for (int x = 0; x < p.width; ++x) {
            // TIFF wants the bytes as red, green, blue, alpha, so each word is taken apart:
            // 0xFF8028DC becomes 80 28 DC FF.
            row[4 * x] = uint8_t(from[x] >> 16), row[4 * x + 1] = uint8_t(from[x] >> 8);
            row[4 * x + 2] = uint8_t(from[x]), row[4 * x + 3] = uint8_t(from[x] >> 24);
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    // Closing also writes the directory that describes the strip, so it belongs inside the timed
    // span.
    TIFFClose(tif);
    return bench::Seconds(start);
}

// The JPEG plug-ins' own step before the coder: the offscreen picture made and filled.
double OffscreenCopy(const Picture& p) {
    const auto start = bench::Clock::now();
    PIExport2DParams block{};
    block.pixels = const_cast<uint32_t*>(p.pixels.data());
    block.stride = block.width = p.width;
    block.height = p.height;
    // Plain new leaves the bytes unset, so no time goes into clearing memory that the copy then
    // fills.
    std::unique_ptr<uint8_t[]> world(new uint8_t[size_t(p.width) * p.height * 4]);
    PIOffscreen offscreen{world.get(), p.width, p.height};
    PICopyToOffscreen(&block, &offscreen);
    return bench::Seconds(start);
}

long SizeOf(const std::string& path) {
    return long(std::filesystem::file_size(path));
}

} // namespace

int main() {
    bench::Ratios ratios;
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{4096, 4096}}) {
        const Picture p = PhotoLike(w, h);
        const double mb = double(w) * h * 4 / 1e6;
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const std::string at = kFolder + "/qv-bench-" + size;
        std::printf("\n%s (%.1f MB of pixels)\n", size.c_str(), mb);
        // The order is a contract: names, files and the t[...] indices below all follow it. The
        // copy stays last because it writes no file. The lambdas hold references to p and at, so
        // they must run within this pass of the loop.
        std::vector<std::function<double()>> runs = {
            [&] {
                return Ours([](PIExport2DParams* b) { return png::OnExport2D(0, b); }, p,
                            at + "-ours.png");
            },
            [&] { return Libpng(p, at + "-png0.png", 0); },
            [&] { return Libpng(p, at + "-png6.png", -1); },
            [&] {
                return Ours(
                    [](PIExport2DParams* b) { return PIQuickTime(0, b, kPISubtypeJPEG, 512); }, p,
                    at + "-ours75.jpg");
            },
            [&] { return Libjpeg(p, at + "-lib75.jpg", 75, false); },
            [&] {
                return Ours(
                    [](PIExport2DParams* b) { return PIQuickTime(0, b, kPISubtypeJPEG, 1024); }, p,
                    at + "-ours100.jpg");
            },
            [&] { return Libjpeg(p, at + "-lib100.jpg", 100, true); },
            [&] {
                return Ours([](PIExport2DParams* b) { return tiffexport::OnExport2D(0, b); }, p,
                            at + "-ours.tif");
            },
            [&] { return Libtiff(p, at + "-lib.tif"); },
            [&] { return OffscreenCopy(p); },
        };
        const std::vector<double> t = bench::Medians3(runs);
        const char* names[] = {"brantel (stored)",
                               "libpng level 0",
                               "libpng default level",
                               "frimsy (q75 4:2:0)",
                               "libjpeg-turbo q75 4:2:0",
                               "tessock (q100 4:4:4)",
                               "libjpeg-turbo q100 4:4:4",
                               "nivrel",
                               "libtiff"};
        const char* files[] = {"-ours.png",   "-png0.png",  "-png6.png",
                               "-ours75.jpg", "-lib75.jpg", "-ours100.jpg",
                               "-lib100.jpg", "-ours.tif",  "-lib.tif"};
        // Stops one short of the end, leaving out the offscreen copy: ten times, but nine names
        // and files.
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            std::printf("  %-28s %9.1f MB/s %8.2f ms %11ld bytes\n", names[i], mb / t[i],
                        t[i] * 1e3, SizeOf(at + files[i]));
            // The file can go only after its size has been read for the line above.
            std::filesystem::remove(at + files[i]);
        }
        // Plug-in time minus library time at matching settings; noise can make a small difference
        // negative.
        std::printf("  JPEG plug-in's extra time: %.2f ms at q75, %.2f ms at q100\n",
                    (t[3] - t[4]) * 1e3, (t[5] - t[6]) * 1e3);
        std::printf("  of which the offscreen copy alone: %.2f ms\n", t[9] * 1e3);
        // The plug-in's time goes first and the library's second, so a ratio above 1 means the
        // plug-in was faster.
        ratios.AddTimes("PNG " + size, "libpng level 0", t[0], t[1]);
        ratios.AddTimes("PNG " + size, "libpng default level", t[0], t[2]);
        ratios.AddTimes("JPEG q75 " + size, "libjpeg-turbo alone", t[3], t[4]);
        ratios.AddTimes("JPEG q100 " + size, "libjpeg-turbo alone", t[5], t[6]);
        ratios.AddTimes("TIFF " + size, "libtiff", t[7], t[8]);
    }
    ratios.Print();
    return 0;
}

// The GIF writer's LZW coder next to giflib's EGifPutLine on the same index frames (640 x 480
// and 1920 x 1080, noise and smooth gradients): MB of indices per second and the coded size
// side by side; the dithering pass timed on its own; and the start-up registration of the
// built-in handlers with two plug-in libraries. Medians of three runs; ratios last.
#include <gif_lib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "io/plugins/BuiltInFileTypes.h"
#include "platform/image/OSIGifWriter.h"
#include "platform/io/OSIFile.h"
#include "platform/io/PlugInRecord.h"

namespace {

// One test picture as palette indices, a byte per pixel, row by row without padding, so pixel (x,
// y) sits at y * width + x and indices.size() is width * height.
struct Frame {
    const char* name;
    int width, height;
    std::vector<uint8_t> indices;
};

// The generator's fixed seed gives the same noise on each run, so coded sizes can be compared
// between runs. Noise spans indices 0 to 251. The gradient is 6 x 7 flat blocks with a one-step
// checkerboard: at 640 x 480 the last pixel (639, 479) gives 5 * 42 + 6 * 6 + 0 = 246, and its
// left neighbour 247.
Frame MakeFrame(const char* name, int w, int h, bool noise) {
    Frame f{name, w, h, std::vector<uint8_t>(size_t(w) * size_t(h))};
    std::mt19937 random(42);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.indices[size_t(y) * w + x] =
                noise ? uint8_t(random() % 252) : uint8_t((x * 6 / w) * 42 + (y * 7 / h) * 6 + (x + y) % 2);
    return f;
}

// giflib's output callback: UserData is the vector handed to EGifOpen. The return value must equal
// n, since giflib takes any other count as a failed write.
int WriteToVector(GifFileType* gif, const GifByteType* bytes, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + n);
    return n;
}

// giflib's coder on the frame: the whole file in memory; its size.
size_t GiflibEncode(const Frame& f) {
    std::vector<uint8_t> out;
    int error = 0;
    // The vector must outlive the handle, because giflib still writes through the callback while
    // closing.
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    uint8_t rgb[768];
    GIFWriter::BuildPalette(rgb);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, f.width, f.height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, f.width, f.height, false, nullptr);
    // EGifPutLine takes a non-const row that it may alter, so each line goes through this scratch
    // copy and the shared frame stays intact for the next run. The copying is part of the measured
    // time.
    std::vector<GifPixelType> row(size_t(f.width));
    for (int y = 0; y < f.height; ++y) {
        std::copy_n(f.indices.data() + size_t(y) * f.width, f.width, row.data());
        EGifPutLine(gif, row.data(), f.width);
    }
    // Closing writes the end of the stream, so out.size() is complete only after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out.size();
}

// Codes the whole frame in one call, with none of the screen descriptor or colour table that
// GiflibEncode's size includes.
size_t OurEncode(const Frame& f) {
    std::vector<uint8_t> out;
    GIFWriter::EncodeLZW(f.indices.data(), f.indices.size(), &out);
    return out.size();
}

} // namespace

int main() {
    bench::Ratios ratios;
    std::printf("%-22s %12s %12s %12s %12s\n", "frame", "ours MB/s", "giflib MB/s", "ours bytes",
                "giflib bytes");
    for (const Frame& f : {MakeFrame("640x480 noise", 640, 480, true),
                           MakeFrame("640x480 gradient", 640, 480, false),
                           MakeFrame("1920x1080 noise", 1920, 1080, true),
                           MakeFrame("1920x1080 gradient", 1920, 1080, false)}) {
        // Each run overwrites both sizes, so the table shows those of the last run; the input is
        // the same every time.
        size_t ourSize = 0, theirSize = 0;
        const double mb = double(f.indices.size()) / 1e6;
        const std::vector<double> speeds = bench::Medians3({
            [&] {
                const auto t = bench::Clock::now();
                ourSize = OurEncode(f);
                return mb / bench::Seconds(t);
            },
            [&] {
                const auto t = bench::Clock::now();
                theirSize = GiflibEncode(f);
                return mb / bench::Seconds(t);
            },
        });
        std::printf("%-22s %12.1f %12.1f %12zu %12zu\n", f.name, speeds[0], speeds[1], ourSize,
                    theirSize);
        ratios.AddSpeeds(std::string("LZW ") + f.name, "giflib EGifPutLine", speeds[0], speeds[1]);
    }

    // The dithering pass alone, on a 1920 x 1080 picture.
    std::unique_ptr<OSIImage> image(OSIImage::Create(1920, 1080));
    // Red ramps from left to right and green from top to bottom, while the low six bits of blue
    // are noise from 0 to 63.
    std::mt19937 random(7);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            image->Row(y)[x] = 0xFF000000u | uint32_t(x * 255 / 1920) << 16 |
                               uint32_t(y * 255 / 1080) << 8 | (random() & 0x3F);
    // Allocated outside the timed part and overwritten by each run.
    std::vector<uint8_t> indices(size_t(1920) * 1080);
    const double dither = bench::Median3([&] {
        const auto t = bench::Clock::now();
        GIFWriter::DitherFrame(*image, false, indices.data());
        return bench::Seconds(t);
    });
    std::printf("\ndithering 1920x1080: %.1f ms (%.1f Mpixel/s)\n", dither * 1e3,
                1920.0 * 1080 / dither / 1e6);

    // Start-up registration: the 22 built-ins and two plug-in libraries, goal under 1 s.
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "qv-bench-gif-startup";
    // Clears what an interrupted run left under this fixed name; copy_file would throw on a file
    // that already exists.
    fs::remove_all(folder);
    fs::create_directories(folder / "PlugIn");
    for (const char* p : {"exporter", "importer"})
        fs::copy_file(std::string(QV_TEST_PLUGIN_DIR) + "/" + p + ".so",
                      folder / "PlugIn" / (std::string(p) + ".so"));
    OSISetProgramFolder(folder.string());
    // The clock is read before UnloadPlugIns, so unloading isn't counted, yet each run registers
    // afresh. A failed registration is only reported and its time still enters the median.
    const double startup = bench::Median3([&] {
        const auto t = bench::Clock::now();
        if (InitPlugInRegistry() != 0) std::printf("registration failed\n");
        const double s = bench::Seconds(t);
        UnloadPlugIns();
        return s;
    });
    fs::remove_all(folder);
    std::printf("start-up registration, 22 built-ins + 2 plug-ins: %.2f ms (goal under 1000 ms)\n",
                startup * 1e3);
    // The peer time here is the goal itself, a constant second, not a measurement.
    ratios.AddTimes("start-up registration", "goal 1 s", startup, 1.0);
    ratios.Print();
    return 0;
}

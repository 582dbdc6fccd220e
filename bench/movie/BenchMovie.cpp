// The movie writer next to the host's JPEG encoder alone: 100 frames of 1280 x 720 written as a
// "Photo - JPEG" movie through MovieExportSettings (encoding, the container and the file), and
// the same frames only encoded at the same quality. The two take turns frame by frame, so that
// the load of a shared machine falls on both alike; times are CPU time of the process (system
// time included). The container's share is what the movie costs beyond the encoding. Medians
// of three runs; ratio last.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/host/HostJpeg.h"
#include "platform/image/OSIImage.h"
#include "platform/io/OSIReplaceFile.h"
#include "platform/movie/MovieExportSettings.h"
#include "plugins/sdk/PIJpegQuality.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFrames = 100, kDistinct = 10;
constexpr int kQualityPosition = 2; // normal, JPEG quality 75

// A rendered-looking frame: smooth shading, a moving disc and a little grain.
std::unique_ptr<OSIImage> MakeFrame(int i) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(kWidth, kHeight));
    uint32_t seed = 12345u + uint32_t(i);
    const int cx = 200 + i * 80, cy = 360;
    for (int y = 0; y < kHeight; ++y) {
        uint32_t* row = image->Row(y);
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 29) - 4;
            const int dx = x - cx, dy = y - cy;
            const bool disc = dx * dx + dy * dy < 150 * 150;
            const int r = std::clamp((disc ? 230 - dy / 2 : x * 200 / kWidth) + grain, 0, 255);
            const int g = std::clamp((disc ? 90 : y * 200 / kHeight) + grain, 0, 255);
            const int b = std::clamp((disc ? 60 : 120) + grain, 0, 255);
            row[x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
    return image;
}

struct Run {
    double movie = -1;   // CPU seconds of Begin, the 100 AddFrame and End
    double encoder = -1; // CPU seconds of the 100 encodings alone
    double wall = -1;    // the movie's seconds on the clock
    size_t movieBytes = 0, jpegBytes = 0;
};

Run WriteMovie(const std::vector<std::unique_ptr<OSIImage>>& frames, const std::string& path) {
    Run r;
    double movie = 0, encoder = 0, wall = 0;
    const int quality = PIJpegQualityFromCodecQuality(512);
    std::vector<uint8_t> jpeg;
    MovieExportSettings m;
    m.SetFrameSize(kWidth, kHeight);
    m.SetFrameRate(25.0f);
    m.SetCodecByIndex(2); // "Photo - JPEG"
    m.SetQualityByIndex(kQualityPosition);
    OSIFileSpec spec;
    if (spec.SetPath(path)) return r;
    // Times one step of the movie on both clocks.
    const auto timed = [&](auto&& step) {
        const auto start = bench::Clock::now();
        const double cpu = bench::ProcessCpuSeconds();
        const bool ok = step();
        movie += bench::ProcessCpuSeconds() - cpu;
        wall += bench::Seconds(start);
        return ok;
    };
    if (!timed([&] { return m.Begin(spec) == kOSINoErr; })) return r;
    // Each frame goes to both; which goes first alternates, so neither always finds the frame
    // in the cache.
    const auto encode = [&](const OSIImage& f) {
        const double cpu = bench::ProcessCpuSeconds();
        const bool ok = HostJpegEncode(f.GetPixels(), kWidth, kHeight, f.Stride(), quality, &jpeg);
        encoder += bench::ProcessCpuSeconds() - cpu;
        r.jpegBytes += jpeg.size();
        return ok;
    };
    for (int i = 0; i < kFrames; ++i) {
        OSIImage* f = frames[size_t(i % kDistinct)].get();
        const auto add = [&] { return m.AddFrame(f) == kOSINoErr; };
        if (i % 2 ? !timed(add) || !encode(*f) : !encode(*f) || !timed(add)) return r;
    }
    if (!timed([&] { return m.End() == kOSINoErr; })) return r;
    r.movie = movie;
    r.encoder = encoder;
    r.wall = wall;
    r.movieBytes = size_t(std::filesystem::file_size(path));
    return r;
}

} // namespace

int main() {
    std::vector<std::unique_ptr<OSIImage>> frames;
    for (int i = 0; i < kDistinct; ++i)
        frames.push_back(MakeFrame(i));
    const std::string folder = (std::filesystem::temp_directory_path() / "qv-bench-movie").string();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/bench.mov";

    std::printf("%d frames of %d x %d, \"Photo - JPEG\" at quality position %d\n", kFrames, kWidth,
                kHeight, kQualityPosition);
    // The movie's file is flushed to the disk when it takes its name: timed without that flush
    // (the encoder writes no file), then once with it on the clock.
    Run last;
    OSIReplaceFile::SetSyncForBenchmarks(false);
    std::vector<double> movie, encoder;
    for (int k = 0; k < 3; ++k) {
        last = WriteMovie(frames, path);
        movie.push_back(last.movie);
        encoder.push_back(last.encoder);
    }
    OSIReplaceFile::SetSyncForBenchmarks(true);
    const Run synced = WriteMovie(frames, path);
    std::filesystem::remove_all(folder);
    std::sort(movie.begin(), movie.end());
    std::sort(encoder.begin(), encoder.end());
    const double tm = movie[1], te = encoder[1];
    if (tm <= 0 || te <= 0 || synced.wall <= 0) {
        std::printf("a run failed\n");
        return 1;
    }
    std::printf("movie writer     %8.3f s CPU  %7.1f frames/s  %10zu bytes\n", tm, kFrames / tm,
                last.movieBytes);
    std::printf("JPEG encoder     %8.3f s CPU  %7.1f frames/s  %10zu bytes of JPEG\n", te,
                kFrames / te, last.jpegBytes);
    std::printf("container share  %7.2f %% of the movie's CPU time (target: under 5 %%)\n",
                (tm - te) / tm * 100.0);
    std::printf("movie writer with the flush to disk at the end: %.3f s on the clock\n",
                synced.wall);

    bench::Ratios ratios;
    ratios.AddTimes("100 frames 1280x720 Photo - JPEG movie", "JPEG encoder alone", tm, te);
    ratios.Print();
    return 0;
}

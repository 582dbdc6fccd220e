// Movies written through MovieExportSettings for the tests, and what ffprobe says of them.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image/OSIImage.h"
#include "platform/movie/MovieExportSettings.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/TempDir.h"
#include "tests/platform/support/MovieFiles.h"

// Codec list positions.
constexpr int kGifPosition = 0;
constexpr int kGifTransparentPosition = 1;
constexpr int kJpegPosition = 2;
constexpr int kRawPosition = 3;

// Frame i of MovieFrame's pictures as an image, opaque.
inline std::unique_ptr<OSIImage> ExportFrame(int i, int w, int h) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(w, h));
    const std::vector<uint32_t> p = MovieFrame(i, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->Row(y)[x] = 0xFF000000u | p[size_t(y) * size_t(w) + size_t(x)];
    return image;
}

inline OSIFileSpec SpecOf(const std::string& path) {
    OSIFileSpec spec;
    (void)spec.SetPath(path);
    return spec;
}

// The settings as the render thread makes them, frames 0..frames-1 added, then End. The first
// nonzero status, or 0.
inline OSIErr WriteExportMovie(MovieExportSettings& m, const std::string& path, int codecPosition,
                               float rate, int frames, int w, int h) {
    m.SetFrameSize(w, h);
    m.SetFrameRate(rate);
    m.SetCodecByIndex(codecPosition);
    m.SetQualityByIndex(2);
    if (OSIErr err = m.Begin(SpecOf(path))) return err;
    for (int i = 0; i < frames; ++i)
        if (OSIErr err = m.AddFrame(ExportFrame(i, w, h).get())) return err;
    return m.End();
}

// ffprobe's key=value lines for the first video stream's entries of the file at path (program
// text).
inline std::string ProbeStream(const std::string& path, const std::string& entries, int* status) {
    return RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                       "-show_entries", "stream=" + entries, "-of", "default=nw=1", SystemPath(path)},
                      status, ErrorOutput::kWithOutput);
}

// The names in a folder given in the program's text.
inline std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(SystemPath(folder)))
        names.push_back(e.path().filename().string());
    return names;
}

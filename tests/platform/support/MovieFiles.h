// Test movies made by ffmpeg from frames we draw, what ffmpeg and ffprobe say of them, and a
// clock the tests move by hand.
#pragma once
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/movie/OSIMovieClock.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/TempDir.h"

class FakeMovieClock final : public OSIMovieClock {
public:
    double Now() override { return now; }
    double now = 0;
};

// Frame i: four flat quadrants whose colours change with i.
inline std::vector<uint32_t> MovieFrame(int i, int w, int h) {
    const uint32_t k = uint32_t(i % 6) * 40;
    const uint32_t quad[4] = {k << 16 | 200 << 8 | 30, 30u << 16 | k << 8 | 200,
                              200u << 16 | 30 << 8 | k, (k + 20) * 0x010101u};
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y) * size_t(w) + size_t(x)] = quad[(y >= h / 2) * 2 + (x >= w / 2)];
    return p;
}

// Frame i is shown for hundredths[i] hundredths of a second (the last frame's own duration is
// the muxer's choice). `encode` holds ffmpeg's codec options. The movie's path in the program's
// text, or empty.
inline std::string MakeMovie(const TempDir& dir, const std::string& name, int w, int h,
                             const std::vector<int>& hundredths, const std::string& encode,
                             const std::string& extra = "-video_track_timescale 600") {
    std::string pts = "0";
    int start = 0;
    for (size_t i = 0; i < hundredths.size(); ++i) {
        dir.Write(name + "-" + std::to_string(1000 + i).substr(1) + ".ppm",
                  WritePpm(MovieFrame(int(i), w, h).data(), w, h));
        if (i > 0)
            pts = "if(eq(N," + std::to_string(i) + ")," + std::to_string(start) + "," + pts + ")";
        start += hundredths[i];
    }
    const std::string out = dir.File(name);
    int status = 0;
    RunProgram(Join(Join({"ffmpeg", "-v", "error", "-y", "-framerate", "100", "-i",
                          dir.SystemFile(name + "-%03d.ppm"), "-vf", "setpts='" + pts + "'",
                          "-fps_mode", "passthrough"},
                         Words(encode)),
                    Join(Words(extra), {SystemPath(out)})),
               &status, ErrorOutput::kWithOutput);
    return status == 0 ? out : std::string();
}

// A GIF of a width x height screen holding one frame of one pixel of colour rgb at its top-left
// corner, shown for a tenth of a second: 49 bytes whatever the screen's size.
inline std::vector<uint8_t> OneDotGif(int width, int height, uint32_t rgb) {
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    const auto le16 = [&b](int v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    le16(width);
    le16(height);
    b.insert(b.end(), {0x81, 0, 0}); // a colour table of four entries follows
    b.insert(b.end(), {0, 0, 0, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    b.insert(b.end(), 6, 0);
    b.insert(b.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});   // graphic control: delay 10
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0}); // a 1 x 1 frame at (0, 0)
    // LZW with 2-bit pixels: clear (4), index 1, end (5), three bits each, low bits first.
    b.insert(b.end(), {2, 2, 0x4C, 0x01, 0, 0x3B});
    return b;
}

// ffprobe's start and duration of every video packet, in the stream's time base. The tools here
// take paths in the program's text, as the tests name their files.
inline bool ProbePackets(const std::string& path, std::vector<int64_t>* starts,
                         std::vector<int64_t>* durations) {
    int status = 0;
    std::istringstream in(RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                      "-show_entries", "packet=pts,duration", "-of", "csv=p=0",
                                      SystemPath(path)},
                                     &status));
    if (status != 0) return false;
    std::string line;
    while (std::getline(in, line)) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) return false;
        starts->push_back(std::stoll(line.substr(0, comma)));
        durations->push_back(std::stoll(line.substr(comma + 1)));
    }
    return !starts->empty();
}

// ffmpeg's own decoding of every frame as pixels 0x00RRGGBB.
inline std::vector<std::vector<uint32_t>> FfmpegFrames(const std::string& path, int w, int h) {
    int status = 0;
    const std::string raw = RunProgram({"ffmpeg", "-v", "error", "-i", SystemPath(path), "-fps_mode",
                                        "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                                       &status);
    std::vector<std::vector<uint32_t>> frames;
    const size_t frameBytes = size_t(w) * size_t(h) * 3;
    if (status != 0) return frames;
    for (size_t at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        std::vector<uint32_t> f(size_t(w) * size_t(h));
        for (size_t i = 0; i < f.size(); ++i) {
            const auto* p = reinterpret_cast<const uint8_t*>(raw.data() + at + i * 3);
            f[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

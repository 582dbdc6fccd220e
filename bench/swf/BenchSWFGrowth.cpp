// The SWF writer's memory growth: a movie of frames of many-edged shapes written to 12.5 MB and
// to 50 MB and finished into a file. Linear growth takes four times as long for four times the
// bytes; the old 256-byte steps (a whole copy each) would take about sixteen times as long.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "io/swf/SWFWriter.h"
#include "platform/io/OSIFile.h"

namespace {

// Seconds to write and finish a movie of at least `bytes` bytes.
double WriteMovie(int64_t bytes, const std::string& path, int64_t* written) {
    const auto start = std::chrono::steady_clock::now();
    OSIFile file;
    std::unique_ptr<SWFWriter> w(SWFWriter::Create());
    if (!w || file.SetPath(path) || file.Open(1) || w->WriteHeader(&file, 640, 480, 12)) return -1;
    int frame = 0;
    while (w->FileBuffer().length < bytes) {
        bool ok = !w->SetBackgroundColor(255, 255, 255) && !w->BeginShape() &&
                  !w->PutShapeBounds(0, 0, 12800, 9600) && !w->PutFillStyleCount(1) &&
                  !w->PutSolidFill(200, 40, 40) && !w->PutLineStyleCount(0) && !w->PutStyleBits() &&
                  !w->ChangeFills(1, 0, 100, 100);
        // A zig-zag of 20000 edges, about 70 kB a shape.
        for (int i = 0; ok && i < 20000; ++i)
            ok = !w->LineTo(100 + (i + 1) * 2 % 12000, 100 + ((i + frame) % 2) * 7000 + i % 97);
        ok = ok && !w->EndShape(kSWFFillDepth) && !w->ShowFrame() && !w->RemoveFrameShapes();
        if (!ok) return -1;
        ++frame;
    }
    *written = w->FileBuffer().length;
    if (w->Finish() || file.Close()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    const std::string path =
        (std::filesystem::temp_directory_path() / "bench-swf-growth.swf").string();
    constexpr int64_t kSmall = int64_t(25) << 19, kLarge = int64_t(50) << 20;
    std::printf("%-8s %12s %12s %12s %10s\n", "run", "12.5 MB (s)", "50 MB (s)", "MB/s (50)",
                "ratio");
    double ratio = 0;
    for (int run = 1; run <= 3; ++run) {
        int64_t small = 0, large = 0;
        const double a = WriteMovie(kSmall, path, &small);
        const double b = WriteMovie(kLarge, path, &large);
        if (a <= 0 || b <= 0) {
            std::printf("writing failed\n");
            return 1;
        }
        // Time per byte of the large movie over that of the small one: 1 for linear growth.
        ratio = (b / double(large)) / (a / double(small));
        std::printf("%-8d %12.3f %12.3f %12.1f %10.2f\n", run, a, b, double(large) / 1048576.0 / b,
                    b / a);
    }
    std::printf("time per byte, 50 MB over 12.5 MB (last run): %.2f (1.00 is linear)\n", ratio);
    std::filesystem::remove(path);
    return 0;
}

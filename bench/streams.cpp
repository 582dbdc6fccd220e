// Big-endian stream throughput: OSIFile's 1-, 2- and 4-byte typed reads and writes next to
// stdio doing the same work fairly: a 64 KiB buffer, the unlocked calls and a byte swap. Each
// run writes a new file. Prints MB/s (median of three runs) and, last, the ratio lines.
#include <byteswap.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/io/OSIFile.h"

namespace {
// 64 MiB divides evenly by 1, 2 and 4, so each width moves the same bytes: 67108864, 33554432 or
// 16777216 calls.
constexpr int32_t kBytes = 64 << 20;
constexpr size_t kStdioBuffer = 64 << 10;

// MB here means 2^20 bytes, so a run of 0.5 s gives 128.
double Mbps(double seconds) {
    return double(kBytes) / (1 << 20) / seconds;
}

double OsiWrite(const std::string& path, int width) {
    OSIFile f;
    if (f.SetPath(path) || f.Open(1)) std::exit(1);
    const auto t = bench::Clock::now();
    for (int32_t i = 0; i < kBytes / width; ++i) {
        if (width == 1) {
            // The counter is cut to the width, so bytes repeat every 256 values and shorts every
            // 65536, running through the negative ones too.
            const auto b = uint8_t(i);
            (void)f.WriteByte(&b);
        } else if (width == 2) {
            (void)f.WriteShort(int16_t(i));
        } else {
            (void)f.WriteLong(i);
        }
    }
    (void)f.Truncate();
    (void)f.Close();
    // Read after Truncate and Close, so finishing the file counts here as fclose does in
    // StdioWrite; opening it does not.
    return bench::Seconds(t);
}

// Adds up the values read for main to compare with StdioRead's sum. It needs 64 bits: at width 4
// the values 0 to 16777215 add up to 140737479966720.
double OsiRead(const std::string& path, int width, int64_t* sum) {
    OSIFile f;
    if (f.SetPath(path) || f.Open(0)) std::exit(1);
    const auto t = bench::Clock::now();
    for (int32_t i = 0; i < kBytes / width; ++i) {
        if (width == 1) {
            uint8_t b = 0;
            (void)f.ReadByte(&b);
            *sum += b;
        } else if (width == 2) {
            int16_t s = 0;
            (void)f.ReadShort(&s);
            *sum += s;
        } else {
            int32_t l = 0;
            (void)f.ReadLong(&l);
            *sum += l;
        }
    }
    (void)f.Close();
    return bench::Seconds(t);
}

FILE* OpenBuffered(const std::string& path, const char* mode) {
    FILE* f = std::fopen(path.c_str(), mode);
    // setvbuf has to come before the first read or write on the stream, so it is done right after
    // opening.
    if (!f || std::setvbuf(f, nullptr, _IOFBF, kStdioBuffer) != 0) std::exit(1);
    return f;
}

double StdioWrite(const std::string& path, int width) {
    FILE* f = OpenBuffered(path, "wb");
    const auto t = bench::Clock::now();
    for (int32_t i = 0; i < kBytes / width; ++i) {
        if (width == 1) {
            fputc_unlocked(uint8_t(i), f);
        } else if (width == 2) {
            // On a little-endian host 258 (0x0102) lies in memory as 02 01; swapped, it reaches
            // the file as 01 02, high byte first.
            const uint16_t s = bswap_16(uint16_t(i));
            fwrite_unlocked(&s, 2, 1, f);
        } else {
            const uint32_t l = bswap_32(uint32_t(i));
            fwrite_unlocked(&l, 4, 1, f);
        }
    }
    // fclose writes out what is still buffered, so it must stay inside the timing.
    std::fclose(f);
    return bench::Seconds(t);
}

double StdioRead(const std::string& path, int width, int64_t* sum) {
    FILE* f = OpenBuffered(path, "rb");
    const auto t = bench::Clock::now();
    for (int32_t i = 0; i < kBytes / width; ++i) {
        if (width == 1) {
            const int c = getc_unlocked(f);
            // EOF is negative and would lower the sum if it were added.
            if (c != EOF) *sum += c;
        } else if (width == 2) {
            uint16_t s;
            // The cast back to signed matches OsiRead's int16_t: 0x8000 must add -32768, not
            // 32768, or the sums would differ.
            if (fread_unlocked(&s, 2, 1, f) == 1) *sum += int16_t(bswap_16(s));
        } else {
            uint32_t l;
            if (fread_unlocked(&l, 4, 1, f) == 1) *sum += int32_t(bswap_32(l));
        }
    }
    std::fclose(f);
    return bench::Seconds(t);
}
} // namespace

int main() {
    // mkdtemp overwrites the X's in place, so this must be a writable array, not a pointer to a
    // literal.
    char dir[] = "/tmp/qvbench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    int files = 0;
    // The count runs on across widths and runs, so no name comes twice: run-1 to run-18.
    auto newFile = [&] { return std::string(dir) + "/run-" + std::to_string(++files) + ".bin"; };
    bench::Ratios ratios;
    std::printf("big-endian streams, %d MB per run, MB/s, median of three runs (higher is "
                "better)\n",
                kBytes >> 20);
    std::printf("%-8s %12s %12s %12s %12s\n", "width", "OSIFile wr", "stdio wr", "OSIFile rd",
                "stdio rd");
    for (int width : {1, 2, 4}) {
        // Runs in turns, each side on a new file: [0] OSIFile write, [1] stdio write, [2]
        // OSIFile read, [3] stdio read.
        std::vector<double> t[4];
        bool same = true;
        for (int run = 0; run < 3; ++run) {
            const std::string a = newFile(), b = newFile();
            t[0].push_back(OsiWrite(a, width));
            t[1].push_back(StdioWrite(b, width));
            int64_t s1 = 0, s2 = 0;
            t[2].push_back(OsiRead(a, width, &s1));
            t[3].push_back(StdioRead(b, width, &s2));
            same = same && s1 == s2;
            // Removed after each run, so at most two files exist at once and rmdir finds the
            // directory empty at the end.
            std::remove(a.c_str());
            std::remove(b.c_str());
        }
        double m[4];
        for (int k = 0; k < 4; ++k) {
            std::sort(t[k].begin(), t[k].end());
            // Index 1 is the median only because there are exactly three runs: 0.50, 0.40, 0.45
            // sorts to give 0.45.
            m[k] = t[k][1];
        }
        std::printf("%-8d %12.1f %12.1f %12.1f %12.1f%s\n", width, Mbps(m[0]), Mbps(m[1]),
                    Mbps(m[2]), Mbps(m[3]), same ? "" : "  (checksums differ!)");
        const std::string w = std::to_string(width) + "-byte ";
        ratios.AddTimes(w + "writes", "stdio, 64 KiB buffer, unlocked", m[0], m[1]);
        ratios.AddTimes(w + "reads", "stdio, 64 KiB buffer, unlocked", m[2], m[3]);
    }
    rmdir(dir);
    ratios.Print();
    return 0;
}

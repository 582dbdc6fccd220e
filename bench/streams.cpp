// Big-endian stream throughput: OSIFile's 1-, 2- and 4-byte typed reads and writes against a
// plain stdio fread/fwrite with a byte swap on the same data. Prints MB/s side by side.
#include <byteswap.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "platform/io/OSIFile.h"

namespace {
constexpr int32_t kBytes = 64 << 20;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Mbps(double seconds) { return double(kBytes) / (1 << 20) / seconds; }

double OsiWrite(const std::string& path, int width) {
    OSIFile f;
    Must(f.SetPath(path));
    Must(f.Open(1));
    const auto t = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kBytes / width; ++i) {
        if (width == 1) {
            const auto b = uint8_t(i);
            Must(f.WriteByte(&b));
        } else if (width == 2) {
            Must(f.WriteShort(int16_t(i)));
        } else {
            Must(f.WriteLong(i));
        }
    }
    Must(f.Truncate());
    Must(f.Close());
    return Seconds(t);
}

double OsiRead(const std::string& path, int width, int64_t* sum) {
    OSIFile f;
    Must(f.SetPath(path));
    Must(f.Open(0));
    const auto t = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kBytes / width; ++i) {
        if (width == 1) {
            uint8_t b;
            Must(f.ReadByte(&b));
            *sum += b;
        } else if (width == 2) {
            int16_t s;
            Must(f.ReadShort(&s));
            *sum += s;
        } else {
            int32_t l;
            Must(f.ReadLong(&l));
            *sum += l;
        }
    }
    Must(f.Close());
    return Seconds(t);
}

double StdioWrite(const std::string& path, int width) {
    FILE* f = std::fopen(path.c_str(), "wb");
    const auto t = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kBytes / width; ++i) {
        if (width == 1) {
            const auto b = uint8_t(i);
            std::fwrite(&b, 1, 1, f);
        } else if (width == 2) {
            const uint16_t s = bswap_16(uint16_t(i));
            std::fwrite(&s, 2, 1, f);
        } else {
            const uint32_t l = bswap_32(uint32_t(i));
            std::fwrite(&l, 4, 1, f);
        }
    }
    std::fclose(f);
    return Seconds(t);
}

double StdioRead(const std::string& path, int width, int64_t* sum) {
    FILE* f = std::fopen(path.c_str(), "rb");
    const auto t = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kBytes / width; ++i) {
        if (width == 1) {
            uint8_t b;
            if (std::fread(&b, 1, 1, f) == 1) *sum += b;
        } else if (width == 2) {
            uint16_t s;
            if (std::fread(&s, 2, 1, f) == 1) *sum += int16_t(bswap_16(s));
        } else {
            uint32_t l;
            if (std::fread(&l, 4, 1, f) == 1) *sum += int32_t(bswap_32(l));
        }
    }
    std::fclose(f);
    return Seconds(t);
}
}  // namespace

int main() {
    char dir[] = "/tmp/qvbench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string a = std::string(dir) + "/osi.bin", b = std::string(dir) + "/stdio.bin";
    std::printf("big-endian streams, %d MB per run, MB/s (higher is better)\n", kBytes >> 20);
    std::printf("%-8s %12s %12s %12s %12s\n", "width", "OSIFile wr", "stdio wr", "OSIFile rd",
                "stdio rd");
    for (int width : {1, 2, 4}) {
        int64_t s1 = 0, s2 = 0;
        const double ow = OsiWrite(a, width), sw = StdioWrite(b, width);
        const double orr = OsiRead(a, width, &s1), sr = StdioRead(b, width, &s2);
        std::printf("%-8d %12.1f %12.1f %12.1f %12.1f%s\n", width, Mbps(ow), Mbps(sw), Mbps(orr),
                    Mbps(sr), s1 == s2 ? "" : "  (checksums differ!)");
    }
    std::remove(a.c_str());
    std::remove(b.c_str());
    rmdir(dir);
    return 0;
}

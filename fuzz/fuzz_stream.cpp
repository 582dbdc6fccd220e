// The big-endian file stream: random file contents driven by a random script of reads,
// writes, seeks and truncations; the position must always stay inside the file.
#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/io/OSIFile.h"

// The input splits into the file's starting bytes and a script of calls. Each pass of the loop
// draws one operation and its arguments, applies it to the open stream and then checks the
// position. Read and write statuses are ignored, since a refused call is a normal result here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool unbuffered = in.ConsumeBool();
    const std::vector<uint8_t> contents = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 2048));
    const std::string path = FuzzWriteFile("stream.bin", contents.data(), contents.size());
    // Set from the input before each open, so a value left by an earlier run has no effect.
    OSIFile::ForceUnbufferedForTesting(unbuffered);
    OSIFile f;
    (void)f.SetPath(path);
    if (f.Open(in.ConsumeIntegralInRange(0, 3)) != kOSINoErr) return 0;
    // Drawing the operation uses up at least one byte of input, so the loop must end.
    while (in.remaining_bytes() > 0 && f.IsOpen()) {
        switch (in.ConsumeIntegralInRange(0, 11)) {
        case 0: { uint8_t b; (void)f.ReadByte(&b); break; }
        case 1: { int16_t s; (void)f.ReadShort(&s); break; }
        case 2: { int32_t l; (void)f.ReadLong(&l); break; }
        case 3: {
            int32_t n = in.ConsumeIntegralInRange(-4, 64);
            // The extra element keeps the buffer non-empty: n = -4 gives one element, while
            // ReadLongs still receives -4.
            std::vector<int32_t> v(size_t(n > 0 ? n : 0) + 1);
            (void)f.ReadLongs(v.data(), n);
            break;
        }
        case 4: { OSIRect r; (void)f.ReadRect(&r); break; }
        case 5: { OSIString s; (void)f.ReadStr255(&s); break; }
        case 6: { OSIString s; (void)f.ReadMultiLangString(&s); break; }
        case 7: (void)f.Seek(in.ConsumeIntegralInRange(0, 3), in.ConsumeIntegral<int32_t>()); break;
        case 8: {
            const auto bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 300));
            (void)f.Write(bytes.data(), int32_t(bytes.size()));
            break;
        }
        case 9: (void)f.Truncate(); break;
        case 10: {
            std::vector<uint8_t> buf(512);
            (void)f.Read(buf.data(), in.ConsumeIntegralInRange(-10, 512));
            break;
        }
        default: (void)f.WriteLong(in.ConsumeIntegral<int32_t>()); break;
        }
        // A position equal to the length is valid: it is the end of the file.
        if (f.IsOpen() && (f.Position() < 0 || f.Position() > f.Length())) __builtin_trap();
    }
    (void)f.Close();
    OSIFile::ForceUnbufferedForTesting(false);
    return 0;
}

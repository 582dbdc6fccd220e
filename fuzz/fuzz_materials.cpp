// Material channel records read from bytes, as the 0x800 chunk of an object hands them over:
// element trees of any kind and depth. A material that reads must write back with a size pass
// equal to the bytes written, read that again to the same bytes, prepare for a render and
// evaluate every channel, also at extreme coordinates.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "materials/shader/Shader.h"
#include "platform/draw/OSINoise.h"

namespace {
std::vector<uint8_t> FileBytes(const std::string& path) {
    OSIFile f;
    (void)f.SetPath(path);
    if (f.Open(0) != kOSINoErr) return {};
    std::vector<uint8_t> bytes(size_t(f.Length()));
    if (!bytes.empty() && f.Read(bytes.data(), int32_t(bytes.size())) != kOSINoErr) bytes.clear();
    (void)f.Close();
    return bytes;
}

std::vector<uint8_t> WriteOut(Shader* s, const std::string& path) {
    OSIFile out;
    (void)out.SetPath(path);
    FuzzTrap(out.Open(1) != kOSINoErr);
    int32_t expected = 0;
    FuzzTrap(s->Write(nullptr, &expected, 0) != kOSINoErr);
    FuzzTrap(s->Write(&out, nullptr, 0) != kOSINoErr);
    FuzzTrap(out.Position() != expected);
    (void)out.Truncate();
    (void)out.Close();
    return FileBytes(path);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool setUp = [] {
        (void)OSIInitNoise();
        return true;
    }();
    (void)setUp;
    Shader* s = Shader::Create();
    if (!s) return 0;
    const std::string path = FuzzWriteFile("material.bin", data, size);
    OSIFile f;
    (void)f.SetPath(path);
    if (f.Open(0) != kOSINoErr) {
        delete s;
        return 0;
    }
    const OSIErr err = s->Read(&f, int32_t(size));
    (void)f.Close();
    if (err == kOSINoErr) {
        const std::vector<uint8_t> first = WriteOut(s, FuzzScratchFolder() + "/material.out");
        Shader* again = Shader::Create();
        FuzzTrap(!again);
        OSIFile in;
        (void)in.SetPath(FuzzScratchFolder() + "/material.out");
        FuzzTrap(in.Open(0) != kOSINoErr);
        FuzzTrap(again->Read(&in, int32_t(first.size())) != kOSINoErr);
        (void)in.Close();
        FuzzTrap(WriteOut(again, FuzzScratchFolder() + "/material.again") != first);
        FuzzTrap(again->CopyFrom(s) != kOSINoErr);
        delete again;

        OSIMatrix view;
        view.SetIdentity();
        (void)s->PrepareRender(0.0f, view, nullptr);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float points[][2] = {{0.25f, 0.75f}, {nan, 0.5f}, {3e38f, -3e38f}, {1e7f, 0.1f}};
        for (int32_t i = 0; i < kChannelCount; ++i) {
            const ShaderElement* e = *s->GetChannel(i);
            for (const auto& p : points) {
                OSIFloatColor c;
                float w;
                e->Evaluate(&c, &w, p[0], p[1]);
                e->EvaluateColour(&c, {0.5f, 0.5f, 0.5f}, p[0], p[1]);
            }
        }
        s->EndRender(0.0f);
    }
    delete s; // a failed read leaves nothing behind either
    return 0;
}

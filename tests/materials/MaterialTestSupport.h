// Helpers of the material tests: element chunks written to and read from byte vectors through
// a scratch file, and the noise tables filled once.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "materials/elements/ShaderElement.h"
#include "platform/draw/OSINoise.h"
#include "tests/fixtures/TempDir.h"

namespace mattest {

using Bytes = std::vector<uint8_t>;

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(OSIInitNoise(), kOSINoErr); }

    // What `write(f)` writes.
    template <class W> Bytes Capture(W&& write) {
        const std::string path = dir.File("out.bin");
        OSIFile f;
        EXPECT_EQ(f.SetPath(path), 0);
        EXPECT_EQ(f.Open(1), kOSINoErr);
        EXPECT_EQ(write(&f), kOSINoErr);
        EXPECT_EQ(f.Truncate(), 0);
        EXPECT_EQ(f.Close(), 0);
        return dir.Read("out.bin");
    }
    Bytes ElementBytes(ShaderElement* e) {
        return Capture([&](OSIFile* f) { return e->Write(f, nullptr); });
    }
    // Opens the bytes as a stream for reading.
    void OpenBytes(OSIFile* f, const Bytes& bytes) {
        dir.Write("in.bin", bytes);
        EXPECT_EQ(f->SetPath(dir.File("in.bin")), 0);
        ASSERT_EQ(f->Open(0), kOSINoErr);
    }
    std::unique_ptr<ShaderElement> ReadElement(const Bytes& bytes, int32_t* position = nullptr) {
        OSIFile f;
        OpenBytes(&f, bytes);
        std::unique_ptr<ShaderElement> e(ShaderElement::ReadNew(&f));
        if (position) *position = f.Position();
        EXPECT_EQ(f.Close(), 0);
        return e;
    }

    TempDir dir;
};

// Big-endian words and floats for building chunks by hand.
inline void Put(Bytes* b, uint32_t w) {
    for (int s = 24; s >= 0; s -= 8)
        b->push_back(uint8_t(w >> s));
}
inline void PutF(Bytes* b, float x) {
    uint32_t w;
    static_assert(sizeof w == sizeof x);
    std::memcpy(&w, &x, 4);
    Put(b, w);
}
inline Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t w : words)
        Put(&b, w);
    return b;
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

inline OSIFloatColor Eval(const ShaderElement& e, float u, float v, float* weight = nullptr) {
    OSIFloatColor c{-9.0f, -9.0f, -9.0f};
    float w = -9.0f;
    e.Evaluate(&c, &w, u, v);
    if (weight) *weight = w;
    return c;
}

} // namespace mattest

// Fixture of the scene tests: registers the test classes, turns writes into byte arrays and
// reads byte arrays back as top-level records; the scene is emptied after every test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/TempDir.h"
#include "tests/scene/SceneTestObjects.h"

namespace scenetest {

using Bytes = std::vector<uint8_t>;

// Big-endian 32-bit words and raw bytes appended to a byte array.
inline void Put(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}
inline void PutFloat(Bytes& b, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    Put(b, u);
}
inline void PutName(Bytes& b, const char* text) {
    Bytes raw(256, 0);
    raw[0] = uint8_t(std::strlen(text));
    std::memcpy(raw.data() + 1, text, raw[0]);
    b.insert(b.end(), raw.begin(), raw.end());
}

class SceneTest : public ::testing::Test {
protected:
    void TearDown() override {
        Object::DeleteScene();
        EXPECT_EQ(Object::SelectionList(), nullptr);
    }

    // Runs `write` on a fresh file and returns what it wrote.
    Bytes WriteWith(const std::function<OSIErr(OSIFile*)>& write) {
        const std::string name = "out" + std::to_string(count_++);
        OSIFile f;
        EXPECT_EQ(f.SetPath(dir.File(name)), 0);
        EXPECT_EQ(f.Open(1), 0);
        EXPECT_EQ(write(&f), 0);
        EXPECT_EQ(f.Truncate(), 0);
        EXPECT_EQ(f.Close(), 0);
        return dir.Read(name);
    }
    Bytes Record(Object* o, uint32_t mask = 0xFFFFFFFF) {
        return WriteWith([&](OSIFile* f) { return o->Write(f, nullptr, mask); });
    }
    // Opens a file holding `bytes` for `read`.
    [[nodiscard]] OSIErr ReadWith(const Bytes& bytes, const std::function<OSIErr(OSIFile*)>& read) {
        const std::string name = "in" + std::to_string(count_++);
        dir.Write(name, bytes);
        OSIFile f;
        EXPECT_EQ(f.SetPath(dir.File(name)), 0);
        EXPECT_EQ(f.Open(0), 0);
        return read(&f);
    }
    [[nodiscard]] OSIErr ReadScene(const Bytes& bytes) {
        return ReadWith(bytes, [&](OSIFile* f) { return ReadRecords(f, int32_t(bytes.size())); });
    }

    TempDir dir;
    TestTypes types;

private:
    int count_ = 0;
};

} // namespace scenetest

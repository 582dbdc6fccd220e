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
#include "tests/fixtures/RecordFiles.h"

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

class SceneTest : public RecordFileTest {
protected:
    void TearDown() override {
        Object::DeleteScene();
        EXPECT_EQ(Object::SelectionList(), nullptr);
    }

    [[nodiscard]] OSIErr ReadScene(const Bytes& bytes) {
        return ReadWith(bytes, [&](OSIFile* f) { return ReadRecords(f, int32_t(bytes.size())); });
    }

    TestTypes types;
};

} // namespace scenetest

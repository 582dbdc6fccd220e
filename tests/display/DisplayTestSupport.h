// Fixture of the display tests: meshes made from tables, a context that records what reaches
// it, a double of the material channels, and the display settings put back after each test.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "platform/draw/OSIContext.h"
#include "scene/display/DisplaySettings.h"
#include "scene/light/LightKinds.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace displaytest {

using geomtest::MakeMesh;
using geomtest::Tri;

// Records the primitives with each vertex as sent, the packed current colour at that vertex,
// and every call that is neither a primitive, a colour nor a vertex.
class Recorder : public OSIContext {
public:
    Recorder() : OSIContext(static_cast<OSIImage*>(nullptr)) {}
    struct Vert {
        OSIVector3 p;
        uint32_t colour; // 0x00RRGGBB of the current colour, each channel x 255 rounded
    };
    struct Prim {
        int32_t mode;
        std::vector<Vert> v;
    };
    void Begin(int32_t mode) override { prims.push_back({mode, {}}); }
    void End() override { ++ends; }
    void Vertex(float x, float y, float z) override { Add({x, y, z}); }
    void Vertex(const float* xyz) override {
        ++pointerVertices;
        Add({xyz[0], xyz[1], xyz[2]});
    }
    void Color(uint32_t packed) override {
        ++colours;
        OSIContext::Color(packed);
    }
    void SetMatrixMode(int32_t mode) override {
        ++stateCalls;
        OSIContext::SetMatrixMode(mode);
    }
    void LoadMatrix(const OSIMatrix& m) override {
        ++stateCalls;
        OSIContext::LoadMatrix(m);
    }
    void MultMatrix(const OSIMatrix& m) override {
        ++stateCalls;
        OSIContext::MultMatrix(m);
    }
    void LoadIdentity() override {
        ++stateCalls;
        OSIContext::LoadIdentity();
    }
    void SetCulling(bool) override { ++stateCalls; }
    void SetDepthTest(bool) override { ++stateCalls; }

    size_t VertexCount() const {
        size_t n = 0;
        for (const Prim& p : prims)
            n += p.v.size();
        return n;
    }

    std::vector<Prim> prims;
    int ends = 0, colours = 0, pointerVertices = 0, stateCalls = 0;

private:
    void Add(const OSIVector3& p) {
        ASSERT_FALSE(prims.empty()) << "vertex outside Begin/End";
        const float* c = GetCurrentColor();
        auto byte = [](float f) { return uint32_t(f * 255.0f + 0.5f); };
        prims.back().v.push_back({p, byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2])});
    }
};

// The material channels as the tests want them: `evaluate` gives a channel's colour and weight,
// `evaluateColour` a channel's colour from the input; every call is counted by channel.
class MaterialDouble : public DisplayMaterialHooks {
public:
    MaterialDouble() { Register(this); }
    ~MaterialDouble() override { Register(nullptr); }
    void Evaluate(Object*, int32_t channel, float u, float v, float colour[3],
                  float* weight) override {
        ++evaluated[size_t(channel)];
        if (evaluate) evaluate(channel, u, v, colour, weight);
    }
    void EvaluateColour(Object*, int32_t channel, const float input[3], float u, float v,
                        float colour[3]) override {
        ++evaluatedColour[size_t(channel)];
        if (evaluateColour) evaluateColour(channel, input, u, v, colour);
    }
    std::function<void(int32_t, float, float, float*, float*)> evaluate;
    std::function<void(int32_t, const float*, float, float, float*)> evaluateColour;
    std::array<int, 8> evaluated{}, evaluatedColour{};
};

class DisplayTest : public geomtest::GeometryTest {
protected:
    void TearDown() override {
        GetDisplaySettings() = DisplaySettings{};
        geomtest::GeometryTest::TearDown();
        EXPECT_EQ(lightList, nullptr);
    }
};

inline OSIMatrix Identity() {
    OSIMatrix m;
    m.SetIdentity();
    return m;
}

// Channels of a packed word.
inline std::array<int, 3> Rgb(uint32_t c) {
    return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
}

} // namespace displaytest

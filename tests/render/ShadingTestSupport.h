// Doubles for the shading tests: a material element whose constant answer and colour the test
// sets, recording every evaluation in a shared log, and a light that adds fixed diffuse and
// highlight terms and records what it was handed.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "materials/shader/Shader.h"
#include "scene/light/Light.h"
#include "tests/render/RenderTestSupport.h"

namespace rendertest {

class TestElement : public ShaderElement {
public:
    TestElement(std::vector<std::string>* log, std::string name, int32_t answer,
                OSIFloatColor value)
        : log_(log), name_(std::move(name)), answer_(answer), value_(value) {}
    int32_t QueryConstant(OSIFloatColor* colour) const override {
        *colour = value_;
        return answer_;
    }
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor&, float, float) const override {
        if (log_) log_->push_back(name_);
        *colour = value_;
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
    int32_t answer_;
    OSIFloatColor value_;
};

// Puts a test element into the material's channel.
inline void SetTestChannel(Shader* s, int32_t channel, int32_t answer, OSIFloatColor value,
                           std::vector<std::string>* log = nullptr, const char* name = "") {
    ASSERT_TRUE(s->SetChannel(channel, new TestElement(log, name, answer, value)));
}

class CountingLight : public Light {
public:
    CountingLight() { type_ = "LRAD"_4cc; }
    void Place(const OSIMatrix&, LightPlacement*) override {}
    void AddVertexDiffuse(const MeshVertex&, OSIFloatColor*) override {}
    void ShadeSurface(const OSIVector3& point, const OSIVector3& normal, const OSIVector3* r,
                      float size, OSIFloatColor* d, OSIFloatColor* s, int32_t shadow) override {
        ++calls;
        points.push_back(point);
        normals.push_back(normal);
        if (r) reflections.push_back(*r);
        exponents.push_back(size);
        shadowSwitches.push_back(shadow);
        const OSIFloatColor add = diffuseAt ? diffuseAt(point) : diffuse;
        d->r += add.r;
        d->g += add.g;
        d->b += add.b;
        if (s) {
            s->r += highlight.r;
            s->g += highlight.g;
            s->b += highlight.b;
        }
    }
    int32_t SurfaceIntensities(const OSIVector3&, const OSIVector3&, const OSIVector3&, float,
                               int32_t, float*, float*) override {
        return 0;
    }
    void AddLightAtPoint(const OSIVector3&, OSIFloatColor*, int32_t) override {}

    OSIFloatColor diffuse{0.0f, 0.0f, 0.0f}, highlight{0.0f, 0.0f, 0.0f};
    std::function<OSIFloatColor(const OSIVector3&)> diffuseAt; // overrides `diffuse` when set
    int calls = 0;
    std::vector<OSIVector3> points, normals, reflections;
    std::vector<float> exponents;
    std::vector<int32_t> shadowSwitches;
};

} // namespace rendertest

// Fixture of the camera and light tests: registers their type codes for the test's lifetime,
// checks that the scene's deletion leaves no light on either list and no fixed camera behind;
// matrix comparison.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

#include "scene/camera/Camera.h"
#include "scene/camera/CameraFixed.h"
#include "scene/light/Light.h"
#include "scene/light/LightKinds.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {

class CameraLightTest : public SceneTest {
protected:
    CameraLightTest() {
        for (int i = 0; i < kCodes; ++i)
            saved_[i] = Object::RegisterType(kCode[i], nullptr);
        Camera::RegisterTypes();
        Light::RegisterTypes();
    }
    ~CameraLightTest() override {
        for (int i = 0; i < kCodes; ++i)
            Object::RegisterType(kCode[i], saved_[i]);
    }
    void TearDown() override {
        SceneTest::TearDown();
        EXPECT_EQ(lightList, nullptr);
        EXPECT_EQ(visibleLightList, nullptr);
        EXPECT_EQ(CameraFront::Instance(), nullptr);
        EXPECT_EQ(CameraRight::Instance(), nullptr);
        EXPECT_EQ(CameraTop::Instance(), nullptr);
        EXPECT_EQ(CameraIso::Instance(), nullptr);
    }

private:
    static constexpr int kCodes = 8;
    static constexpr OSIType kCode[kCodes] = {"CAM "_4cc, "CAMF"_4cc, "CAMR"_4cc, "CAMT"_4cc,
                                              "CAMI"_4cc, "LIGP"_4cc, "LIGS"_4cc, "LIGR"_4cc};
    Object::Maker saved_[kCodes];
};

inline void ExpectMatrixNear(const OSIMatrix& m, std::initializer_list<float> expected, float eps) {
    int i = 0;
    for (float e : expected) {
        EXPECT_NEAR(m[i], e, eps) << "element " << i;
        ++i;
    }
}

inline void ExpectVectorNear(const OSIVector3& v, float x, float y, float z, float eps) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// A ray from `from` towards `to`.
inline OSIRay RayThrough(const OSIVector3& from, const OSIVector3& to) {
    OSIRay r;
    r.origin = from;
    to.Subtract(r.direction, from);
    return r;
}

} // namespace scenetest
